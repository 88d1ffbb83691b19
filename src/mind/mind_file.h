// The mind file: two-line records read into a Mind and written back.
//
// LoadMind reads the records with RecordParser and adds each by AddRecord
// (lines 1-2, 3-4, ... pair up; a record with an empty line is skipped; line 1
// decides the kind). It adds to the Mind and never removes from it. SaveMind
// stirs the Mind and writes it in the fixed section order with CR LF line
// ends, replacing the file atomically: a failed save leaves the old file
// exactly as it was.
#pragma once

#include <filesystem>

#include "mind/mind.h"
#include "mind/record_parser.h"
#include "text/file_io.h"

namespace tn3 {

// False when the file cannot be read (nothing is added then); *why says why. With dupCheck
// a tagged entry or pair already present is skipped. Added plain pairs get
// sentence-index entries numbered by their position in the answers.
bool LoadMind(Mind& mind, const std::filesystem::path& path, bool dupCheck,
              Env& env = Env::Default(), ReadResult* why = nullptr);

// Loads records from content already in memory (same rules; for tests and tools).
void LoadMindFromContent(Mind& mind, std::string_view content, bool dupCheck);

// Stirs the Mind, then writes it. False when the file could not be written; the
// old file is then unchanged. The Mind keeps its new order in either case.
bool SaveMind(Mind& mind, const std::filesystem::path& path, Env& env = Env::Default());

// The file content SaveMind writes for the Mind as it stands (no stirring).
std::string SerializeMind(const Mind& mind);

}  // namespace tn3
