// Start-up, reload and the close sequence of ChatSession: settings read at
// start, the missing mind file, saving at close, and the two guards that keep
// the user's mind file safe (a failed save is told and leaves the old file; a
// knowledge base emptied by a failed load is never saved).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "mind/mind_file.h"
#include "session_fixture.h"

namespace tn3::testing {
namespace {

const std::vector<std::string> kMind = {"Привет.", "Здравствуй!", " <ESCAPE>", "Ну и ну."};

std::vector<std::string> DirEntries(const std::filesystem::path& d) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(d)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A session over the test's directory with a fake Shell and a faulty Env of
// its own, so each round of a loop of faults starts afresh.
struct OwnSession {
    explicit OwnSession(const std::filesystem::path& dir) : s(sh, dir, fe) {}
    FakeShell sh;
    FaultEnv fe;
    ChatSession s;
};

class SessionLifecycle : public SessionFixture {
  protected:
    // Writes the mind file and returns its bytes: what a failed save or a
    // failed reload must leave on disk.
    std::string WriteKnownMind() {
        WriteMind(kMind);
        return ReadAll(MindPath());
    }
};

TEST_F(SessionLifecycle, StartWithoutSettingsUsesDefaults) {
    WriteMind(kMind);
    ASSERT_TRUE(Start());
    EXPECT_EQ(session->mindPath(), MindPath());
    EXPECT_TRUE(session->mindLoaded());
    EXPECT_EQ(shell.timers, (std::map<int, int>{{1, 5000}, {2, 5000}}));
    EXPECT_EQ(session->wordsMin(), 2);
    EXPECT_EQ(session->userColor(), 0u);
    EXPECT_EQ(session->botColor(), 0xFF0000u);
    EXPECT_TRUE(shell.boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "tn3.ini")) << "start writes no settings";
}

TEST_F(SessionLifecycle, StartReadsAndCorrectsItsSettings) {
    const auto mind = dir / std::filesystem::path(u8"база") / std::filesystem::path(u8"мой.dat");
    std::filesystem::create_directory(mind.parent_path());
    WriteFileTruncating(Env::Default(), mind, FileText(kMind));
    WriteIni({"[Memory]", "TimerSpan=1000", "WordsMin=0", "ThoughtsFreq=-3", "[External]",
              "TimeOut=3", "[Colors]", "User=255", "Bot=65280", "[Basic]",
              "MindFile=" + PathToUtf8(mind)});
    ASSERT_TRUE(Start());
    EXPECT_EQ(session->mindPath(), mind);
    EXPECT_EQ(session->mind().answers().size(), 1u);
    EXPECT_EQ(shell.timers, (std::map<int, int>{{1, 5000}, {2, 3000}}));
    EXPECT_EQ(session->wordsMin(), 2);
    EXPECT_EQ(session->userColor(), 255u);
    EXPECT_EQ(session->botColor(), 65280u);

    WriteIni({"[Memory]", "TimerSpan=8000", "WordsMin=3"});
    FakeShell other;
    ChatSession again(other, dir.path(), env);
    WriteMind(kMind);
    ASSERT_TRUE(again.Start());
    EXPECT_EQ(other.timers[1], 8000);
    EXPECT_EQ(again.wordsMin(), 3);
}

TEST_F(SessionLifecycle, MissingMindFileEndsTheStartWithoutWriting) {
    for (const std::vector<std::string>& ini :
         {std::vector<std::string>{}, std::vector<std::string>{"[Basic]", "MindFile="}}) {
        FakeShell sh;
        if (ini.empty()) {
            std::filesystem::remove(dir / "tn3.ini");
        } else {
            WriteIni(ini);
        }
        const auto before = DirEntries(dir.path());
        env.opened_for_write.clear();
        ChatSession s(sh, dir.path(), env);
        EXPECT_FALSE(s.Start());
        ASSERT_EQ(sh.boxes.size(), 1u);
        EXPECT_EQ(CpToUtf8(sh.boxes[0].text), "Файл базы данных не найден!");
        EXPECT_EQ(sh.boxes[0].icon, BoxIcon::Exclamation);
        EXPECT_TRUE(sh.ended);
        EXPECT_TRUE(s.closed());
        EXPECT_FALSE(s.mindLoaded());
        EXPECT_TRUE(sh.timer_starts.empty());
        EXPECT_TRUE(env.opened_for_write.empty());
        EXPECT_EQ(DirEntries(dir.path()), before);
    }
}

TEST_F(SessionLifecycle, CloseSavesTheMindAndStopsTimers) {
    WriteMind(kMind);
    ASSERT_TRUE(Start());
    std::filesystem::remove(MindPath());
    session->OnCancel();
    EXPECT_TRUE(shell.ended);
    EXPECT_TRUE(session->closed());
    EXPECT_TRUE(shell.timers.empty());
    Mind reread;
    ASSERT_TRUE(LoadMind(reread, MindPath(), true));
    EXPECT_EQ(Utf8(reread.cues()), std::vector<std::string>{"Привет."});
    EXPECT_EQ(Utf8(reread.escapes()), std::vector<std::string>{"Ну и ну."});
    EXPECT_TRUE(shell.boxes.empty());

    // A second close does nothing more.
    std::filesystem::remove(MindPath());
    session->OnCancel();
    EXPECT_FALSE(std::filesystem::exists(MindPath()));
}

TEST_F(SessionLifecycle, FailedSaveIsToldAndOldFileKept) {
    struct Fault {
        const char* name;
        void (*apply)(FaultEnv&);
    };
    const Fault faults[] = {
        {"open", [](FaultEnv& e) { e.fail_open_write = true; }},
        {"rename", [](FaultEnv& e) { e.fail_rename = true; }},
        {"disk full", [](FaultEnv& e) { e.write_budget = 5; }},
        {"close", [](FaultEnv& e) { e.fail_close = true; }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        const std::string original = WriteKnownMind();
        OwnSession own(dir.path());
        auto& [sh, fe, s] = own;
        ASSERT_TRUE(s.Start());
        f.apply(fe);
        s.OnCancel();
        ASSERT_EQ(sh.boxes.size(), 1u);
        EXPECT_EQ(sh.boxes[0].text, Utf8ToCp("Не удалось сохранить базу данных в файл ") +
                                        PathToCp1251(MindPath()) + "!");
        EXPECT_EQ(sh.boxes[0].icon, BoxIcon::Exclamation);
        EXPECT_TRUE(sh.ended);
        EXPECT_EQ(ReadAll(MindPath()), original);
        EXPECT_EQ(DirEntries(dir.path()), std::vector<std::string>{"mind.dat"});
    }
}

TEST_F(SessionLifecycle, ReloadReadsTheFileAfreshAndKeepsTheDialog) {
    WriteMind(kMind);
    ASSERT_TRUE(Start());
    Say("Привет");
    WriteMind({"Пока.", "До встречи!"});
    session->OnReloadMind();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Файл базы данных перезагружен."});
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Здравствуй!"}));
    EXPECT_EQ(Utf8(session->dialog().m_replyHistory), std::vector<std::string>{"Здравствуй!"});
    Say("Пока");
    EXPECT_EQ(Lines().back(), "До встречи!");
    EXPECT_FALSE(session->closed());
}

TEST_F(SessionLifecycle, FailedReloadClosesWithoutSaving) {
    // Unreadable and deleted mind files; with AddToMem=0 no question is asked
    // either, since the emptied knowledge base is not going to be saved.
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted ? "deleted" : "unreadable");
        WriteIni({"[Dialog]", "AddToMem=0"});
        const std::string original = WriteKnownMind();
        OwnSession own(dir.path());
        auto& [sh, fe, s] = own;
        ASSERT_TRUE(s.Start());
        sh.input = Utf8ToCp("Привет");
        s.OnGetReply();
        if (deleted) {
            std::filesystem::remove(MindPath());
        } else {
            fe.fail_read = true;
        }
        s.OnReloadMind();
        ASSERT_EQ(sh.boxes.size(), 1u);
        EXPECT_EQ(CpToUtf8(sh.boxes[0].text), "Файл базы данных не найден!");
        EXPECT_TRUE(sh.ended);
        EXPECT_TRUE(s.closed());
        EXPECT_TRUE(sh.questions.empty());
        EXPECT_TRUE(sh.timers.empty());
        EXPECT_TRUE(fe.opened_for_write.empty());
        if (deleted) {
            EXPECT_FALSE(std::filesystem::exists(MindPath()));
        } else {
            EXPECT_EQ(ReadAll(MindPath()), original);
        }
    }
}

TEST_F(SessionLifecycle, FailedSaveOfNewDialogKeepsMainWordAnswersRight) {
    // A save reorders the pairs before it writes. When the write fails and the
    // program goes on, the sentence index must follow the new order, or main
    // words would answer with the answer of another pair.
    WriteIni({"[Search]", "Entires=0", "Escapes=0", "Initials=0"});
    WriteMind({"Как твои дела?", "Хорошо.", "Где ты живёшь?", "В компьютере.", "Что ты любишь?",
               "Книги."});
    ASSERT_TRUE(Start());
    env.fail_rename = true;
    session->OnNewDialog();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_FALSE(session->closed());
    const std::vector<std::pair<std::string, std::string>> turns = {
        {"А как дела у тебя?", "Хорошо."},
        {"Где же ты живёшь?", "В компьютере."},
        {"Что ты любишь читать?", "Книги."},
    };
    for (const auto& [line, reply] : turns) {
        Say(line);
        EXPECT_EQ(Lines().back(), reply) << line;
    }
}

}  // namespace
}  // namespace tn3::testing
