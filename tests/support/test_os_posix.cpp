// The test helpers of test_os.h and run_program.h on POSIX systems.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "file_bytes.h"
#include "run_program.h"
#include "test_os.h"

// The test's own environment, read entry by entry in RunProgram so the child gets it with the
// run's changes applied on top.
extern char** environ;

namespace tn3::testing {

long OwnProcessId() {
    return static_cast<long>(::getpid());
}

const char* PermissionBitsAbsent() {
    return nullptr;
}

const char* PermissionBitsUntestable() {
    // An effective user id of 0 passes permission checks, so such a test could not see a refusal.
    return ::geteuid() == 0 ? "permission bits do not stop root" : nullptr;
}

OtherProcess::OtherProcess() {
    // The child only sleeps in pause() until SIGKILL arrives. When fork fails, id_ becomes -1,
    // which End skips.
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (;;)
            ::pause();
    }
    id_ = pid;
}

void OtherProcess::End() {
    if (ended_ || id_ <= 0)
        return;
    // Set first, so a later End or the destructor neither signals nor waits a second time.
    ended_ = true;
    ::kill(static_cast<pid_t>(id_), SIGKILL);
    ::waitpid(static_cast<pid_t>(id_), nullptr, 0);
}

TestPipe::TestPipe(const std::filesystem::path& where, bool with_reader) {
    // This fails when something already exists at where, and path_ then stays empty.
    if (::mkfifo(where.c_str(), 0600) != 0)
        return;
    path_ = where;
    // O_NONBLOCK lets this open return without waiting for a writer to appear.
    if (with_reader)
        reader_ = ::open(where.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

TestPipe::~TestPipe() {
    if (reader_ >= 0)
        ::close(static_cast<int>(reader_));
}

std::string TestPipe::Written() {
    if (reader_ < 0)
        return {};
    char buf[256];
    // The reader is non-blocking, so an empty pipe or an error gives "". One call returns at most
    // 256 bytes.
    const ssize_t n = ::read(static_cast<int>(reader_), buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

int RunProgram(const ProgramRun& run) {
    int feed[2] = {-1, -1};
    const bool piped = run.pause.count() > 0;
    if (piped && ::pipe2(feed, O_CLOEXEC) != 0)
        return -1;
    const int in =
        piped ? feed[0]
              : ::open(run.in.empty() ? "/dev/null" : run.in.c_str(), O_RDONLY | O_CLOEXEC);
    const int out = ::open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // A duplicate shares the file offset with out, so the two streams add to one file instead of
    // overwriting each other.
    const int err = run.err == run.out
                        ? ::fcntl(out, F_DUPFD_CLOEXEC, 0)
                        : ::open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    std::vector<std::string> args = {run.program.string()};
    args.insert(args.end(), run.args.begin(), run.args.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> inherited;
    for (char** e = environ; *e != nullptr; ++e)
        inherited.emplace_back(*e);
    std::vector<std::string> env = ChangedEnvironment(inherited, run.env);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    // dup2 clears O_CLOEXEC on descriptors 0 to 2, so only they survive execve. A failed chdir,
    // dup2 or execve ends the child with 127.
    const pid_t pid = ::fork();
    if (pid == 0) {
        if ((!run.cwd.empty() && ::chdir(run.cwd.c_str()) != 0) || ::dup2(in, 0) < 0 ||
            ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0)
            ::_exit(127);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    // The child holds its own copies, so the parent closes its copies here.
    for (int fd : {in, out, err}) {
        if (fd >= 0)
            ::close(fd);
    }
    // Closing the write end, after the file's bytes, is what lets the child read end of input.
    if (piped) {
        if (pid > 0) {
            std::this_thread::sleep_for(run.pause);
            const std::string bytes = ReadBytes(run.in);
            // A program that ended early must not end the test with SIGPIPE.
            ::signal(SIGPIPE, SIG_IGN);
            [[maybe_unused]] const ssize_t n = ::write(feed[1], bytes.data(), bytes.size());
        }
        ::close(feed[1]);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    if (run.limit.count() > 0) {
        // The pause has already passed, so only the rest is left: a limit of 5 s with a pause of 2
        // s polls for 3 s more.
        const auto deadline = std::chrono::steady_clock::now() + run.limit - run.pause;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Repeated because waitpid can return early, for instance when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tn3::testing
