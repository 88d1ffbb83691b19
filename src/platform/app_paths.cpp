// AppPaths: portable beside the executable, or the per-user XDG folders when
// the program is installed where the user cannot (or does not) keep files.
#include "platform/app_paths.h"

#include <system_error>

#include "platform/env.h"
#include "platform/process.h"

#ifndef TN3_SHARED_DATA_DIR
#define TN3_SHARED_DATA_DIR "../share/tn3"
#endif

namespace tn3 {
namespace {

namespace fs = std::filesystem;

// The file names the programs have always used beside the executable.
constexpr const char* kIniName = "tn3.ini";
constexpr const char* kMindName = "mind.dat";
constexpr const char* kFolderName = "tn3";

bool Exists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(p, ec);
}

// An XDG base folder: the variable when it holds an absolute path, else the
// default under HOME (an empty or relative value counts as unset). Windows
// sets no HOME; its USERPROFILE is the home there, so that the folders never
// end up relative to the current one.
fs::path XdgFolder(const EnvLookup& lookup, const char* var, const char* homeDefault) {
    if (std::optional<std::string> v = lookup(var);
        v && !v->empty() && PathFromUtf8(*v).is_absolute())
        return PathFromUtf8(*v);
    fs::path home;
    for (const char* homeVar : {"HOME", "USERPROFILE"}) {
        if (std::optional<std::string> h = lookup(homeVar); h && !h->empty()) {
            home = PathFromUtf8(*h);
            break;
        }
    }
    return (home / homeDefault).make_preferred();  // one kind of separator on Windows
}

}  // namespace

AppPaths AppPaths::Portable(const fs::path& exeDir) {
    AppPaths p;
    p.mode = Mode::kPortable;
    p.exeDir = exeDir;
    p.settingsFile = exeDir / kIniName;
    p.dataDir = exeDir;
    return p;
}

std::optional<std::string> ProcessEnv(const char* name) {
    return Utf8EnvironmentVariable(name);
}

AppPaths FindAppPaths(const fs::path& exeDir, const fs::path& sharedDir, const EnvLookup& lookup) {
    if (IsWritableFolder(exeDir) && (Exists(exeDir / kIniName) || Exists(exeDir / kMindName)))
        return AppPaths::Portable(exeDir);
    AppPaths p;
    p.mode = AppPaths::Mode::kInstalled;
    p.exeDir = exeDir;
    p.settingsFile = XdgFolder(lookup, "XDG_CONFIG_HOME", ".config") / kFolderName / kIniName;
    p.dataDir = XdgFolder(lookup, "XDG_DATA_HOME", ".local/share") / kFolderName;
    p.sharedMind = sharedDir / kMindName;
    return p;
}

AppPaths FindAppPaths(const fs::path& exeDir) {
    return FindAppPaths(exeDir, (exeDir / TN3_SHARED_DATA_DIR).lexically_normal());
}

bool PrepareUserFolders(const AppPaths& paths, std::string* error) {
    if (paths.portable())
        return true;
    auto fail = [error](const std::string& what, const fs::path& p, const std::error_code& ec) {
        if (error != nullptr)
            *error = what + " " + PathToUtf8(p) + ": " + ec.message();
        return false;
    };
    std::error_code ec;
    const fs::path configDir = paths.settingsFile.parent_path();
    if (fs::create_directories(configDir, ec); ec)
        return fail("Не удалось создать папку", configDir, ec);
    if (fs::create_directories(paths.dataDir, ec); ec)
        return fail("Не удалось создать папку", paths.dataDir, ec);
    const fs::path mind = paths.dataDir / kMindName;
    // A mind file that is there (even a dangling link or a folder) is the
    // user's: never replaced.
    if (fs::symlink_status(mind, ec).type() != fs::file_type::not_found)
        return true;
    if (!Exists(paths.sharedMind))
        return true;  // nothing to copy; the missing mind file is told at start
    // Copy under a temporary name and rename, so an interrupted first start
    // never leaves half a knowledge base that later starts would keep.
    const fs::path tmp = paths.dataDir / (std::string(kMindName) + ".tmp");
    fs::copy_file(paths.sharedMind, tmp, fs::copy_options::overwrite_existing, ec);
    if (!ec) {
        // The shared copy is read-only for users; theirs must be writable.
        fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add,
                        ec);
    }
    if (!ec)
        fs::rename(tmp, mind, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return fail("Не удалось скопировать базу данных в", mind, ec);
    }
    return true;
}

std::string DescribeAppPaths(const AppPaths& paths) {
    if (paths.portable())
        return "Файлы программы (tn3.ini, mind.dat, dialogs.txt) лежат рядом с ней: " +
               PathToUtf8(paths.exeDir);
    return "Настройки: " + PathToUtf8(paths.settingsFile) +
           "\nБаза данных и журнал диалогов: " + PathToUtf8(paths.dataDir);
}

}  // namespace tn3
