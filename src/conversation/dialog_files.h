// Dialog files and the chat log.
//
// A dialog file holds one transcript line per text line, in order, each ended
// by CR LF (the last one too); nothing is escaped and there is no header. It is
// replaced atomically, so a failed save leaves the old file as it was. Loading
// takes the lines in pairs: user line, then bot line; a file with an odd number
// of lines gets an empty bot line at its end.
//
// The chat log is append-only: every finished dialog adds its lines and the
// record end " <END>" plus an empty line; an empty transcript adds nothing
// (the file is still created when missing). A record is whole or absent: it
// starts on a line of its own, and a failed append is cut away again.
#pragma once

#include <filesystem>
#include <string>

#include "conversation/dialog.h"
#include "conversation/transcript.h"
#include "text/file_io.h"
#include "text/matching.h"

namespace tn3 {

// The file content of a dialog file for the transcript.
std::string SerializeDialogFile(const Transcript& transcript);

// Replaces the file with the transcript's lines. False when it could not be written.
bool SaveDialogFile(Env& env, const std::filesystem::path& path, const Transcript& transcript);

// Reads the lines of a dialog file. False when it cannot be read; *why says why.
bool ReadDialogFile(Env& env, const std::filesystem::path& path, StringList* lines,
                    ReadResult* why = nullptr);

// Adds the lines to the dialog as pairs: a user line in the user colour, then
// a bot line in the bot colour that also goes into the answer history. The
// caller empties the transcript and the history first.
void FillDialog(Dialog& dialog, const StringList& lines);

// The chat log record of the transcript ("" for an empty transcript).
std::string ChatLogRecord(const Transcript& transcript);

// Appends the record to the chat log, creating it when missing. False when it
// cannot be opened or written; the file then holds what it held before.
bool AppendChatLog(Env& env, const std::filesystem::path& path, const Transcript& transcript);

}  // namespace tn3
