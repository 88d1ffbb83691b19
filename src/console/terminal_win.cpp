// The terminal front-end on Windows. A console handle cannot be waited on
// with a time limit as a pipe can on POSIX systems, so one reader thread reads
// standard input (ReadConsoleW from a console, turned into UTF-8; ReadFile
// from a pipe or file) and hands the bytes over; the main thread waits for
// them, or for the next timer tick, on a condition variable. Ctrl+C and the
// close button come through SetConsoleCtrlHandler; ShellExecuteW opens
// documents.
#include <windows.h>
// shellapi.h and io.h need windows.h first.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

#include "console/terminal.h"
#include "platform/process.h"

namespace tn3::console {

namespace {

// What the reader thread and the main thread share. Never destroyed: the
// reader may still wait in ReadFile when the program ends.
struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::string data;      // read, not yet taken
    bool ended = false;    // end of input or a read error
    bool started = false;  // the reader thread runs
};

Shared& Input() {
    static Shared* shared = new Shared();
    return *shared;
}

std::atomic<bool> g_interrupted{false};
std::atomic<std::atomic<bool>*> g_stop{nullptr};  // ends a reply being searched for
HANDLE g_closed = nullptr;                        // set when the program has run its close sequence

std::string Utf8FromWide(const wchar_t* text, int size) {
    if (size <= 0)
        return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text, size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring WideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        ::MultiByteToWideChar(CP_UTF8, 0, text.data(), size, out.data(), n);
    return out;
}

bool IsConsole(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && ::GetConsoleMode(h, &mode);
}

// Reads standard input until its end, handing every chunk to the main thread.
void ReadForever() {
    Shared& shared = Input();
    const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const bool console = IsConsole(in);
    std::wstring pendingHigh;  // a surrogate pair split between two reads
    for (;;) {
        std::string got;
        bool end = false;
        if (console) {
            wchar_t chunk[4096];
            DWORD n = 0;
            if (!::ReadConsoleW(in, chunk, 4096, &n, nullptr)) {
                end = true;
            } else if (n == 0) {
                // Ctrl+C cuts a read short; the handler has ended the input.
                if (g_interrupted)
                    end = true;
            } else {
                std::wstring text = pendingHigh + std::wstring(chunk, n);
                pendingHigh.clear();
                if (text.back() >= 0xD800 && text.back() <= 0xDBFF) {
                    pendingHigh = text.back();
                    text.pop_back();
                }
                // Ctrl+Z at the start of a line is the end of typed input.
                const std::size_t eof = text.find(L'\x1a');
                if (eof != std::wstring::npos) {
                    text.erase(eof);
                    end = true;
                }
                got = Utf8FromWide(text.data(), static_cast<int>(text.size()));
            }
        } else {
            char chunk[65536];
            DWORD n = 0;
            if (!::ReadFile(in, chunk, sizeof chunk, &n, nullptr) || n == 0)
                end = true;  // a closed pipe ends with ERROR_BROKEN_PIPE
            else
                got.assign(chunk, n);
        }
        {
            std::lock_guard<std::mutex> lock(shared.mutex);
            shared.data += got;
            shared.ended = shared.ended || end;
        }
        shared.changed.notify_all();
        if (end)
            return;
    }
}

BOOL WINAPI OnConsoleEvent(DWORD event) {
    g_interrupted = true;
    if (std::atomic<bool>* stop = g_stop.load())
        stop->store(true);
    { std::lock_guard<std::mutex> lock(Input().mutex); }
    Input().changed.notify_all();
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT)
        return TRUE;
    // Closing the console window, logging off, shutting down: the process is
    // ended when this returns, so the close sequence gets its time first.
    if (g_closed)
        ::WaitForSingleObject(g_closed, 10'000);
    return TRUE;
}

void SignalClosed() {
    if (g_closed)
        ::SetEvent(g_closed);
}

}  // namespace

struct StandardInput::State {};

StandardInput::StandardInput() = default;
StandardInput::~StandardInput() = default;

bool StandardInput::IsTerminal() const {
    return IsConsole(::GetStdHandle(STD_INPUT_HANDLE));
}

StandardInput::Wait StandardInput::Read(int timeout_ms, std::string* buffer) {
    Shared& shared = Input();
    std::unique_lock<std::mutex> lock(shared.mutex);
    if (!shared.started) {
        shared.started = true;
        std::thread(ReadForever).detach();
    }
    const auto ready = [&] { return g_interrupted || !shared.data.empty() || shared.ended; };
    if (timeout_ms < 0) {
        shared.changed.wait(lock, ready);
    } else if (!shared.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready)) {
        return Wait::kTimeout;
    }
    if (g_interrupted)
        return Wait::kEnd;
    if (!shared.data.empty()) {
        buffer->append(shared.data);
        shared.data.clear();
        return Wait::kData;
    }
    return Wait::kEnd;
}

void EndInputOnInterrupt(std::atomic<bool>* stop) {
    g_stop = stop;
    if (g_closed)
        return;  // the handler is in place already
    g_closed = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atexit(SignalClosed);
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool Interrupted() {
    return g_interrupted;
}

bool PrepareStandardOutput() {
    // Binary mode: "\n" stays one byte on pipes and in files, as on POSIX.
    UseBinaryStandardOutput();
    const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(out, &mode))
        return false;
    // The console shows the UTF-8 the program writes, and obeys the escape
    // sequences of colours and titles; one that cannot gets plain text.
    ::SetConsoleCP(CP_UTF8);
    return ::SetConsoleMode(
               out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

void OpenWithDesktop(const std::string& utf8_target) {
    if (utf8_target.empty())
        return;
    // The target is one argument; no command interpreter sees it.
    const std::wstring target = WideFromUtf8(utf8_target);
    ::ShellExecuteW(nullptr, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace tn3::console
