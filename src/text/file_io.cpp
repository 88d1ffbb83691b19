// The real file system behind Env (POSIX calls), and the three ways the core
// writes a file: atomic replace, truncate-and-write, append.
#include "text/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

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
    bool ReadFile(const std::filesystem::path& path, std::string* out) override {
        out->clear();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            out->reserve(static_cast<std::size_t>(st.st_size));
        }
        char chunk[64 * 1024];
        bool ok = true;
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n == 0)
                break;
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;  // a directory lands here too (EISDIR)
                break;
            }
            out->append(chunk, static_cast<std::size_t>(n));
        }
        ::close(fd);
        if (!ok)
            out->clear();
        return ok;
    }

    std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PosixWritableFile>(fd, /*sync_on_close=*/true);
    }

    std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PosixWritableFile>(fd, /*sync_on_close=*/false);
    }

    bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) override {
        // The file that takes the old one's place gets its permissions, as an
        // overwrite in place would keep them (a private file stays private).
        struct stat st {};
        if (::stat(to.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            ::chmod(from.c_str(), st.st_mode & 0777);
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

Env& Env::Default() {
    static PosixEnv* env = new PosixEnv();  // never destroyed: usable from any static destructor
    return *env;
}

bool WriteFileAtomically(Env& env, const std::filesystem::path& path, std::string_view data) {
    if (path.empty() || !path.has_filename())
        return false;
    // Renaming over a read-only file would succeed in a writable directory;
    // the file's protection is what the user asked for.
    if (env.IsReadOnly(path))
        return false;
    // The process id keeps two running programs apart, the counter two writes
    // of one program (each write removes or renames its own temporary file).
    static std::atomic<unsigned> counter{0};
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

    if (!WriteWhole(env.NewWritableFile(temp), data)) {
        env.RemoveFile(temp);
        return false;
    }
    if (!env.RenameFile(temp, path)) {
        env.RemoveFile(temp);
        return false;
    }
    return true;
}

bool WriteFileTruncating(Env& env, const std::filesystem::path& path, std::string_view data) {
    return WriteWhole(env.NewWritableFile(path), data);
}

bool AppendToFile(Env& env, const std::filesystem::path& path, std::string_view data) {
    return WriteWhole(env.NewAppendableFile(path), data);
}

std::filesystem::path PathFromCp1251(std::string_view cp1251) {
    return std::filesystem::path(Cp1251ToUtf8(cp1251));
}

std::string PathToCp1251(const std::filesystem::path& path) {
    return Utf8ToCp1251(path.native());
}

}  // namespace tn3
