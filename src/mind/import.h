// Import of foreign dialog files: dialogs separated by "-----" lines; lines
// "0" and "1" dropped; the first line of a dialog becomes an opening line, the
// following lines pair up as cue and answer. Duplicates are always skipped.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "mind/mind.h"
#include "text/file_io.h"

namespace tn3 {

// False only when the file cannot be opened (the Mind is then unchanged).
bool ImportDialogs(Mind& mind, const std::filesystem::path& path, Env& env = Env::Default(),
                   ReadResult* why = nullptr);

// Shortens every run of two or more hyphens to one hyphen.
std::string CollapseDashes(std::string_view line);

}  // namespace tn3
