// AppPaths: where the settings file, the default mind file and the chat log
// live, decided in one place for every program.
//
// Contract:
// - Portable: the executable's folder is writable and holds "tn3.ini" or
//   "mind.dat". Everything lives beside the executable, as it always has.
// - Installed: any other case. Settings in $XDG_CONFIG_HOME/tn3/tn3.ini
//   (default ~/.config), mind file and chat log in $XDG_DATA_HOME/tn3/
//   (default ~/.local/share); an empty variable counts as unset, and so does
//   a relative one. The home is $HOME, or %USERPROFILE% where HOME is not set
//   (Windows). The default knowledge base is found in the shared data
//   folder given at build time (relative to the executable's folder) and
//   copied into the data folder by PrepareUserFolders when none is there.
// - Nothing here reads the settings file: a MindFile or ChatLogFile set in it
//   still wins over these defaults.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace tn3 {

struct AppPaths {
    enum class Mode { kPortable, kInstalled };

    Mode mode = Mode::kPortable;
    std::filesystem::path exeDir;        // the folder of the executable
    std::filesystem::path settingsFile;  // ".../tn3.ini"
    std::filesystem::path dataDir;       // folder of the default mind file and chat log
    std::filesystem::path sharedMind;    // installed: the default knowledge base to copy

    // Everything beside the executable.
    static AppPaths Portable(const std::filesystem::path& exeDir);

    bool portable() const { return mode == Mode::kPortable; }
};

// Looks up an environment variable (UTF-8); nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// The process environment.
std::optional<std::string> ProcessEnv(const char* name);

// Decides portable or installed for the executable in exeDir. sharedDir: the
// folder of the installed default knowledge base.
AppPaths FindAppPaths(const std::filesystem::path& exeDir, const std::filesystem::path& sharedDir,
                      const EnvLookup& lookup = ProcessEnv);

// The same with the shared folder this build was configured with (beside the
// executable's folder, e.g. "../share/tn3"), for the programs.
AppPaths FindAppPaths(const std::filesystem::path& exeDir);

// Installed mode: creates the settings and data folders and copies the
// default knowledge base into the data folder when it has no "mind.dat" yet.
// Portable mode: does nothing. False (with a reason in *error, UTF-8) when a
// folder cannot be made or the copy fails; the program then goes on and
// reports the missing mind file as usual.
bool PrepareUserFolders(const AppPaths& paths, std::string* error = nullptr);

// One line for --help and the About box saying which folders are used
// (UTF-8), e.g. "Настройки: /home/u/.config/tn3/tn3.ini".
std::string DescribeAppPaths(const AppPaths& paths);

}  // namespace tn3
