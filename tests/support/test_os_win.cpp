// The test helpers of test_os.h and run_program.h on Windows.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cwchar>
#include <thread>

#include "file_bytes.h"
#include "run_program.h"
#include "test_os.h"
#include "text/file_io.h"

namespace tn3::testing {

namespace {

// One argument as the C runtime splits a command line: quoted, with the
// backslashes before a quote doubled.
std::wstring QuoteArgument(const std::wstring& arg) {
    std::wstring q = L"\"";
    std::size_t slashes = 0;
    for (wchar_t c : arg) {
        if (c == L'\\') {
            ++slashes;
            continue;
        }
        q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
        slashes = 0;
        q += c;
    }
    q.append(slashes * 2, L'\\');
    return q + L"\"";
}

HANDLE AsHandle(std::intptr_t h) {
    return reinterpret_cast<HANDLE>(h);
}

}  // namespace

long OwnProcessId() {
    return static_cast<long>(::GetCurrentProcessId());
}

const char* PermissionBitsAbsent() {
    return "Windows keeps no permission bits: access is decided by ACLs";
}

const char* PermissionBitsUntestable() {
    return PermissionBitsAbsent();
}

// The program's path serves only as something to start: CREATE_SUSPENDED keeps its main thread
// from ever running. If creation fails, id_ stays -1 and process_ stays null, so End does nothing.
OtherProcess::OtherProcess() {
    // A suspended child: it exists, and does nothing.
    std::wstring line = QuoteArgument(BuiltProgram("tn3-mind").wstring());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                         nullptr, &si, &pi)) {
        id_ = static_cast<long>(pi.dwProcessId);
        process_ = pi.hProcess;
        thread_ = pi.hThread;
    }
}

void OtherProcess::End() {
    // Set first, so the destructor after an explicit End does not close the handles twice.
    if (ended_ || !process_)
        return;
    ended_ = true;
    ::TerminateProcess(process_, 0);
    ::WaitForSingleObject(process_, INFINITE);
    ::CloseHandle(thread_);
    ::CloseHandle(process_);
}

TestPipe::TestPipe(const std::filesystem::path&, bool) {
    // The process id keeps names from different test processes apart. The counter keeps pipes made
    // within one process apart.
    static std::atomic<int> counter{0};
    const std::wstring name = L"\\\\.\\pipe\\tn3-test-" + std::to_wstring(::GetCurrentProcessId()) +
                              L"-" + std::to_wstring(counter++);
    // PIPE_NOWAIT makes ReadFile return at once on an empty pipe. The server end made here is kept
    // as the reader.
    HANDLE h = ::CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX,
                                  PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_NOWAIT, 4, 4096, 4096,
                                  0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    reader_ = reinterpret_cast<std::intptr_t>(h);
    path_ = name;
}

TestPipe::~TestPipe() {
    if (reader_ != -1)
        ::CloseHandle(AsHandle(reader_));
}

std::string TestPipe::Written() {
    if (reader_ == -1)
        return {};
    char buf[256];
    DWORD n = 0;
    // With PIPE_NOWAIT an empty pipe makes ReadFile fail, which gives "". One call returns at most
    // 256 bytes.
    if (!::ReadFile(AsHandle(reader_), buf, sizeof buf, &n, nullptr))
        return {};
    return std::string(buf, n);
}

int RunProgram(const ProgramRun& run) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE feed = INVALID_HANDLE_VALUE;
    if (run.pause.count() > 0) {
        // The write end is made non-inheritable. A copy held by the child would keep the pipe
        // open, and its input would never end.
        if (!::CreatePipe(&in, &feed, &inherit, 0))
            return -1;
        ::SetHandleInformation(feed, HANDLE_FLAG_INHERIT, 0);
    } else {
        in = ::CreateFileW(run.in.empty() ? L"NUL" : run.in.c_str(), GENERIC_READ, FILE_SHARE_READ,
                           &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    // CREATE_ALWAYS truncates an existing file, as O_TRUNC does on POSIX systems.
    auto create = [&](const std::filesystem::path& p) {
        return ::CreateFileW(p.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE out = create(run.out);
    HANDLE err = INVALID_HANDLE_VALUE;
    // The duplicate is made inheritable, because the child receives its standard handles only
    // through inheritance.
    if (run.err == run.out)
        ::DuplicateHandle(::GetCurrentProcess(), out, ::GetCurrentProcess(), &err, 0, TRUE,
                          DUPLICATE_SAME_ACCESS);
    else
        err = create(run.err);
    // Element 0 of the child's arguments is the program path, quoted the same way as the arguments
    // after it.
    std::wstring line = QuoteArgument(run.program.wstring());
    for (const std::string& a : run.args)
        line += L" " + QuoteArgument(PathFromUtf8(a).wstring());
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = in;
    si.hStdOutput = out;
    si.hStdError = err;
    // The environment block: "NAME=VALUE" entries, each ended by a zero, and
    // one zero more at the end.
    std::vector<std::string> inherited;
    // The block ends at an empty entry, which is the double zero at its end.
    if (wchar_t* block = ::GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1)
            inherited.push_back(PathToUtf8(std::filesystem::path(e)));
        ::FreeEnvironmentStringsW(block);
    }
    std::wstring environment;
    for (const std::string& e : ChangedEnvironment(inherited, run.env))
        environment += PathFromUtf8(e).wstring() + L'\0';
    environment += L'\0';
    PROCESS_INFORMATION pi{};
    // Handle inheritance (TRUE) is needed for the standard handles in si.
    // CREATE_UNICODE_ENVIRONMENT matches the wide-character block built above.
    const bool started = ::CreateProcessW(run.program.c_str(), line.data(), nullptr, nullptr, TRUE,
                                          CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                          run.cwd.empty() ? nullptr : run.cwd.c_str(), &si, &pi);
    // The parent closes its copies, since the child now holds its own.
    for (HANDLE h : {in, out, err}) {
        if (h != INVALID_HANDLE_VALUE)
            ::CloseHandle(h);
    }
    // Closing feed after the bytes are written ends the child's input. If the start failed,
    // nothing is written.
    if (feed != INVALID_HANDLE_VALUE) {
        if (started) {
            std::this_thread::sleep_for(run.pause);
            const std::string bytes = ReadBytes(run.in);
            DWORD written = 0;
            ::WriteFile(feed, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        }
        ::CloseHandle(feed);
    }
    if (!started)
        return -1;
    // The pause was spent feeding the input; the limit counts from the start.
    const std::chrono::milliseconds left =
        std::max<std::chrono::milliseconds>(run.limit - run.pause, std::chrono::milliseconds(0));
    const DWORD wait = run.limit.count() > 0 ? static_cast<DWORD>(left.count()) : INFINITE;
    // The process is terminated with code 1, but the caller is given -1.
    if (::WaitForSingleObject(pi.hProcess, wait) == WAIT_TIMEOUT) {
        ::TerminateProcess(pi.hProcess, 1);
        ::WaitForSingleObject(pi.hProcess, INFINITE);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return -1;
    }
    // The exit code is returned as the process reported it.
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return static_cast<int>(code);
}

}  // namespace tn3::testing
