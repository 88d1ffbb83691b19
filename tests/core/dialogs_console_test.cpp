// tn3-console end to end for the dialog commands: a run piped through the
// built program in a directory of its own, then the files it leaves there
// (chat log, mind file, saved dialog, exchange file).
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console_run.h"
#include "session_fixture.h"

namespace tn3::testing {
namespace {

namespace fs = std::filesystem;

class DialogsConsole : public ConsoleRun {
  protected:
    void SetUp() override {
        ConsoleRun::SetUp();
        // Without opening lines and escapes an unknown line gets the fallback.
        WriteFileTruncating(Env::Default(), dir / "mind.dat",
                            FileText({"Привет.", "Здравствуй!", "Как дела?", "Хорошо."}));
    }
    void WriteIni(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "tn3.ini",
                            FileText({"[Search]", "Initials=0", "Escapes=0"}) + FileText(lines));
    }
    static bool Has(const std::string& text, const std::string& utf8) {
        return text.find(W(utf8)) != std::string::npos;
    }
};

TEST_F(DialogsConsole, DialogsReachTheChatLogTheMindFileAndADialogFile) {
    WriteIni({"[Dialog]", "SaveToFile=1", "SelfTalk=1"});
    std::string out;
    ASSERT_EQ(Run("Привет\n"
                  "/new\n"
                  "Как дела?\n"
                  "/add\n"
                  "/undo\n"
                  "Ну\n"
                  "/save d.txt\n"
                  "/load d.txt\n"
                  "/self\n"
                  "/quit\n",
                  &out),
              0);
    EXPECT_NE(out.find("Текущий диалог добавлен в память."), std::string::npos) << out;

    EXPECT_EQ(U(ReadAll(work / "d.txt")), "Ну.\r\nНе понял.\r\n");
    // One record per ended dialog: at /new, at /load, at close (after self-talk).
    EXPECT_EQ(U(ReadAll(dir / "dialogs.txt")),
              "Привет.\r\nЗдравствуй!\r\n <END>\r\n\r\n"
              "Ну.\r\nНе понял.\r\n <END>\r\n\r\n"
              "Ну.\r\nНе понял.\r\nНе понял.\r\n <END>\r\n\r\n");
    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nПривет.\r\n")) << U(mind);
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nКак дела?\r\n")) << "added by /add, kept after /undo";
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nНу.\r\n"));
    // Self-talk made the bot line a cue answered by the bot's own answer.
    EXPECT_TRUE(Has(mind, "Не понял.\r\nНе понял.\r\n"));
    EXPECT_TRUE(Has(mind, "Как дела?\r\nХорошо.\r\n"));
}

TEST_F(DialogsConsole, UpdatesImportsRetypingAndTheExchangeFile) {
    WriteIni({"[External]", "Read=1", "Method=0", "Write=1", "ExtFile=ext.tmp"});
    WriteFileTruncating(Env::Default(), dir / "u.bup",
                        FileText({" <THOUGHT>", "Хм.", "Ой.", "Ай."}));
    WriteFileTruncating(Env::Default(), dir / "c.txt",
                        FileText({"Добрый день!", "Ты кто?", "1", "Я программа.", "-----", "x"}));
    WriteFileTruncating(Env::Default(), work / "ext.tmp", FileText({"Привет", "Пока"}));
    std::string out;
    ASSERT_EQ(Run("/update ../u.bup\n"
                  "/import ../c.txt\n"
                  "/eng ghbdtn\n"
                  "/read\n"
                  "/quit\n",
                  &out),
              0);
    EXPECT_NE(out.find("Обновление добавлено в память!"), std::string::npos) << out;
    EXPECT_NE(out.find("Диалоги Colloquixа добавлены в память!"), std::string::npos) << out;
    EXPECT_NE(out.find("привет\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Привет.\nЗдравствуй!\n"), std::string::npos) << out;
    EXPECT_EQ(U(ReadAll(work / "ext.tmp")), "Здравствуй!");

    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_TRUE(Has(mind, " <THOUGHT>\r\nХм.\r\n")) << U(mind);
    EXPECT_TRUE(Has(mind, "Ой.\r\nАй.\r\n"));
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nДобрый день!\r\n"));
    EXPECT_TRUE(Has(mind, "Ты кто?\r\nЯ программа.\r\n"));
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nx\r\n"));
}

TEST_F(DialogsConsole, FileCommandsRefuseFoldersAndPipes) {
    WriteIni({"[Dialog]", "SaveToFile=1"});
    fs::create_directory(work / "folder");
#ifdef _WIN32
    // Windows keeps pipes apart from folders; its devices have names in every
    // folder, and reading one of those may never end either.
    const std::string pipe = "NUL";
#else
    const std::string pipe = "pipe";
    ASSERT_EQ(mkfifo((work / pipe).c_str(), 0600), 0);
    // A program that opened the pipe would wait for a writer for ever; one
    // that comes and goes lets such a read end, so the test fails, not hangs.
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done) {
            const int fd = ::open((work / pipe).c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
#endif
    std::string out;
    std::string err;
    const int status =
        Run("Привет\n"
            "/load folder\n"
            "/load " +
                pipe + "\n" + "/update " + pipe + "\n" + "/import " + pipe + "\n" +
                "/save folder\n"
                "/quit\n",
            &out, nullptr, &err);
#ifndef _WIN32
    done = true;
    writer.join();
#endif
    ASSERT_EQ(status, 0);
    std::size_t notes = 0;
    for (std::size_t at = err.find("Это не файл: "); at != std::string::npos;
         at = err.find("Это не файл: ", at + 1))
        ++notes;
    EXPECT_EQ(notes, 5u) << err;
    EXPECT_EQ(out.find("Заменить?"), std::string::npos) << "no question for a folder";
    // Nothing else happened: the dialog was logged once, at close.
    EXPECT_EQ(U(ReadAll(dir / "dialogs.txt")), "Привет.\r\nЗдравствуй!\r\n <END>\r\n\r\n");
}

TEST_F(DialogsConsole, OnATerminalNotesShowControlCharactersAsQuestionMarks) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a pseudo-terminal (forkpty); a Windows console cannot be driven from "
                    "a test under Wine";
#else
    // An answer of the knowledge base that holds a terminal command.
    WriteFileTruncating(Env::Default(), dir / "mind.dat",
                        FileText({"Привет.", "Здравствуй \x1b]0;чужой\x07!"}));
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (::chdir(work.c_str()) == 0)
            ::execl("../tn3-console", "tn3-console", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const std::string input = "Привет\n/why\n/quit\n";  // UTF-8, as typed
    ASSERT_EQ(::write(master, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    std::string out;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 20000) <= 0)
            break;
        char buf[4096];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;  // the program has ended
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    const std::string command = "\x1b]0;чужой";
    // Both the transcript line and the answer quoted by /why.
    EXPECT_NE(out.find("Здравствуй ?]0;чужой?!"), std::string::npos) << out;
    EXPECT_NE(out.find("entires"), std::string::npos) << out;
    EXPECT_EQ(out.find(command), std::string::npos) << out;
#endif
}

}  // namespace
}  // namespace tn3::testing
