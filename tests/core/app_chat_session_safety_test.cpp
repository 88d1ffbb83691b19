// What the session does so that nothing the user taught is lost: files too
// large for memory or not files at all are refused with a word, a command
// that fails leaves the session and its learning alone, two sessions on one
// mind file keep each other's learning, an unanswerable close question keeps
// the dialog, the chat log takes whole records, saves leave no temporary files,
// and a reply being searched for can be stopped.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "file_bytes.h"
#include "session_fixture.h"
#include "test_os.h"

namespace tn3::testing {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kMind = {"Привет.", "Здравствуй!", " <ESCAPE>", "Ну и ну."};

bool Contains(const std::string& haystack, const std::string& needle) {
    return haystack.find(needle) != std::string::npos;
}

// A session over the directory with a fake Shell and a faulty Env of its own.
struct OwnSession {
    explicit OwnSession(const fs::path& dir) : s(sh, dir, fe) {}
    FakeShell sh;
    FaultEnv fe;
    ChatSession s;
    void Say(const std::string& utf8) {
        sh.input = Utf8ToCp(utf8);
        s.OnGetReply();
    }
};

// A command of the session run on a file that the file choice returns.
struct FileCommand {
    const char* what;
    void (*run)(ChatSession&, FakeShell&, const fs::path&);
};

void ChooseAndUpdate(ChatSession& s, FakeShell& sh, const fs::path& p) {
    sh.file_answers = {p};
    s.OnAddUpdate();
}
void ChooseAndImport(ChatSession& s, FakeShell& sh, const fs::path& p) {
    sh.file_answers = {p};
    s.OnImportDialogs();
}
void ChooseAndLoadDialog(ChatSession& s, FakeShell& sh, const fs::path& p) {
    sh.file_answers = {p};
    s.OnLoadDialog();
}

class SessionSafety : public SessionFixture {
  protected:
    // Says a line and corrects the answer: the pair is taught.
    void Teach(const std::string& cue, const std::string& answer) {
        Say(cue);
        Say("**" + answer);
    }
    std::string SavedMind() const { return CpToUtf8(ReadAll(MindPath())); }
};

TEST_F(SessionSafety, FilesTooLargeForMemoryAreRefusedAndTheSessionGoesOn) {
    // Every reader of a whole file, one at a time, given a file over the
    // read limit; the pair taught before is saved at close all the same.
    const FileCommand cases[] = {
        {"update", ChooseAndUpdate},
        {"import", ChooseAndImport},
        {"load dialog", ChooseAndLoadDialog},
    };
    for (const auto& c : cases) {
        WriteMind(kMind);
        ASSERT_TRUE(Start()) << c.what;
        const fs::path big = dir / "big.txt";
        testing::WriteBytes(big, std::string(4096, 'x') + "\r\n");
        Teach("Кот ест рыбу.", "Мур");
        env.read_limit = 1024;
        shell.boxes.clear();
        c.run(*session, shell, big);
        ASSERT_EQ(BoxTexts().size(), 1u) << c.what;
        EXPECT_EQ(BoxTexts()[0],
                  "Файл " + big.string() + " слишком велик: для него не хватит памяти!")
            << c.what;
        EXPECT_FALSE(session->closed()) << c.what;
        env.read_limit = -1;
        session->OnCancel();
        EXPECT_TRUE(Contains(SavedMind(), "Кот ест рыбу.\r\nМур.\r\n")) << c.what;
    }
}

TEST_F(SessionSafety, MindFileTooLargeOrNotAFileEndsTheStartWithoutTouchingIt) {
    WriteMind(kMind);
    const std::string before = ReadAll(MindPath());
    env.read_limit = 10;
    EXPECT_FALSE(Start());
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Файл " + MindPath().string() +
                                                   " слишком велик: для него не хватит памяти!"});
    EXPECT_EQ(ReadAll(MindPath()), before);

    // A device named as the mind file is never read (it would not end).
    env.read_limit = -1;
    WriteIni({"[Basic]", "MindFile=/dev/zero"});
    FakeShell sh;
    ChatSession s(sh, dir.path(), env);
    EXPECT_FALSE(s.Start());
    ASSERT_EQ(sh.boxes.size(), 1u);
    EXPECT_EQ(CpToUtf8(sh.boxes[0].text), "Файл базы данных не найден!");
}

