// The terminal front-end on POSIX systems: poll on standard input, signals for
// the interrupt keys, xdg-open started with posix_spawn.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "console/terminal.h"

extern char** environ;

namespace tn3::console {

namespace {

volatile sig_atomic_t g_interrupted = 0;
// Set with the interruption: a lock-free atomic store is safe in a handler.
std::atomic<bool>* g_stop = nullptr;
static_assert(std::atomic<bool>::is_always_lock_free);

void OnInterrupt(int) {
    g_interrupted = 1;
    if (g_stop)
        g_stop->store(true, std::memory_order_relaxed);
}

bool DisplayAvailable() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

struct StandardInput::State {};

StandardInput::StandardInput() = default;
StandardInput::~StandardInput() = default;

bool StandardInput::IsTerminal() const {
    return ::isatty(STDIN_FILENO) == 1;
}

StandardInput::Wait StandardInput::Read(int timeout_ms, std::string* buffer) {
    for (;;) {
        if (g_interrupted)
            return Wait::kEnd;
        pollfd p{STDIN_FILENO, POLLIN, 0};
        const int r = ::poll(&p, 1, timeout_ms);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return Wait::kEnd;
        }
        if (r == 0)
            return Wait::kTimeout;
        char chunk[65536];
        const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return Wait::kEnd;
        buffer->append(chunk, static_cast<std::size_t>(n));
        return Wait::kData;
    }
}

void EndInputOnInterrupt(std::atomic<bool>* stop) {
    g_stop = stop;
    struct sigaction sa {};
    sa.sa_handler = OnInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no restart: a waiting poll returns at once
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);
}

bool Interrupted() {
    return g_interrupted != 0;
}

bool PrepareStandardOutput() {
    ::signal(SIGPIPE, SIG_IGN);  // a reader that went away ends nothing but its output
    ::signal(SIGCHLD, SIG_IGN);  // programs opened for command thoughts are reaped at once
    return ::isatty(STDOUT_FILENO) == 1;
}

void OpenWithDesktop(const std::string& utf8_target) {
    if (!DisplayAvailable())
        return;
    // The target is one argument of xdg-open; no shell sees it.
    std::string arg = utf8_target;
    if (arg.empty())
        return;
    // A relative file name that begins with "-" would read as an option.
    if (arg.front() == '-')
        arg.insert(0, "./");
    char prog[] = "xdg-open";
    std::vector<char*> argv = {prog, arg.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    posix_spawnp(&pid, prog, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
}

}  // namespace tn3::console
