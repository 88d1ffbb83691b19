// The real file system behind Env on POSIX systems: open/pread/fsync/rename
// on file descriptors, file identity from stat, memory from /proc/meminfo.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/env.h"
#include "platform/env_os.h"

namespace tn3 {
namespace {

// Writes all of data to fd, resuming after interrupted or partial writes.
bool WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A file descriptor behind the buffer.
class PosixWritableFile : public BufferedWritableFile {
  public:
    PosixWritableFile(int h, bool sync_on_close) : BufferedWritableFile(sync_on_close), h_(h) {}
    ~PosixWritableFile() override { Abandon(); }

  private:
    bool IsOpen() const override { return h_ != -1; }
    bool WriteAll(const char* data, std::size_t size) override {
        return WriteFully(h_, data, size);
    }
    bool Sync() override { return ::fsync(h_) == 0; }
    bool CloseSystemFile() override {
        const bool ok = ::close(h_) == 0;
        h_ = -1;
        return ok;
    }

    int h_;
};

// Opens for writing without ever waiting (a pipe without a reader would stop
// the program): only a regular file is kept open, in blocking mode again.
int OpenRegularForWrite(const std::filesystem::path& path, int flags, unsigned mode) {
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          static_cast<mode_t>(mode));
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Makes a finished rename durable: the directory entry is flushed too.
void SyncDirectoryOf(const std::filesystem::path& path) {
    std::filesystem::path dir = path.parent_path();
    if (dir.empty())
        dir = ".";
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

class PosixEnv : public Env {
  public:
    ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                               std::uint64_t max_bytes, bool whole, std::string* out) override {
        out->clear();
        // O_NONBLOCK: opening a pipe without a writer returns at once, and
        // fstat then refuses it, as it refuses a device or a folder.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            return ReadResult::kCannotRead;
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            return ReadResult::kCannotRead;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            return ReadResult::kNotAFile;
        }
        const ReadAt read_at = [fd](char* buffer, std::size_t want, std::uint64_t pos) {
            for (;;) {
                const ssize_t n = ::pread(fd, buffer, want, static_cast<off_t>(pos));
                if (n >= 0 || errno != EINTR)
                    return static_cast<std::int64_t>(n < 0 ? -1 : n);
            }
        };
        const ReadResult result = ReadBounded(static_cast<std::uint64_t>(st.st_size), offset,
                                              max_bytes, whole, read_at, out);
        ::close(fd);
        return result;
    }

    std::optional<FileStamp> StatFile(const std::filesystem::path& path) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0)
            return std::nullopt;
        FileStamp s;
        s.size = static_cast<std::uint64_t>(st.st_size);
        s.mtime_ns =
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        s.inode = static_cast<std::uint64_t>(st.st_ino);
        s.device = static_cast<std::uint64_t>(st.st_dev);
        s.mode = static_cast<unsigned>(st.st_mode);
        return s;
    }

    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        const int fd = OpenRegularForWrite(path, O_CREAT | O_TRUNC, 0666);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PosixWritableFile>(fd, /*sync_on_close=*/true);
    }

    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        const int fd = OpenRegularForWrite(path, O_CREAT | O_APPEND, 0666);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PosixWritableFile>(fd, /*sync_on_close=*/false);
    }

    std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path& path,
                                              unsigned mode) override {
        // O_EXCL: a name planted beforehand (a link, say) is never written through.
        const int fd = OpenRegularForWrite(path, O_CREAT | O_EXCL, mode & 0777);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PosixWritableFile>(fd, /*sync_on_close=*/true);
    }

    bool TruncateFile(const std::filesystem::path& path, std::uint64_t size) override {
        return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
    }

    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // The file that takes the old one's place gets its permissions, as an
        // overwrite in place would keep them (a private file stays private).
        // The owner stays too where the process may set it (root; or the
        // group, for a member of it); otherwise the new file is the writer's.
        struct stat st {};
        if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (::chown(from.c_str(), st.st_uid, st.st_gid) != 0) {
                [[maybe_unused]] const int ignored = ::chown(from.c_str(), -1, st.st_gid);
            }
            ::chmod(from.c_str(), st.st_mode & 07777);
        }
        if (::rename(from.c_str(), to.c_str()) != 0)
            return false;
        SyncDirectoryOf(to);
        return true;
    }

    bool RemoveFile(const std::filesystem::path& path) override {
        return ::unlink(path.c_str()) == 0;
    }

    bool FileExists(const std::filesystem::path& path) override {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }

    bool IsReadOnly(const std::filesystem::path& path) override {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            return false;
        // No write bit at all counts for root too, as the read-only
        // attribute does on Windows.
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
               ::access(path.c_str(), W_OK) != 0;
    }
};

}  // namespace

std::uint64_t AvailableMemory() {
    std::uint64_t available = 0;
    if (std::FILE* f = std::fopen("/proc/meminfo", "re")) {
        char line[256];
        while (std::fgets(line, sizeof line, f)) {
            unsigned long long kb = 0;
            if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1) {
                available = static_cast<std::uint64_t>(kb) * 1024;
                break;
            }
        }
        std::fclose(f);
    }
    if (available == 0) {
        const long pages = ::sysconf(_SC_AVPHYS_PAGES);
        const long page = ::sysconf(_SC_PAGESIZE);
        if (pages > 0 && page > 0)
            available = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page);
    }
    return available;
}

Env& Env::Default() {
    static PosixEnv* env = new PosixEnv();  // never destroyed: usable from any static destructor
    return *env;
}

long CurrentProcessId() {
    return static_cast<long>(::getpid());
}

bool ProcessMayBeRunning(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace tn3
