// The running program on Windows: GetModuleFileNameW names the executable,
// CommandLineToArgvW splits the wide command line.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "platform/env.h"
#include "platform/process.h"

namespace tn3 {

std::filesystem::path ExecutableDir() {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (n == 0) {
            std::error_code ec;
            return std::filesystem::current_path(ec);
        }
        if (n < name.size()) {
            name.resize(n);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);  // a long path: ask again with more room
    }
}

bool IsWritableFolder(const std::filesystem::path& dir) {
    // Folder permissions are ACLs; the one sure answer is to make a file.
    // It is created hidden and goes when its handle is closed.
    const std::filesystem::path probe =
        dir / (L"tn3-write-probe-" + std::to_wstring(::GetCurrentProcessId()));
    const HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

std::vector<std::string> Utf8Arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide)
        return args;
    for (int i = 1; i < count; ++i)
        args.push_back(PathToUtf8(std::filesystem::path(wide[i])));
    ::LocalFree(wide);
    return args;
}

std::optional<std::string> Utf8EnvironmentVariable(const char* name) {
    const std::wstring wide = PathFromUtf8(name).wstring();
    const wchar_t* v = ::_wgetenv(wide.c_str());
    if (v == nullptr)
        return std::nullopt;
    return PathToUtf8(std::filesystem::path(v));
}

void UseBinaryStandardOutput() {
    std::fflush(stdout);
    std::fflush(stderr);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    ::_setmode(::_fileno(stderr), _O_BINARY);
    ::SetConsoleOutputCP(CP_UTF8);  // fails harmlessly without a console
}

}  // namespace tn3
