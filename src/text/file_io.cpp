// The real file system behind Env (POSIX calls), and the three ways the core
// writes a file: atomic replace, truncate-and-write, append.
#include "text/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "text/cp1251.h"

namespace tn3 {
namespace {

// Writes all of data to fd, resuming after interrupted or partial writes.
bool WriteAll(int fd, const char* data, std::size_t size) {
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

// A file descriptor with a buffer in front of it, so that writers appending
// line by line do not make one system call per line.
class PosixWritableFile : public WritableFile {
  public:
    PosixWritableFile(int fd, bool sync_on_close) : fd_(fd), sync_on_close_(sync_on_close) {
        buffer_.reserve(kBufferSize);
    }
    ~PosixWritableFile() override {
        if (fd_ >= 0) {
            Flush();
            ::close(fd_);
        }
    }

    bool Append(std::string_view data) override {
        if (fd_ < 0 || failed_)
            return false;
        if (buffer_.size() + data.size() <= kBufferSize) {
            buffer_.append(data);
            return true;
        }
        if (!Flush())
            return false;
        if (data.size() >= kBufferSize) {
            failed_ = !WriteAll(fd_, data.data(), data.size());
            return !failed_;
        }
        buffer_.append(data);
        return true;
    }

    bool Close() override {
        if (fd_ < 0)
            return false;
        bool ok = Flush();
        if (ok && sync_on_close_ && ::fsync(fd_) != 0)
            ok = false;
        if (::close(fd_) != 0)
            ok = false;
        fd_ = -1;
        return ok;
    }

  private:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    bool Flush() {
        if (failed_)
            return false;
        if (!buffer_.empty()) {
            failed_ = !WriteAll(fd_, buffer_.data(), buffer_.size());
            buffer_.clear();
        }
        return !failed_;
    }

    int fd_;
    bool sync_on_close_;
    bool failed_ = false;
    std::string buffer_;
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
        const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
        const std::uint64_t available = size > offset ? size - offset : 0;
        if (whole && available > max_bytes) {
            ::close(fd);
            return ReadResult::kTooLarge;
        }
        out->reserve(static_cast<std::size_t>(std::min(available, max_bytes)));
        char chunk[64 * 1024];
        ReadResult result = ReadResult::kOk;
        std::uint64_t pos = offset;
        while (out->size() < max_bytes || whole) {
            std::size_t want = sizeof chunk;
            if (!whole)
                want = static_cast<std::size_t>(
                    std::min<std::uint64_t>(want, max_bytes - out->size()));
            const ssize_t n = ::pread(fd, chunk, want, static_cast<off_t>(pos));
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                result = ReadResult::kCannotRead;
                break;
            }
            pos += static_cast<std::uint64_t>(n);
            out->append(chunk, static_cast<std::size_t>(n));
            // A file that grew past the limit while it was read is refused too.
            if (whole && out->size() > max_bytes) {
                result = ReadResult::kTooLarge;
                break;
            }
        }
        ::close(fd);
        if (result != ReadResult::kOk) {
            out->clear();
            out->shrink_to_fit();
        }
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

bool WriteWhole(std::unique_ptr<WritableFile> file, std::string_view data) {
    if (!file)
        return false;
    const bool appended = file->Append(data);
    const bool closed = file->Close();
    return appended && closed;
}

}  // namespace

std::uint64_t MemoryReadLimit() {
    constexpr std::uint64_t kFloor = 16u << 20;  // settings and small files always fit
    // The settings file is read for every setting asked: the figure is kept
    // for a second rather than read from the system each time.
    static std::atomic<std::uint64_t> cached{0};
    static std::atomic<std::int64_t> cachedAt{0};
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    const std::uint64_t last = cached.load(std::memory_order_relaxed);
    if (last != 0 && now - cachedAt.load(std::memory_order_relaxed) < 1000)
        return last;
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
    // The bytes read, the records parsed from them (several times the bytes
    // for short lines) and the text of the next save must fit side by side.
    const std::uint64_t limit = std::max(available / 8, kFloor);
    cached.store(limit, std::memory_order_relaxed);
    cachedAt.store(now, std::memory_order_relaxed);
    return limit;
}

std::uint64_t Env::ReadLimit() {
    return MemoryReadLimit();
}

bool Env::ReadFile(const std::filesystem::path& path, std::string* out, ReadResult* why) {
    const ReadResult r = ReadRegularFile(path, 0, ReadLimit(), /*whole=*/true, out);
    if (why)
        *why = r;
    return r == ReadResult::kOk;
}

bool Env::IsRegularFile(const std::filesystem::path& path) {
    const std::optional<FileStamp> s = StatFile(path);
    return s && S_ISREG(s->mode);
}

Env& Env::Default() {
    static PosixEnv* env = new PosixEnv();  // never destroyed: usable from any static destructor
    return *env;
}

std::filesystem::path FollowLinks(const std::filesystem::path& path) {
    std::filesystem::path p = path;
    for (int hops = 0; hops < 40; ++hops) {  // as many as the system follows
        std::error_code ec;
        if (!std::filesystem::is_symlink(p, ec))
            break;
        std::filesystem::path target = std::filesystem::read_symlink(p, ec);
        if (ec)
            break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return p;
}

namespace {

constexpr std::string_view kTempMark = ".tmp-";

std::filesystem::path TempNameFor(const std::filesystem::path& target, long pid, unsigned n) {
    std::filesystem::path temp = target;
    temp += std::string(kTempMark) + std::to_string(pid) + "-" + std::to_string(n);
    return temp;
}

// The process id of "<name>.tmp-PID-N", or -1 for any other name.
long TempOwner(std::string_view file, std::string_view name) {
    if (file.size() <= name.size() + kTempMark.size() || file.substr(0, name.size()) != name ||
        file.substr(name.size(), kTempMark.size()) != kTempMark)
        return -1;
    const std::string_view rest = file.substr(name.size() + kTempMark.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9)
        return -1;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i != dash && (rest[i] < '0' || rest[i] > '9'))
            return -1;
    }
    return std::stol(std::string(rest.substr(0, dash)));
}

}  // namespace

bool WriteFileAtomically(Env& env, const std::filesystem::path& path, std::string_view data) {
    if (path.empty() || !path.has_filename())
        return false;
    // A link stays a link: the file it names gets the new content.
    const std::filesystem::path target = FollowLinks(path);
    // Renaming over a read-only file would succeed in a writable directory;
    // the file's protection is what the user asked for.
    if (env.IsReadOnly(target))
        return false;
    unsigned mode = 0666;
    if (const std::optional<FileStamp> old = env.StatFile(target))
        mode = old->mode & 0777;
    // The process id keeps two running programs apart, the counter two writes
    // of one program (each write removes or renames its own temporary file).
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path temp = TempNameFor(target, ::getpid(), counter++);

    if (!WriteWhole(env.NewTempFile(temp, mode), data)) {
        env.RemoveFile(temp);
        return false;
    }
    if (!env.RenameFile(temp, target)) {
        env.RemoveFile(temp);
        return false;
    }
    return true;
}

int RemoveStaleTempFiles(Env& env, const std::filesystem::path& path) {
    const std::filesystem::path target = FollowLinks(path);
    const std::string name = target.filename().string();
    if (name.empty())
        return 0;
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::vector<std::filesystem::path> stale;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = TempOwner(it->path().filename().string(), name);
        if (pid <= 0)
            continue;
        // This process has no save under way when it looks (it looks at
        // start), so a file of its own id is a dead process's whose id came back.
        const bool alive =
            pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
        if (!alive)
            stale.push_back(it->path());
    }
    int removed = 0;
    for (const auto& p : stale)
        removed += env.RemoveFile(p) ? 1 : 0;
    return removed;
}

