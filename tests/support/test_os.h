// What tests ask of the operating system, the same calls on POSIX systems and
// on Windows: another process (running, or ended so that its id is free), a
// named pipe nobody writes into, and why permission bits cannot be tested.
// test_os_posix.cpp and test_os_win.cpp implement it (with RunProgram); no
// system header reaches the tests, so windows.h macros cannot rename their
// calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tn3::testing {

long OwnProcessId();

// Why files have no permission bits here, or nullptr when they have: Windows
// keeps ACLs and a read-only attribute (which on a folder stops nothing).
const char* PermissionBitsAbsent();

// Why a test that permission bits refuse a write cannot run here, or nullptr
// when it can: root passes them by, and Windows has none.
const char* PermissionBitsUntestable();

// A process other than this one that runs until End(); after End() its id
// names no running process (until the system reuses it).
class OtherProcess {
  public:
    OtherProcess();
    ~OtherProcess() { End(); }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    long id() const { return id_; }  // -1 when it could not be started
    void End();

  private:
    long id_ = -1;
    bool ended_ = false;
    [[maybe_unused]] void* process_ = nullptr;  // Windows: the process handle
    [[maybe_unused]] void* thread_ = nullptr;   // Windows: its main thread's handle
};

// A named pipe that nobody writes into. On POSIX systems a FIFO at the given
// place (with_reader: held open for reading by the test, so that a write
// would not wait); on Windows pipes live apart from folders, so it gets a
// name under \\.\pipe\ instead, always has its reader, and may be opened
// for reading or writing.
class TestPipe {
  public:
    explicit TestPipe(const std::filesystem::path& where, bool with_reader = false);
    ~TestPipe();
    TestPipe(const TestPipe&) = delete;
    TestPipe& operator=(const TestPipe&) = delete;

    // Empty when the pipe could not be made.
    const std::filesystem::path& path() const { return path_; }

    // The bytes written into the pipe so far (the reader's view).
    std::string Written();

  private:
    std::filesystem::path path_;
    std::intptr_t reader_ = -1;  // a file descriptor, or a HANDLE on Windows
};

}  // namespace tn3::testing
