// RunProgram: starts one of the built programs directly (no command
// interpreter, so the same call works on POSIX systems and on Windows),
// with standard input from a file or fed through a pipe after a pause, and
// standard output and error into files. Waits for it to end.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tn3::testing {

// A built program's path in the programs' folder, with the system's suffix.
inline std::filesystem::path BuiltProgram(const std::string& name) {
#ifdef _WIN32
    return std::filesystem::path(TN3_BIN_DIR) / (name + ".exe");
#else
    return std::filesystem::path(TN3_BIN_DIR) / name;
#endif
}

struct ProgramRun {
    std::filesystem::path program;
    std::vector<std::string> args;  // UTF-8
    std::filesystem::path cwd;      // empty: the test's own
    std::filesystem::path in;       // read as standard input; empty: no input
    std::filesystem::path out;
    std::filesystem::path err;  // may be out: both streams into one file
    // With a pause, standard input is a pipe that stays open and silent that
    // long, then carries the file's bytes and ends.
    std::chrono::milliseconds pause{0};
    // With a limit, a program still running that long after its start is
    // killed (a wait that must fail a test, not hang it).
    std::chrono::seconds limit{0};
    // Changes to the environment the program inherits (UTF-8): a value sets
    // the variable, nullopt removes it.
    std::map<std::string, std::optional<std::string>> env{};
};

// The inherited environment ("NAME=VALUE" entries) with the run's changes made.
inline std::vector<std::string> ChangedEnvironment(
    const std::vector<std::string>& inherited,
    const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (const std::string& entry : inherited) {
        if (changes.count(entry.substr(0, entry.find('='))) == 0)
            result.push_back(entry);
    }
    for (const auto& [name, value] : changes) {
        if (value)
            result.push_back(name + "=" + *value);
    }
    return result;
}

// The exit status of the program; -1 when it could not be started, was killed
// at its time limit or (on POSIX systems) was ended by a signal.
int RunProgram(const ProgramRun& run);

}  // namespace tn3::testing
