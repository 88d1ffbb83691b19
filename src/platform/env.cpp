// The parts of file access that are the same on every system: the three ways
// the core writes a file (atomic replace, truncate-and-write, append), stale
// temporary files, and paths from UTF-8 text. The real file system behind Env is in
// env_posix.cpp and env_win.cpp.
#include "platform/env.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/env_os.h"

namespace tn3 {
namespace {

bool WriteWhole(std::unique_ptr<WritableFile> file,
                const std::function<bool(WritableFile&)>& write) {
    if (!file)
        return false;
    const bool appended = write(*file);
    const bool closed = file->Close();
    return appended && closed;
}

bool WriteWhole(std::unique_ptr<WritableFile> file, std::string_view data) {
    return WriteWhole(std::move(file), [data](WritableFile& f) { return f.Append(data); });
}

}  // namespace

bool BufferedWritableFile::Append(std::string_view data) {
    if (!IsOpen() || failed_)
        return false;
    if (buffer_.size() + data.size() <= kBufferSize) {
        buffer_.append(data);
        return true;
    }
    if (!Flush())
        return false;
    if (data.size() >= kBufferSize) {
        failed_ = !WriteAll(data.data(), data.size());
        return !failed_;
    }
    buffer_.append(data);
    return true;
}

bool BufferedWritableFile::Close() {
    if (!IsOpen())
        return false;
    bool ok = Flush();
    if (ok && sync_on_close_ && !Sync())
        ok = false;
    if (!CloseSystemFile())
        ok = false;
    return ok;
}

void BufferedWritableFile::Abandon() {
    if (IsOpen()) {
        Flush();
        CloseSystemFile();
    }
}

bool BufferedWritableFile::Flush() {
    if (failed_)
        return false;
    if (!buffer_.empty()) {
        failed_ = !WriteAll(buffer_.data(), buffer_.size());
        buffer_.clear();
    }
    return !failed_;
}

ReadResult ReadBounded(std::uint64_t size, std::uint64_t offset, std::uint64_t max_bytes,
                       bool whole, const ReadAt& read_at, std::string* out) {
    out->clear();
    const std::uint64_t available = size > offset ? size - offset : 0;
    if (whole && available > max_bytes)
        return ReadResult::kTooLarge;
    out->reserve(static_cast<std::size_t>(std::min(available, max_bytes)));
    char chunk[64 * 1024];
    ReadResult result = ReadResult::kOk;
    std::uint64_t pos = offset;
    while (out->size() < max_bytes || whole) {
        std::size_t want = sizeof chunk;
        if (!whole)
            want = static_cast<std::size_t>(std::min<std::uint64_t>(want, max_bytes - out->size()));
        const std::int64_t n = read_at(chunk, want, pos);
        if (n == 0)
            break;
        if (n < 0) {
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
    if (result != ReadResult::kOk) {
        out->clear();
        out->shrink_to_fit();
    }
    return result;
}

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
    // The bytes read, the records parsed from them (several times the bytes
    // for short lines) and the text of the next save must fit side by side.
    const std::uint64_t limit = std::max(AvailableMemory() / 8, kFloor);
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
    return s && IsRegularMode(s->mode);
}

bool Env::IsOtherThanRegularFile(const std::filesystem::path& path) {
    const std::optional<FileStamp> s = StatFile(path);
    return s && !IsRegularMode(s->mode);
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
    return WriteFileAtomically(env, path, [data](WritableFile& f) { return f.Append(data); });
}

bool WriteFileAtomically(Env& env, const std::filesystem::path& path,
                         const std::function<bool(WritableFile&)>& write) {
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
    const std::filesystem::path temp = TempNameFor(target, CurrentProcessId(), counter++);

    if (!WriteWhole(env.NewTempFile(temp, mode), write)) {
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
    const std::string name = PathToUtf8(target.filename());
    if (name.empty())
        return 0;
    std::filesystem::path dir = target.parent_path();
    if (dir.empty())
        dir = ".";
    std::vector<std::filesystem::path> stale;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const long pid = TempOwner(PathToUtf8(it->path().filename()), name);
        if (pid <= 0)
            continue;
        // This process has no save under way when it looks (it looks at
        // start), so a file of its own id is a dead process's whose id came back.
        const bool alive = pid != CurrentProcessId() && ProcessMayBeRunning(pid);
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
    if (before && !IsRegularMode(before->mode))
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

// A path built from narrow text is not read as UTF-8 everywhere (on Windows
// the bytes would become U+0000..U+00FF), so every path from text is made
// from UTF-8 code units, and given back as them.
std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string PathToUtf8(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace tn3
