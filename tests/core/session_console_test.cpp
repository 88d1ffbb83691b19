// tn3-console end to end: a conversation piped through the built program in a
// directory of its own (its copy of the executable, settings and mind file),
// then the files it leaves there.
#include <string>
#include <vector>

#include "console_run.h"
#include "session_fixture.h"

namespace tn3::testing {
namespace {

namespace fs = std::filesystem;

// Helpers that write the settings file and the mind file into the program's directory, replacing
// any earlier content.
class SessionConsole : public ConsoleRun {
  protected:
    void WriteIni(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "tn3.ini", FileText(lines));
    }
    void WriteMind(const std::vector<std::string>& lines) {
        WriteFileTruncating(Env::Default(), dir / "mind.dat", FileText(lines));
    }
};

const std::vector<std::string> kMind = {"Привет.", "Здравствуй!"};

TEST_F(SessionConsole, CorrectionIsLearnedAndSavedAtEndOfInput) {
    WriteMind(kMind);
    std::string out;
    // Each input line is echoed with end punctuation, followed by the reply. The unknown question
    // gets "Не понял.", and "**Отлично" teaches the answer, which the final save stores as a CRLF
    // pair.
    ASSERT_EQ(Run("Привет\nКак дела?\n**Отлично\n", &out), 0);
    EXPECT_EQ(out, "Привет.\nЗдравствуй!\nКак дела?\nНе понял.\nОтлично.\n");
    const std::string mind = ReadAll(dir / "mind.dat");
    EXPECT_NE(mind.find(W("Как дела?\r\nОтлично.\r\n")), std::string::npos) << U(mind);
    EXPECT_NE(mind.find(W("Привет.\r\nЗдравствуй!\r\n")), std::string::npos);
}

TEST_F(SessionConsole, CommandsAndSpecialLines) {
    WriteMind(kMind);
    WriteFileTruncating(Env::Default(), work / "old.txt", "x\r\n");
    WriteFileTruncating(Env::Default(), work / "old2.txt", "x\r\n");
    std::string out;
    // "нет" refuses replacing old.txt, while " ДА ", with spaces around it, accepts replacing
    // old2.txt. /bogus and /copy 9 are refused, and the last line follows /quit.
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
    // The accepted overwrite must give old2.txt exactly the same bytes as the first saved dialog.
    EXPECT_EQ(ReadAll(work / "old2.txt"), ReadAll(work / std::filesystem::path(u8"диалог.txt")))
        << "replaced after Yes";
    EXPECT_EQ(U(ReadAll(work / std::filesystem::path(u8"диалог.txt"))),
              "Привет.\r\nЗдравствуй!\r\n/Привет.\r\nНе понял.\r\n");
    // No greeting appears after the last "Не понял.", so the Привет after /quit got no reply.
    EXPECT_EQ(out.find("Привет.\nЗдравствуй!\n", out.rfind("Не понял.")), std::string::npos);
}

TEST_F(SessionConsole, TimersRunWhileWaitingForInput) {
    // The exchange timer (1 s) reads the exchange file while the program
    // waits for a line that comes only later.
    WriteMind(kMind);
    WriteIni({"[External]", "Read=1", "Method=1", "TimeOut=1", "ExtFile=ext.tmp"});
    WriteFileTruncating(Env::Default(), work / "ext.tmp", W("Привет") + "\r\n");
    std::string out;
    ASSERT_EQ(Run("Пока\n", &out, "2.5"), 0);
    // The output must begin with the greeting from the exchange file and its reply, so the timer
    // fired before the line Пока was answered.
    EXPECT_EQ(out.rfind("Привет.\nЗдравствуй!\n", 0), 0u) << out;
    EXPECT_NE(out.find("Пока."), std::string::npos) << out;
}

TEST_F(SessionConsole, MissingMindFileEndsCleanlyWithoutWriting) {
    WriteIni({"[Dialog]", "SaveToFile=1"});
    std::string out;
    std::string err;
    EXPECT_EQ(Run("Привет\n", &out, nullptr, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "Файл базы данных не найден!\n");
    // A session that cannot load its mind writes nothing: no mind file, no dialog log, and the
    // work folder stays empty.
    EXPECT_FALSE(fs::exists(dir / "mind.dat"));
    EXPECT_FALSE(fs::exists(dir / "dialogs.txt"));
    EXPECT_TRUE(fs::is_empty(work));
}

TEST_F(SessionConsole, BadInputNeverCrashes) {
    WriteMind(kMind);
    std::string input;
    input += "\n";
    input += "   \n";
    input += std::string(100 * 1024, 'z') + "\n";
    // Control characters, a terminal escape sequence and an embedded NUL. The length 12 keeps the
    // NUL and "end".
    input += std::string("\x01\x02\x1b]0;x\x07\0end", 12) + "\n";
    input += "\xff\xfe\xc3\n";         // not UTF-8
    input += "\xf0\x9f\x98\x80 ok\n";  // no Windows-1251 byte
    input += "**\n";
    input += "/copy\n/copy -1\n/copy 1x\n/eng\n/rus\n/load\n/save\n/import\n";
    // The last line has no line end, yet it is still answered.
    input += "no line end at the end";
    std::string out;
    std::string err;  // the refused /copy lines
    EXPECT_EQ(Run(input, &out, nullptr, &err), 0);
    EXPECT_NE(out.find(":D ok."), std::string::npos) << "the emoji became its text smiley";
    EXPECT_NE(out.find("no line end at the end."), std::string::npos);
}

}  // namespace
}  // namespace tn3::testing