TEST_F(SessionSafety, ACommandThatRunsOutOfMemoryIsToldAndLearningStays) {
    WriteMind(kMind);
    ASSERT_TRUE(Start());
    Teach("Кот ест рыбу.", "Мур");
    testing::WriteBytes(dir / "u.bup", "a\r\nb\r\n");
    const FileCommand cases[] = {
        {"update", ChooseAndUpdate},
        {"reload", [](ChatSession& s, FakeShell&, const fs::path&) { s.OnReloadMind(); }},
    };
    for (const auto& c : cases) {
        shell.boxes.clear();
        env.throw_on_read = true;
        c.run(*session, shell, dir / "u.bup");
        ASSERT_FALSE(BoxTexts().empty()) << c.what;
        EXPECT_EQ(BoxTexts().back(),
                  "Не хватило памяти, команда не выполнена! Всё выученное осталось в памяти.")
            << c.what;
        EXPECT_FALSE(session->closed()) << c.what;
        if (c.run == cases[0].run) {
            // The session goes on: the next line is answered.
            Say("Привет.");
            EXPECT_EQ(Lines().back(), "Здравствуй!");
        }
    }
}

TEST_F(SessionSafety, TwoSessionsOnOneMindFileKeepEachOthersLearning) {
    // Both orders of closing, and one session saving twice (new dialog) while
    // the other learns.
    enum Step { kATeach, kBTeach, kANew, kAClose, kBClose };
    const std::vector<std::vector<Step>> orders = {
        {kATeach, kBTeach, kAClose, kBClose},
        {kATeach, kBTeach, kBClose, kAClose},
        {kATeach, kANew, kBTeach, kBClose, kAClose},
        {kBTeach, kATeach, kANew, kAClose, kBClose},
    };
    for (const auto& order : orders) {
        WriteMind(kMind);
        OwnSession a(dir.path());
        OwnSession b(dir.path());
        ASSERT_TRUE(a.s.Start());
        ASSERT_TRUE(b.s.Start());
        for (Step step : order) {
            switch (step) {
                case kATeach:
                    a.Say("Кот ест рыбу.");
                    a.Say("**Мур");
                    break;
                case kBTeach:
                    b.Say("Пёс грызёт кость.");
                    b.Say("**Гав");
                    break;
                case kANew:
                    a.s.OnNewDialog();
                    break;
                case kAClose:
                    a.s.OnCancel();
                    break;
                case kBClose:
                    b.s.OnCancel();
                    break;
            }
        }
        const std::string saved = SavedMind();
        EXPECT_TRUE(Contains(saved, "Кот ест рыбу.\r\nМур.\r\n")) << saved;
        EXPECT_TRUE(Contains(saved, "Пёс грызёт кость.\r\nГав.\r\n")) << saved;
        // The file's own records are there once, not once per session.
        std::size_t hello = 0;
        for (std::size_t at = saved.find("Привет.\r\nЗдравствуй!"); at != std::string::npos;
             at = saved.find("Привет.\r\nЗдравствуй!", at + 1))
            ++hello;
        EXPECT_EQ(hello, 1u) << saved;
    }
}

TEST_F(SessionSafety, CloseQuestionWithNobodyToAnswerKeepsTheDialog) {
    struct Case {
        bool can_ask;
        std::deque<bool> answers;
        bool kept;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {true, {true}, true, {}},
        {true, {false}, false, {}},
        {false,
         {},
         true,
         {"Ответить на вопрос «Добавить диалог в базу данных?» некому: диалог добавлен, чтобы "
          "выученное не пропало."}},
    };
    for (const auto& c : cases) {
        WriteMind(kMind);
        WriteIni({"[Dialog]", "AddToMem=0"});
        shell = FakeShell();
        ASSERT_TRUE(Start());
        Teach("Кот ест рыбу.", "Мур");
        shell.can_ask = c.can_ask;
        shell.yes_no_answers = c.answers;
        session->OnCancel();
        EXPECT_EQ(Contains(SavedMind(), "Кот ест рыбу.\r\nМур.\r\n"), c.kept) << c.can_ask;
        EXPECT_EQ(BoxTexts(), c.boxes) << c.can_ask;
        EXPECT_EQ(shell.questions.size(), c.can_ask ? 1u : 0u);
    }
}

