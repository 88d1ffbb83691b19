// tn3-console end to end: runs piped through the built program in a
// directory of its own (its copy of the executable, settings and mind file),
// then the files it leaves there. A conversation, the commands and special
// lines, timers, the dialog commands with the files they write (chat log,
// mind file, saved dialog, exchange file), and what goes wrong: a failed
// final save shows in the exit status and on standard error, a mind file or
// settings file that is a named pipe is refused rather than waited on,
// SIGTERM during a long reply ends it and still saves what was learned, and
// characters the bot cannot keep are turned into text smileys or dropped
// with a word.
#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/commands.h"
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

class Console : public ConsoleRun {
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

// ---- A conversation, commands and special lines ----------------------------

TEST_F(Console, CorrectionIsLearnedAndSavedAtEndOfInput) {
    WriteMind(kMind);
    std::string out;
    ASSERT_EQ(Run("Привет\nКак дела?\n**Отлично\n", &out), 0);
    EXPECT_EQ(out, "Привет.\nЗдравствуй!\nКак дела?\nНе понял.\nОтлично.\n");
    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_NE(mind.find(Utf8ToCp("Как дела?\r\nОтлично.\r\n")), std::string::npos)
        << CpToUtf8(mind);
    EXPECT_NE(mind.find(Utf8ToCp("Привет.\r\nЗдравствуй!\r\n")), std::string::npos);
}

TEST_F(Console, CommandsAndSpecialLines) {
    WriteMind(kMind);
    WriteFileTruncating(Env::Default(), work / "old.txt", "x\r\n");
    WriteFileTruncating(Env::Default(), work / "old2.txt", "x\r\n");
    std::string out;
    const std::string input =
        "/why\n"
        "Привет\n"
        "/why\n"
        "//Привет\n"
        "/save диалог.txt\n"
        "/save old.txt\n"
        "нет\n"
        "/save old2.txt\n"
        " ДА \n"
        "/load nothing.txt\n"
        "/update nothing.bup\n"
        "/bogus\n"
        "/copy 9\n"
        "/quit\n"
        "Привет\n";  // never read: the session has ended
    std::string err;
    ASSERT_EQ(Run(input, &out, nullptr, &err), 0);
    EXPECT_NE(out.find("Ответа ещё не было."), std::string::npos) << out;
    EXPECT_NE(out.find("entires"), std::string::npos) << out;
    EXPECT_NE(out.find("/Привет.\n"), std::string::npos) << "// sends the line less one /";
    EXPECT_NE(out.find("Файл old.txt уже существует. Заменить?"), std::string::npos);
    // Refusals are failures: they go to standard error.
    EXPECT_NE(err.find("Файл не найден: nothing.txt"), std::string::npos);
    EXPECT_NE(err.find("Файл не найден: nothing.bup"), std::string::npos);
    EXPECT_NE(err.find("Неизвестная команда"), std::string::npos);
    EXPECT_NE(err.find("Нет реплики с номером 9"), std::string::npos);
    EXPECT_EQ(ReadAll(work / "old.txt"), "x\r\n") << "not replaced after No";
    EXPECT_EQ(ReadAll(work / "old2.txt"), ReadAll(work / std::filesystem::path(u8"диалог.txt")))
        << "replaced after Yes";
    EXPECT_EQ(CpToUtf8(ReadAll(work / std::filesystem::path(u8"диалог.txt"))),
              "Привет.\r\nЗдравствуй!\r\n/Привет.\r\nНе понял.\r\n");
    EXPECT_EQ(out.find("Привет.\nЗдравствуй!\n", out.rfind("Не понял.")), std::string::npos);
}

// Every console name of the command table reaches its command: none is taken
// for an unknown one, and /help names each with its usage.
TEST_F(Console, EveryConsoleNameOfTheTableIsACommand) {
    WriteMind(kMind);
    std::string input;
    for (const CommandRow& row : CommandTable()) {
        if (row.consoleName != nullptr && row.id != CommandId::kCancel)
            input += std::string("/") + row.consoleName + "\n";
    }
    input += "/nosuch\n/quit\nПривет\n";
    std::string out, err;
    ASSERT_EQ(RunLimited(input, &out, &err), 0) << err;
    EXPECT_EQ(Occurrences(err, "Неизвестная команда"), 1u) << err;
    EXPECT_NE(err.find("Неизвестная команда \"/nosuch\""), std::string::npos) << err;
    for (const CommandRow& row : CommandTable()) {
        if (row.consoleName != nullptr) {
            EXPECT_NE(out.find(std::string("\n") + row.consoleUsage + " "), std::string::npos)
                << row.consoleUsage;
        }
    }
    // /quit ended the session: the line after it is never answered.
    EXPECT_EQ(out.find("Здравствуй!"), std::string::npos) << out;
}

TEST_F(Console, TimersRunWhileWaitingForInput) {
    // The exchange timer (1 s) reads the exchange file while the program
    // waits for a line that comes only later.
    WriteMind(kMind);
    WriteIni({"[External]", "Read=1", "Method=1", "TimeOut=1", "ExtFile=ext.tmp"});
    WriteFileTruncating(Env::Default(), work / "ext.tmp", Utf8ToCp("Привет") + "\r\n");
    std::string out;
    ASSERT_EQ(Run("Пока\n", &out, "2.5"), 0);
    EXPECT_EQ(out.rfind("Привет.\nЗдравствуй!\n", 0), 0u) << out;
    EXPECT_NE(out.find("Пока."), std::string::npos) << out;
}

TEST_F(Console, MissingMindFileEndsCleanlyWithoutWriting) {
    WriteIni({"[Dialog]", "SaveToFile=1"});
    std::string out;
    std::string err;
    EXPECT_EQ(Run("Привет\n", &out, nullptr, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Файл базы данных не найден!\n");
    EXPECT_FALSE(fs::exists(dir / "mind.dat"));
    EXPECT_FALSE(fs::exists(dir / "dialogs.txt"));
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(Console, BadInputNeverCrashes) {
    WriteMind(kMind);
    std::string input;
    input += "\n";
    input += "   \n";
    input += std::string(100 * 1024, 'z') + "\n";
    input += std::string("\x01\x02\x1b]0;x\x07\0end", 12) + "\n";
    input += "\xff\xfe\xc3\n";         // not UTF-8
    input += "\xf0\x9f\x98\x80 ok\n";  // no Windows-1251 byte
    input += "**\n";
    input += "/copy\n/copy -1\n/copy 1x\n/eng\n/rus\n/load\n/save\n/import\n";
    input += "no line end at the end";
    std::string out;
    std::string err;  // the refused /copy lines
    EXPECT_EQ(Run(input, &out, nullptr, &err), 0);
    EXPECT_NE(out.find(":D ok."), std::string::npos) << "the emoji became its text smiley";
    EXPECT_NE(out.find("no line end at the end."), std::string::npos);
}

// ---- Dialog commands and their files ----------------------------------------

class DialogsConsole : public Console {
  protected:
    void SetUp() override {
        Console::SetUp();
        // Without opening lines and escapes an unknown line gets the fallback.
        WriteFileTruncating(Env::Default(), dir / "mind.dat",
                            FileText({"Привет.", "Здравствуй!", "Как дела?", "Хорошо."}));
    }
    void WriteIni(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "tn3.ini",
                            FileText({"[Search]", "Initials=0", "Escapes=0"}) + FileText(lines));
    }
    static bool Has(const std::string& text, const std::string& utf8) {
        return text.find(Utf8ToCp(utf8)) != std::string::npos;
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

    EXPECT_EQ(CpToUtf8(ReadAll(work / "d.txt")), "Ну.\r\nНе понял.\r\n");
    // One record per ended dialog: at /new, at /load, at close (after self-talk).
    EXPECT_EQ(CpToUtf8(ReadAll(dir / "dialogs.txt")),
              "Привет.\r\nЗдравствуй!\r\n <END>\r\n\r\n"
              "Ну.\r\nНе понял.\r\n <END>\r\n\r\n"
              "Ну.\r\nНе понял.\r\nНе понял.\r\n <END>\r\n\r\n");
    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_TRUE(Has(mind, " <INITIAL>\r\nПривет.\r\n")) << CpToUtf8(mind);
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
    EXPECT_EQ(CpToUtf8(ReadAll(work / "ext.tmp")), "Здравствуй!");

    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_TRUE(Has(mind, " <THOUGHT>\r\nХм.\r\n")) << CpToUtf8(mind);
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
    EXPECT_EQ(CpToUtf8(ReadAll(dir / "dialogs.txt")), "Привет.\r\nЗдравствуй!\r\n <END>\r\n\r\n");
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

// ---- When things go wrong ---------------------------------------------------

TEST_F(Console, FailedFinalSaveIsToldOnStandardErrorWithExitStatusOne) {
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
TEST_F(Console, NamedPipesAreRefusedNotWaitedOn) {
    GTEST_SKIP() << "a named pipe cannot stand in a folder on Windows (pipes live under "
                    "\\\\.\\pipe\\), so a mind or settings file is never one";
}

TEST_F(Console, SigtermDuringALongReplyEndsItAndSavesTheLearning) {
    GTEST_SKIP() << "Windows has no SIGTERM; its Ctrl+C and close events reach only programs "
                    "sharing a console, which a test run behind pipes has not";
}
#else
TEST_F(Console, NamedPipesAreRefusedNotWaitedOn) {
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

TEST_F(Console, SigtermDuringALongReplyEndsItAndSavesTheLearning) {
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
    EXPECT_NE(CpToUtf8(ReadAll(dir / "mind.dat")).find("Кот ест рыбу.\r\nМур.\r\n"),
              std::string::npos);
}

#endif

TEST_F(Console, CharactersWithoutAByteBecomeSmileysOrAreDroppedWithOneNote) {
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