bool WriteFileTruncating(Env& env, const std::filesystem::path& path, std::string_view data) {
    return WriteWhole(env.NewWritableFile(path), data);
}

bool AppendToFile(Env& env, const std::filesystem::path& path, std::string_view data) {
    return WriteWhole(env.NewAppendableFile(path), data);
}

bool AppendRecord(Env& env, const std::filesystem::path& path, std::string_view record) {
    const std::optional<FileStamp> before = env.StatFile(path);
    if (before && !S_ISREG(before->mode))
        return false;
    const std::uint64_t oldSize = before ? before->size : 0;
    std::string data;
    if (oldSize > 0 && !record.empty()) {
        std::string last;
        if (env.ReadRegularFile(path, oldSize - 1, 1, /*whole=*/false, &last) != ReadResult::kOk)
            return false;
        if (last == "\r")
            data.push_back('\n');  // the line end was cut after its CR
        else if (last != "\n")
            data.append("\r\n", 2);
    }
    data.append(record);
    if (WriteWhole(env.NewAppendableFile(path), data))
        return true;
    // Whatever part of the record reached the file goes again.
    env.TruncateFile(path, oldSize);
    return false;
}

std::filesystem::path PathFromCp1251(std::string_view cp1251) {
    return std::filesystem::path(Cp1251ToUtf8(cp1251));
}

std::string PathToCp1251(const std::filesystem::path& path) {
    return Utf8ToCp1251(path.native());
}

}  // namespace tn3
