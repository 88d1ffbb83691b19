// File access behind an interface, so tests can make any read or write fail,
// including a write that fails halfway.
//
// Env is the whole of the core's contact with the file system for user data.
// Env::Default() is the real file system. Files are opened, used and closed
// within one call: nothing stays open between commands.
#pragma once

#include <filesystem>
#include <memory>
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

class Env {
  public:
    virtual ~Env() = default;

    // The process-wide real file system.
    static Env& Default();

    // Reads the whole file into *out. False when it cannot be opened or read.
    virtual bool ReadFile(const std::filesystem::path& path, std::string* out) = 0;

    // Opens a file for writing: truncate (create or empty it) or append (create
    // if missing, write at its end). Null when it cannot be opened.
    virtual std::unique_ptr<WritableFile> NewWritableFile(const std::filesystem::path& path) = 0;
    virtual std::unique_ptr<WritableFile> NewAppendableFile(const std::filesystem::path& path) = 0;

    // Renames from over to (replacing to atomically). False on failure.
    virtual bool RenameFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
    virtual bool RemoveFile(const std::filesystem::path& path) = 0;
    virtual bool FileExists(const std::filesystem::path& path) = 0;
    // True when the file exists and the user has made it read-only (no write
    // permission at all, or none for this process): it must not be replaced.
    virtual bool IsReadOnly(const std::filesystem::path& /*path*/) { return false; }
};

// Replaces the file's content atomically: writes a temporary file beside it,
// then renames it over the old one. On any failure the old file is left exactly
// as it was, the temporary file is removed, and false is returned. A read-only
// file is not replaced (false).
bool WriteFileAtomically(Env& env, const std::filesystem::path& path, std::string_view data);

// Creates or truncates the file and writes the data (no temporary file): for
// files that another program shares, such as the exchange file.
bool WriteFileTruncating(Env& env, const std::filesystem::path& path, std::string_view data);

// Appends the data at the end of the file, creating it when missing.
bool AppendToFile(Env& env, const std::filesystem::path& path, std::string_view data);

// Turns a path kept as Windows-1251 text (settings values) into a file-system
// path (UTF-8 on Linux), and back.
std::filesystem::path PathFromCp1251(std::string_view cp1251);
std::string PathToCp1251(const std::filesystem::path& path);

}  // namespace tn3
