// Whole-file reads and writes of raw bytes for tests: what a file holds,
// checked or prepared apart from the program's own file code (tn3::Env), so
// a fault there cannot hide itself. Reading a missing file gives "".
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace tn3::testing {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Creates or truncates the file and writes the bytes as they are.
inline void WriteBytes(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace tn3::testing
