// tn3-console end to end where things go wrong: a failed final save shows in
// the exit status and on standard error, a mind file or settings file that is
// a named pipe is refused rather than waited on, SIGTERM during a long reply
// ends it and still saves what was learned, and characters the bot cannot
// keep are turned into text smileys or dropped with a word.
#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console_run.h"
#include "session_fixture.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace tn3::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::vector<std::string> kMind = {"Привет.", "Здравствуй!"};

std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class ConsoleSafety : public ConsoleRun {
  protected:
    void WriteIni(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "tn3.ini", FileText(lines));
    }
    void WriteMind(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "mind.dat", FileText(lines));
    }
    // Runs the program with a time limit (a wait on a pipe must fail the
    // test, not hang it); the exit status, or -1 when it had to be killed.
    int RunLimited(const std::string& input, std::string* out, std::string* err) {
        WriteBytes(dir / "in.txt", input);
        ProgramRun run = StandardRun();
        run.limit = std::chrono::seconds(20);
        const int status = RunProgram(run);
        *out = ReadBytes(dir / "out.txt");
        *err = ReadBytes(dir / "err.txt");
        return status;
    }
};

TEST_F(ConsoleSafety, FailedFinalSaveIsToldOnStandardErrorWithExitStatusOne) {
    WriteMind(kMind);
    // Read-only (no write bits; on Windows the read-only attribute): not
    // replaced, even by root.
    fs::permissions(dir / "mind.dat",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string out, err;
    EXPECT_EQ(RunLimited("Привет\n", &out, &err), 1);
    EXPECT_EQ(out, "Привет.\nЗдравствуй!\n");
    EXPECT_EQ(err,
              "Не удалось сохранить базу данных в файл " + PathToUtf8(dir / "mind.dat") + "!\n");
}

#ifdef _WIN32
TEST_F(ConsoleSafety, NamedPipesAreRefusedNotWaitedOn) {
    GTEST_SKIP() << "a named pipe cannot stand in a folder on Windows (pipes live under "
                    "\\\\.\\pipe\\), so a mind or settings file is never one";
}

TEST_F(ConsoleSafety, SigtermDuringALongReplyEndsItAndSavesTheLearning) {
    GTEST_SKIP() << "Windows has no SIGTERM; its Ctrl+C and close events reach only programs "
                    "sharing a console, which a test run behind pipes has not";
}
#else
TEST_F(ConsoleSafety, NamedPipesAreRefusedNotWaitedOn) {
    struct Case {
        const char* what;
        const char* pipe;  // the file that is a named pipe
        int status;
        const char* out;
        const char* err;
    };
    const Case cases[] = {
        {"mind file", "mind.dat", 1, "", "Файл базы данных не найден!\n"},
        {"settings file", "tn3.ini", 0, "Привет.\nЗдравствуй!\n", ""},
    };
    for (const auto& c : cases) {
        fs::remove(dir / "mind.dat");
        fs::remove(dir / "tn3.ini");
        if (std::string(c.pipe) != "mind.dat")
            WriteMind(kMind);
        ASSERT_EQ(::mkfifo((dir / c.pipe).c_str(), 0600), 0);
        std::string out, err;
        EXPECT_EQ(RunLimited("Привет\n", &out, &err), c.status) << c.what;
        EXPECT_EQ(out, c.out) << c.what;
        EXPECT_EQ(err, c.err) << c.what;
        struct stat st {};
        ::stat((dir / c.pipe).c_str(), &st);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << c.what << ": left as it was";
    }
}

TEST_F(ConsoleSafety, SigtermDuringALongReplyEndsItAndSavesTheLearning) {
    // A large knowledge base and a long line; standard input stays open, so
    // only the signal can end the session. Whether it lands while the long
    // line is being answered or just after, the normal close must run.
    // (That a stop ends the search itself is tested on the session.)
    std::vector<std::string> mind = kMind;
    for (int i = 0; i < 20000; ++i) {
        mind.push_back(" (слово" + std::to_string(i) + " другое)");
        mind.push_back("Ответ.");
    }
    WriteMind(mind);
    std::string input = "Кот ест рыбу.\n**Мур\n";
    for (int i = 0; i < 5000; ++i)
        input += "Длинная строка номер " + std::to_string(i) + ". ";
    input += "\n";

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string prog = (dir / "tn3-console").string();
    std::vector<char*> argv = {const_cast<char*>(prog.c_str()), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // The program reads as it goes, so the whole input goes through the pipe.
    for (std::size_t at = 0; at < input.size();) {
        const ssize_t n = ::write(fds[1], input.data() + at, input.size() - at);
        if (n <= 0)
            break;
        at += static_cast<std::size_t>(n);
    }

    // The taught answer is out: the long line is being answered now or was.
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (ReadBytes(dir / "out.txt").find("Мур.") == std::string::npos && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ::kill(pid, SIGTERM);
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, 0);
    ::close(fds[1]);
    ASSERT_EQ(done, pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "closed normally, not killed";
    EXPECT_NE(U(ReadAll(dir / "mind.dat")).find("Кот ест рыбу.\r\nМур.\r\n"), std::string::npos);
}

#endif

TEST_F(ConsoleSafety, CharactersWithoutAByteBecomeSmileysOrAreDroppedWithOneNote) {
    WriteMind(kMind);
    std::string out, err;
    ASSERT_EQ(RunLimited("Привет 🙂\nКот 🐈\nПёс 🐕\n", &out, &err), 0);
    EXPECT_NE(out.find("Привет :)."), std::string::npos) << out;
    EXPECT_NE(out.find("Кот ."), std::string::npos) << out;
    EXPECT_EQ(out.find('?'), std::string::npos) << out;
    EXPECT_EQ(Occurrences(out, "знаки, которых нет в кодировке Windows-1251, пропущены"), 1u)
        << out;
    EXPECT_EQ(err, "");
}

}  // namespace
}  // namespace tn3::testing
