/*
 * Converts transcripts to and from the CR LF line format of dialog files and the chat log, writing
 * through Env. TranscriptLines drops the colours so the dialog file and the log record share one
 * line list. ReadDialogFile splits a file into lines, which FillDialog then lays out as user and
 * bot pairs.
 */
#include "conversation/dialog_files.h"

#include "text/lines.h"

namespace tn3 {

namespace {

StringList TranscriptLines(const Transcript& transcript) {
    StringList lines;
    lines.reserve(transcript.lines().size());
    for (const auto& line : transcript.lines())
        lines.push_back(line.text);
    return lines;
}

}  // namespace

std::string SerializeDialogFile(const Transcript& transcript) {
    return JoinLinesCrlf(TranscriptLines(transcript));
}

bool SaveDialogFile(Env& env, const std::filesystem::path& path, const Transcript& transcript) {
    return WriteFileAtomically(env, path, SerializeDialogFile(transcript));
}

bool ReadDialogFile(Env& env, const std::filesystem::path& path, StringList* lines,
                    ReadResult* why) {
    std::string content;
    if (!env.ReadFile(path, &content, why))
        return false;
    *lines = SplitLines(content);
    return true;
}

void FillDialog(Dialog& dialog, const StringList& lines) {
    // Steps two lines at a time: lines a, b, c give the pairs (a, b) and (c, "").
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        dialog.m_transcript.AddLine(lines[i], dialog.m_userColor);
        // At the end of an odd-length file the bot line reads as empty.
        std::string bot = i + 1 < lines.size() ? lines[i + 1] : std::string();
        dialog.m_replyHistory.push_back(bot);
        dialog.m_transcript.AddLine(std::move(bot), dialog.m_botColor);
    }
}

std::string ChatLogRecord(const Transcript& transcript) {
    // AppendChatLog still hands this empty record to AppendRecord.
    if (transcript.GetCount() == 0)
        return {};
    return JoinLinesCrlf(TranscriptLines(transcript)) + " <END>\r\n\r\n";
}

bool AppendChatLog(Env& env, const std::filesystem::path& path, const Transcript& transcript) {
    return AppendRecord(env, path, ChatLogRecord(transcript));
}

}  // namespace tn3