TEST_F(SessionSafety, ChatLogGetsWholeRecordsOrNothing) {
    struct Case {
        const char* what;
        const char* before;
        long long budget;
        std::string after;
        bool told;
    };
    const std::string record = "Привет.\r\nЗдравствуй!\r\n <END>\r\n\r\n";
    const Case cases[] = {
        {"written", "old\r\n", -1, "old\r\n" + record, false},
        {"old file cut mid-line", "old", -1, "old\r\n" + record, false},
        {"disk full halfway", "old\r\n", 10, "old\r\n", true},
    };
    for (const auto& c : cases) {
        WriteMind(kMind);
        WriteIni({"[Dialog]", "SaveToFile=1"});
        testing::WriteBytes(dir / "dialogs.txt", Utf8ToCp(c.before));
        shell = FakeShell();
        ASSERT_TRUE(Start());
        Say("Привет.");
        // The mind file is saved as usual; only the log meets the full disk.
        env.budget_path = dir / "dialogs.txt";
        env.write_budget = c.budget;
        session->OnCancel();
        env.write_budget = -1;
        env.budget_path.clear();
        EXPECT_EQ(CpToUtf8(ReadAll(dir / "dialogs.txt")), c.after) << c.what;
        const bool told =
            !BoxTexts().empty() && BoxTexts().back() == "Не удалось записать диалог в файл " +
                                                            (dir / "dialogs.txt").string() +
                                                            "! Файл оставлен как был.";
        EXPECT_EQ(told, c.told) << c.what;
    }
}

TEST_F(SessionSafety, StartRemovesTemporaryFilesOfDeadSaves) {
    testing::OtherProcess ended;
    ended.End();
    testing::OtherProcess running;
    ASSERT_GT(ended.id(), 0);
    ASSERT_GT(running.id(), 0);
    WriteMind(kMind);
    const std::string dead = "mind.dat.tmp-" + std::to_string(ended.id()) + "-0";
    const std::string deadIni = "tn3.ini.tmp-" + std::to_string(ended.id()) + "-4";
    const std::string alive = "mind.dat.tmp-" + std::to_string(running.id()) + "-0";
    for (const auto& n : {dead, deadIni, alive})
        testing::WriteBytes(dir / n, "half");
    ASSERT_TRUE(Start());
    EXPECT_FALSE(fs::exists(dir / dead));
    EXPECT_FALSE(fs::exists(dir / deadIni));
    EXPECT_TRUE(fs::exists(dir / alive)) << "a save under way in a running program";
}

TEST_F(SessionSafety, AStopRequestEndsTheReplyWithoutAnAnswer) {
    // A knowledge base large enough that a search takes long; the stop comes
    // from another thread while the reply is searched for.
    std::vector<std::string> lines = kMind;
    for (int i = 0; i < 20000; ++i) {
        lines.push_back(" (слово" + std::to_string(i) + " другое" + std::to_string(i) + ")");
        lines.push_back("Ответ " + std::to_string(i) + ".");
    }
    WriteMind(lines);
    ASSERT_TRUE(Start());
    std::string line;
    for (int i = 0; i < 3000; ++i)
        line += "Очень длинная строка без ответа номер " + std::to_string(i) + ". ";
    // The request comes from another thread once the search is under way
    // (the front-end's close while it turns its event loop).
    shell.run_long = [&](const std::function<void()>& work) {
        std::thread stopper([&] { session->RequestStop(); });
        stopper.join();
        work();
    };
    Say(line);
    EXPECT_TRUE(Lines().empty()) << "no answer, and the line is not shown as said";
    EXPECT_EQ(session->lastAnswer().strategy, Strategy::None);
}

}  // namespace
}  // namespace tn3::testing
