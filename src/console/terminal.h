// The terminal front-end's contact with the operating system: standard input
// awaited with a time limit, the interrupt keys, the console's output mode,
// and opening a document with the desktop's program.
//
// terminal_posix.cpp (poll, sigaction, posix_spawn of xdg-open) and
// terminal_win.cpp (a reader thread, SetConsoleCtrlHandler, ShellExecuteW)
// implement it; CMake builds the one of the target system.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace tn3::console {

// Standard input, read in chunks of bytes (UTF-8).
class StandardInput {
  public:
    enum class Wait { kData, kTimeout, kEnd };

    StandardInput();
    ~StandardInput();
    StandardInput(const StandardInput&) = delete;
    StandardInput& operator=(const StandardInput&) = delete;

    // True when a person types the input (a terminal or console).
    bool IsTerminal() const;

    // Waits at most timeout_ms (negative: without limit) for input and
    // appends what came to *buffer (kData). kTimeout when nothing came in
    // time; kEnd at the end of input, on a read error, or once an interrupt
    // key was pressed (an interrupt also cuts a wait short).
    Wait Read(int timeout_ms, std::string* buffer);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Makes Ctrl+C and a request to close or terminate end the input, as its end
// does, so that the normal close sequence still saves what was learned, and
// set *stop (when given), which ends a reply being searched for.
void EndInputOnInterrupt(std::atomic<bool>* stop = nullptr);
// True once such a request came.
bool Interrupted();

// Prepares standard output for the program's bytes (UTF-8, "\n" kept as it is;
// no signal when its reader went away) and says whether it is a terminal that
// shows the colours and titles of escape sequences.
bool PrepareStandardOutput();

// Opens a document or address with the desktop's default program, without
// waiting for it; nothing happens where there is no desktop.
void OpenWithDesktop(const std::string& utf8_target);

}  // namespace tn3::console
