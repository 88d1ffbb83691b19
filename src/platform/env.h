// Env: file access behind an interface, so tests can make any read or write
// fail, including a write that fails halfway.
//
// Env is the whole of the core's contact with the file system.
// Env::Default() is the real file system. Files are opened, used and closed
// within one call: nothing stays open between commands. Only regular files are
// read, and never waited on: a pipe, a device or a folder is refused at once.
// A whole-file read is refused before it starts when the file is larger than
// the read limit (derived from the memory free at that moment).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tn3 {

// A file being written. Append may be called many times; Close flushes and
// closes. Any false result means the file must be considered incomplete.
class WritableFile {
  public:
    virtual ~WritableFile() = default;
    virtual bool Append(std::string_view data) = 0;
    virtual bool Close() = 0;
};

// Why a read gave nothing.
enum class ReadResult {
    kOk,
    kCannotRead,  // missing, no permission, or an error while reading
    kNotAFile,    // a folder, a pipe, a device
    kTooLarge,    // larger than the read limit: refused before reading
};

// What identifies one version of a file on disk: a replaced or rewritten file
// differs in at least one of these. The mode tells a regular file from the rest.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    std::uint64_t inode = 0;
    std::uint64_t device = 0;
    unsigned mode = 0;  // type and permission bits (st_mode)
    bool operator==(const FileStamp&) const = default;
};

class Env {
  public:
    virtual ~Env() = default;

    // The process-wide real file system.
    static Env& Default();

    // Reads the whole file into *out. False when it cannot be read, is not a
    // regular file or is larger than ReadLimit(); *why (when given) says which.
    bool ReadFile(const std::filesystem::path& path, std::string* out, ReadResult* why = nullptr);

    // Reads bytes of a regular file from offset on, at most max_bytes of them.
    // With whole, a file holding more than max_bytes from offset is refused
    // (kTooLarge) before anything is read. *out is empty unless kOk.
    virtual ReadResult ReadRegularFile(const std::filesystem::path& path, std::uint64_t offset,
                                       std::uint64_t max_bytes, bool whole, std::string* out) = 0;

    // The largest file ReadFile reads now.
    virtual std::uint64_t ReadLimit();

    // The identity of the file (links followed); nullopt when it is not there.
    virtual std::optional<FileStamp> StatFile(const std::filesystem::path& path) = 0;
    // True when a regular file (links followed) stands at the path.
    bool IsRegularFile(const std::filesystem::path& path);
    // True when something else stands there (a folder, a pipe, a device);
    // false when nothing does.
    bool IsOtherThanRegularFile(const std::filesystem::path& path);

    // Opens a file for writing: truncate (create or empty it) or append (create
    // if missing, write at its end). Null when it cannot be opened.
    virtual std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) = 0;
    virtual std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) = 0;
    // Creates a new file that must not exist yet, with the given permission
    // bits from its creation on (so a private file's copy is never readable
    // by others, not even for a moment).
    virtual std::unique_ptr<WritableFile> NewTempFile(const std::filesystem::path& path,
                                                      unsigned mode) = 0;
    // Cuts the file back to size bytes. False on failure.
    virtual bool TruncateFile(const std::filesystem::path& path, std::uint64_t size) = 0;

    // Renames from over to (replacing to atomically). False on failure.
    virtual bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool RemoveFile(const std::filesystem::path& path) = 0;
    virtual bool FileExists(const std::filesystem::path& path) = 0;
    // True when the file exists and the user has made it read-only (no write
    // permission at all, or none for this process): it must not be replaced.
    virtual bool IsReadOnly(const std::filesystem::path& /*path*/) { return false; }
};

// The read limit of the real file system: a share of the memory available now
// (MemAvailable of /proc/meminfo, else the free physical pages), so that the
// file, its parsed form and a copy written back all fit.
std::uint64_t MemoryReadLimit();

// Replaces the file's content atomically: writes a temporary file beside it,
// then renames it over the old one. A symbolic link is followed: its target
// gets the new content and the link stays. The temporary file
// "<name>.tmp-<pid>-<n>" has the old file's permissions from its creation,
// and the new file keeps the old one's owner when the process may set it. On
// any failure the old file is left exactly as it was, the temporary file is
// removed, and false is returned. A read-only file is not replaced (false).
bool WriteFileAtomically(Env& env, const std::filesystem::path& path, std::string_view data);
// The same, with the content written piece by piece by write, so that a large
// file needs no copy of itself in memory. write returns false when an Append
// failed (or it gave up); the old file is then left as it was.
bool WriteFileAtomically(Env& env, const std::filesystem::path& path,
                         const std::function<bool(WritableFile&)>& write);

// Removes the temporary files that replacing path left behind in processes
// that are no longer running (killed in the middle of a save). Only names of
// that pattern, beside the file (its link target), are touched. Returns how
// many were removed.
int RemoveStaleTempFiles(Env& env, const std::filesystem::path& path);

// The file path names after following symbolic links (the path itself when it
// is not a link, or the link cannot be read).
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Creates or truncates the file and writes the data (no temporary file): for
// files that another program shares, such as the exchange file.
bool WriteFileTruncating(Env& env, const std::filesystem::path& path, std::string_view data);

// Appends the data at the end of the file, creating it when missing.
bool AppendToFile(Env& env, const std::filesystem::path& path, std::string_view data);

// Appends a whole record or nothing: the record starts on a new line (a line
// end is put first when the file's last byte is not one), and a failed append
// cuts the file back to its old size. False when the record is not there.
bool AppendRecord(Env& env, const std::filesystem::path& path, std::string_view record);

// The one place where UTF-8 text becomes a path and a path UTF-8 text, right
// on every system (UTF-8 names on Linux, UTF-16 on Windows): the text of the
// terminal and of command lines. text/file_io.h does the same for the
// Windows-1251 text of settings values.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string PathToUtf8(const std::filesystem::path& path);

}  // namespace tn3
