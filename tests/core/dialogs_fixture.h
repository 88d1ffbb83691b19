// Helpers shared by the dialog tests: whole-file reads and writes of bytes,
// beside the shared scratch directory and faulty Env.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "fault_env.h"
#include "scratch_dir.h"

namespace tn3::dialogtest {

using testing::FaultEnv;
using testing::ScratchDir;

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
}

}  // namespace tn3::dialogtest
