// What the shared file code (env.cpp) asks of the operating system beyond
// Env: the process ids that name temporary files, and the file-type bits of
// FileStamp::mode. env_posix.cpp and env_win.cpp each define these;
// CMake builds the one of the target system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/env.h"

namespace tn3 {

// FileStamp::mode carries the POSIX st_mode layout on every system; the
// Windows Env fills in the type bits and the write bits from the read-only
// attribute.
constexpr unsigned kModeTypeMask = 0170000;
constexpr unsigned kModeRegular = 0100000;
constexpr unsigned kModeDirectory = 0040000;
constexpr unsigned kModeCharDevice = 0020000;

inline bool IsRegularMode(unsigned mode) {
    return (mode & kModeTypeMask) == kModeRegular;
}

// A file being written with a buffer in front of it, so that writers
// appending line by line do not make one system call per line. The system's
// file behind it is reached through IsOpen, WriteAll, Sync and
// CloseSystemFile; a subclass's destructor calls Abandon.
class BufferedWritableFile : public WritableFile {
  public:
    explicit BufferedWritableFile(bool sync_on_close) : sync_on_close_(sync_on_close) {
        buffer_.reserve(kBufferSize);
    }
    bool Append(std::string_view data) override;
    // Writes the buffer, puts the data on the disk when the file was opened
    // to be synced, and closes the system's file.
    bool Close() override;

  protected:
    // Writes what the buffer holds. False once any write has failed.
    bool Flush();
    // For a destructor: writes what it can and closes, reporting nothing.
    void Abandon();
    virtual bool IsOpen() const = 0;
    // Writes all of data, resuming after partial writes.
    virtual bool WriteAll(const char* data, std::size_t size) = 0;
    // Asks the system to put what was written on the disk.
    virtual bool Sync() = 0;
    // Closes the system's file; IsOpen() is false afterwards.
    virtual bool CloseSystemFile() = 0;

  private:
    static constexpr std::size_t kBufferSize = 64 * 1024;
    bool sync_on_close_;
    bool failed_ = false;
    std::string buffer_;
};

// Reads a regular file of the given size from offset on into *out, as
// Env::ReadRegularFile describes (the size decides kTooLarge before anything
// is read; a file that grows past the limit meanwhile is refused as well).
// read_at(buffer, want, position) reads at most want bytes at the position
// and returns how many (0 at the end) or -1 on an error. *out is empty
// unless kOk.
using ReadAt = std::function<std::int64_t(char* buffer, std::size_t want, std::uint64_t position)>;
ReadResult ReadBounded(std::uint64_t size, std::uint64_t offset, std::uint64_t max_bytes,
                       bool whole, const ReadAt& read_at, std::string* out);

// The physical memory free now (MemAvailable of /proc/meminfo, else the free
// pages; on Windows the available physical memory); 0 when unknown.
std::uint64_t AvailableMemory();

// The id of this process.
long CurrentProcessId();
// False only when no process of that id runs now (one that may not be looked
// at counts as running).
bool ProcessMayBeRunning(long pid);

}  // namespace tn3
