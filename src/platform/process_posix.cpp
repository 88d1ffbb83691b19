// The running program on Linux: /proc/self/exe names the executable.
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/process.h"

namespace tn3 {

// When the link cannot be read, falls back to the current directory; if that fails as well, the
// result is an empty path.
std::filesystem::path ExecutableDir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::filesystem::current_path(ec);
    return exe.parent_path();
}

// access() checks with the real user and group IDs; on a folder, W_OK allows creating entries and
// X_OK allows searching it, and both are needed to make a file inside.
bool IsWritableFolder(const std::filesystem::path& dir) {
    return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Skips argv[0], the program name, and copies every later argument unchanged, since argv is
// already UTF-8 here.
std::vector<std::string> Utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

std::optional<std::string> Utf8EnvironmentVariable(const char* name) {
    const char* v = std::getenv(name);
    if (v == nullptr)
        return std::nullopt;
    return std::string(v);
}

void UseBinaryStandardOutput() {}

}  // namespace tn3
