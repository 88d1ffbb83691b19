// The real file system behind Env on Windows: the wide-character file API
// (CreateFileW, ReadFile/WriteFile, FlushFileBuffers, MoveFileExW), so that
// every name, Cyrillic ones included, reaches the system as UTF-16.
//
// What differs from the POSIX Env, and why:
// - Permissions are ACLs here: a new file gets its folder's, and the mode of
//   NewTempFile only decides the read-only attribute. FileStamp::mode carries
//   the type bits and 0666 or, for a read-only file, 0444.
// - A file another program holds open without sharing cannot be opened,
//   replaced or removed: that is reported as a failure like any other.
// - Links are not followed by FollowLinks (the file system follows them).
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/env.h"
#include "platform/env_os.h"

namespace tn3 {
namespace {

const wchar_t* Wide(const std::filesystem::path& path) {
    return path.c_str();
}

// Opens a file for writing and keeps it only when it is a file on a disk (not
// a pipe, a console or a device such as NUL).
HANDLE OpenDiskFile(const std::filesystem::path& path, DWORD access, DWORD disposition,
                    DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    const DWORD attrs = ::GetFileAttributesW(Wide(path));
    if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
        return INVALID_HANDLE_VALUE;
    HANDLE h = ::CreateFileW(Wide(path), access, FILE_SHARE_READ, nullptr, disposition, attributes,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return h;
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return INVALID_HANDLE_VALUE;
    }
    return h;
}

bool WriteFully(HANDLE h, const char* data, std::size_t size) {
    while (size > 0) {
        const DWORD want = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(h, data, want, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// A file handle behind the buffer.
class WinWritableFile : public BufferedWritableFile {
  public:
    WinWritableFile(HANDLE h, bool sync_on_close) : BufferedWritableFile(sync_on_close), h_(h) {}
    ~WinWritableFile() override { Abandon(); }

  private:
    bool IsOpen() const override { return h_ != INVALID_HANDLE_VALUE; }
    bool WriteAll(const char* data, std::size_t size) override {
        return WriteFully(h_, data, size);
    }
    bool Sync() override { return ::FlushFileBuffers(h_) != 0; }
    bool CloseSystemFile() override {
        const bool ok = ::CloseHandle(h_) != 0;
        h_ = INVALID_HANDLE_VALUE;
        return ok;
    }

    HANDLE h_;
};

std::uint64_t Join(DWORD high, DWORD low) {
    return static_cast<std::uint64_t>(high) << 32 | low;
}

class WinEnv : public Env {
  public:
    ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                               std::uint64_t max_bytes, bool whole, std::string* out) override {
        out->clear();
        // Devices and pipes may have no attributes: the open decides for them.
        const DWORD attrs = ::GetFileAttributesW(Wide(path));
        if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
            return ReadResult::kNotAFile;
        // Others may go on writing, renaming or removing the file meanwhile,
        // as they may on POSIX systems.
        HANDLE h = ::CreateFileW(Wide(path), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return ReadResult::kCannotRead;
        if (::GetFileType(h) != FILE_TYPE_DISK) {
            ::CloseHandle(h);
            return ReadResult::kNotAFile;
        }
        LARGE_INTEGER size{};
        if (!::GetFileSizeEx(h, &size)) {
            ::CloseHandle(h);
            return ReadResult::kCannotRead;
        }
        const ReadAt read_at = [h](char* buffer, std::size_t want, std::uint64_t pos) {
            OVERLAPPED at{};
            at.Offset = static_cast<DWORD>(pos);
            at.OffsetHigh = static_cast<DWORD>(pos >> 32);
            DWORD n = 0;
            if (!::ReadFile(h, buffer, static_cast<DWORD>(want), &n, &at))
                return std::int64_t{::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1};
            return static_cast<std::int64_t>(n);
        };
        const ReadResult result = ReadBounded(static_cast<std::uint64_t>(size.QuadPart), offset,
                                              max_bytes, whole, read_at, out);
        ::CloseHandle(h);
        return result;
    }

    std::optional<FileStamp> StatFile(const std::filesystem::path& path) override {
        // No access asked for: the stamp of a file that others hold open
        // without sharing can still be taken. Backup semantics open folders.
        HANDLE h =
            ::CreateFileW(Wide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return std::nullopt;
        BY_HANDLE_FILE_INFORMATION info{};
        const DWORD type = ::GetFileType(h);
        const bool known = ::GetFileInformationByHandle(h, &info);
        ::CloseHandle(h);
        FileStamp s;
        if (type != FILE_TYPE_DISK || !known) {
            s.mode = kModeCharDevice;  // a pipe, the console, a device
            return s;
        }
        s.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
        // 100-ns steps since 1601 make nanoseconds; only differences matter.
        s.mtime_ns = static_cast<std::int64_t>(
            Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime) * 100);
        s.inode = Join(info.nFileIndexHigh, info.nFileIndexLow);
        s.device = info.dwVolumeSerialNumber;
        s.mode = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? kModeDirectory : kModeRegular;
        s.mode |= (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
        return s;
    }

    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        HANDLE h = OpenDiskFile(path, GENERIC_WRITE, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE)
            return nullptr;
        // Emptied only once it is known to be a file: a device is never touched.
        if (!::SetEndOfFile(h)) {
            ::CloseHandle(h);
            return nullptr;
        }
        return std::make_unique<WinWritableFile>(h, /*sync_on_close=*/true);
    }

    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        // Append-only access: every write lands at the end, as O_APPEND does.
        HANDLE h = OpenDiskFile(path, FILE_APPEND_DATA | SYNCHRONIZE, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE)
            return nullptr;
        return std::make_unique<WinWritableFile>(h, /*sync_on_close=*/false);
    }

    std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path& path,
                                              unsigned mode) override {
        // CREATE_NEW: a name planted beforehand is never written through.
        const DWORD attributes = (mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
        HANDLE h = OpenDiskFile(path, GENERIC_WRITE, CREATE_NEW, attributes);
        if (h == INVALID_HANDLE_VALUE)
            return nullptr;
        return std::make_unique<WinWritableFile>(h, /*sync_on_close=*/true);
    }

    bool TruncateFile(const std::filesystem::path& path, std::uint64_t size) override {
        HANDLE h = OpenDiskFile(path, GENERIC_WRITE, OPEN_EXISTING);
        if (h == INVALID_HANDLE_VALUE)
            return false;
        LARGE_INTEGER at{};
        at.QuadPart = static_cast<LONGLONG>(size);
        const bool ok = ::SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(h);
        return ::CloseHandle(h) && ok;
    }

    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // Write-through: the call returns once the new name is on the disk.
        return ::MoveFileExW(Wide(from), Wide(to),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    }

    bool RemoveFile(const std::filesystem::path& path) override {
        return ::DeleteFileW(Wide(path)) != 0;
    }

    bool FileExists(const std::filesystem::path& path) override {
        const DWORD attrs = ::GetFileAttributesW(Wide(path));
        return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
    }

    bool IsReadOnly(const std::filesystem::path& path) override {
        const DWORD attrs = ::GetFileAttributesW(Wide(path));
        return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY) &&
               (attrs & FILE_ATTRIBUTE_READONLY);
    }
};

}  // namespace

std::uint64_t AvailableMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    return ::GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

Env& Env::Default() {
    static WinEnv* env = new WinEnv();  // never destroyed: usable from any static destructor
    return *env;
}

long CurrentProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

bool ProcessMayBeRunning(long pid) {
    HANDLE h = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (h == nullptr)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(h, &code) && code == STILL_ACTIVE;
    ::CloseHandle(h);
    return running;
}

}  // namespace tn3
