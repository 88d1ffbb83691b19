// Paths from the Windows-1251 text of settings values, and back; with them,
// Env and the ways the core reads and writes files (platform/env.h), so code
// that works with files needs this header alone.
//
// A folder named in Cyrillic is Windows-1251 in the settings file and the
// system's own name on disk (UTF-8 on Linux, UTF-16 on Windows); a character
// of a name that Windows-1251 lacks becomes "?" in the text.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tn3 {

std::filesystem::path PathFromCp1251(std::string_view cp1251);
std::string PathToCp1251(const std::filesystem::path& path);

}  // namespace tn3
