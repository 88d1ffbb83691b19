// The mind file: two-line records read into a Mind and written back.
//
// LoadMind pairs lines 1-2, 3-4, ...; a record with an empty line is skipped;
// line 1 is classified by the ten tests (five tags, four bracket forms, plain).
// It adds to the Mind and never removes from it. SaveMind stirs the Mind and
// writes it in the fixed section order with CR LF line ends, replacing the file
// atomically: a failed save leaves the old file exactly as it was.
#pragma once

#include <filesystem>

#include "mind/mind.h"
#include "text/file_io.h"

namespace tn3 {

// The five tags, byte for byte (leading blank included).
inline constexpr const char* kTagInitial = " <INITIAL>";
inline constexpr const char* kTagEscape = " <ESCAPE>";
inline constexpr const char* kTagThought = " <THOUGHT>";
inline constexpr const char* kTagIgnored = " <IGNORED>";
inline constexpr const char* kTagQuestion = " <QUESTION>";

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
