// The cascade with its switches read from a settings file, and the small text
// steps of a turn (closing mark, smile).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "engine/cascade.h"
#include "engine_bot.h"
#include "test_os.h"

namespace tn3::testing {
namespace {

// Each test gets its own temporary directory, named by the process id and the test name, so
// parallel runs never share a settings file; SetUp empties it first in case an earlier run left
// files there, and TearDown removes it.
class EngineCascade : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("tn3_engine_cascade_" + std::to_string(OwnProcessId()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path Ini() const { return dir_ / "tn3.ini"; }
    // The file is truncated each time, so an empty content string gives an empty settings file in
    // which every switch keeps its default.
    void WriteIni(const std::string& content) const {
        std::ofstream(Ini(), std::ios::binary | std::ios::trunc) << content;
    }

    std::filesystem::path dir_;
};

TEST_F(EngineCascade, SwitchesChooseTheStrategy) {
    struct Case {
        const char* ini;
        const char* expected;
        Strategy strategy;
        int record;
    };
    // Each row turns off the strategies ahead of the expected one. Records are counted within each
    // kind: the plain pairs are 0 and 1, so Entires matches the whole line as record 1, while
    // every other strategy finds its only cue as record 0. The last row turns off everything and
    // gets an empty reply, Strategy::None and record -1.
    const Case cases[] = {
        {"", "Целиком.", Strategy::Entires, 1},
        {"[Search]\nEntires=2\n", "Главные.", Strategy::MainWords, 0},
        {"[Search]\nEntires=0\nSentences=1\n", "Квадрат.", Strategy::Sentences, 0},
        {"[Search]\nEntires=0\nMainWords=0\n", "Учёба.", Strategy::Trained, 0},
        {"[Search]\nEntires=0\nMainWords=0\n[Training]\nUseNow=2\n", "Круг.", Strategy::KeyWords,
         0},
        {"[Search]\nEntires=0\nMainWords=0\n[Training]\nOn=0\nUseNow=1\n", "Круг.",
         Strategy::KeyWords, 0},
        {"[Search]\nEntires=0\nMainWords=0\nKeyWords=0\n[Training]\nOn=0\n", "Скобка.",
         Strategy::SpecWords, 0},
        {"[Search]\nEntires=0\nMainWords=0\nKeyWords=0\nStems=1\n[Training]\nOn=0\n", "Черта.",
         Strategy::Stems, 0},
        {"[Search]\nEntires=0\nMainWords=0\nKeyWords=0\nSpecWords=0\n[Training]\nOn=0\n", "Уход.",
         Strategy::Escapes, 0},
        {"[Search]\nEntires=0\nMainWords=0\nKeyWords=0\nSpecWords=0\nEscapes=-1\n"
         "[Training]\nOn=0\n",
         "Здравствуй.", Strategy::Initials, 0},
        {"[Search]\nEntires=0\nSentences=0\nMainWords=0\nKeyWords=0\nStems=0\nSpecWords=0\n"
         "Escapes=0\nInitials=0\n[Training]\nOn=0\n",
         "", Strategy::None, -1},
    };
    // Every strategy has an answer for this line; the switches decide who speaks.
    SettingsStore settings(Ini());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        WriteIni(c.ini);  // the same store sees every new file content
        // A new Bot for each row, so nothing said or taught in one row reaches the next.
        Bot bot{" <IGNORED>", "привет",     "Как твои дела?", "Главные.", "Привет. Как твои дела?",
                "Целиком.",   " [Привет.]", "Квадрат.",       " (дела?)", "Круг.",
                " |тво|",     "Черта.",     " {привет.}",     "Скобка.",  " <ESCAPE>",
                "Уход.",      " <INITIAL>", "Здравствуй."};
        // The taught cue is not the line itself, so Trained answers only when Entires and
        // MainWords are off and training is on without UseNow=2.
        bot.Teach("Как мои дела?", "Учёба.");
        const CascadeResult r = RunCascade(bot.ctx, settings, Utf8ToCp("Привет. Как твои дела?"));
        EXPECT_EQ(Cp1251ToUtf8(r.reply), c.expected);
        EXPECT_EQ(r.strategy, c.strategy) << StrategyName(r.strategy);
        EXPECT_EQ(r.record, c.record);
    }
}

// Each reply is pushed into the history as the pipeline would do. The two escapes come in file
// order, then the initial, then nothing once all three have been said. The fourth, empty reply is
// pushed as well, which is why the size is 4.
TEST_F(EngineCascade, EscapesThenInitialsThenNothing) {
    Bot bot{" <ESCAPE>", "Давай о другом.", " <ESCAPE>", "Не знаю.", " <INITIAL>", "Привет!"};
    SettingsStore settings(Ini());  // no file: every default
    const std::string line = Utf8ToCp("Абракадабра.");
    for (const char* expected : {"Давай о другом.", "Не знаю.", "Привет!", ""}) {
        const CascadeResult r = RunCascade(bot.ctx, settings, line);
        EXPECT_EQ(Cp1251ToUtf8(r.reply), expected);
        bot.history.push_back(r.reply);
    }
    // The cascade itself never empties the history; the pipeline does.
    EXPECT_EQ(bot.history.size(), 4u);
}

// The first turn gets "Хорошо." from Entires. Once that answer is in the history, Entires refuses
// to repeat it and the round cue "(дела?)" answers through KeyWords.
TEST_F(EngineCascade, RefusedAnswerMovesOnToTheNextStrategy) {
    Bot bot{"Как дела?", "Хорошо.", " (дела?)", "Нормально."};
    SettingsStore settings(Ini());
    const std::string line = Utf8ToCp("Как дела?");
    CascadeResult r = RunCascade(bot.ctx, settings, line);
    EXPECT_EQ(r.strategy, Strategy::Entires);
    bot.history.push_back(r.reply);
    r = RunCascade(bot.ctx, settings, line);
    EXPECT_EQ(Cp1251ToUtf8(r.reply), "Нормально.");
    EXPECT_EQ(r.strategy, Strategy::KeyWords);
}

// True only when the last byte is a closing mark. A trailing space, a comma or an empty line gives
// false.
TEST(EngineTurnText, EndsWithMark) {
    EXPECT_TRUE(EndsWithMark("a."));
    EXPECT_TRUE(EndsWithMark("?"));
    EXPECT_TRUE(EndsWithMark(Utf8ToCp("Да!")));
    EXPECT_FALSE(EndsWithMark(""));
    EXPECT_FALSE(EndsWithMark("a. "));
    EXPECT_FALSE(EndsWithMark(Utf8ToCp("Привет")));
    EXPECT_FALSE(EndsWithMark("a,"));
}

// The list is searched in order, not the line: in "a :( b :)" the result is ":)" because ":)"
// comes before ":(" in the list.
TEST(EngineTurnText, FindSmileTakesTheFirstListItemInTheLine) {
    const std::vector<std::string> defaults{":)", ":-)", ";)", ";-)", ":(", ":-("};
    EXPECT_EQ(FindSmile(Utf8ToCp("Привет ;-)"), defaults), ";-)");
    EXPECT_EQ(FindSmile("a :( b :)", defaults), ":)");
    EXPECT_EQ(FindSmile(Utf8ToCp("Привет."), defaults), "");
    EXPECT_EQ(FindSmile("a :)", {}), "");
    // An empty item occurs everywhere and ends the search without a smile.
    EXPECT_EQ(FindSmile("a :)", {"", ":)"}), "");
    // The empty item is reached before ":)" and ends the search. In the next case ":(" is found
    // before the empty item is reached.
    EXPECT_EQ(FindSmile("a :)", {":(", "", ":)"}), "");
    EXPECT_EQ(FindSmile("a :(", {":(", "", ":)"}), ":(");
}

TEST(EngineTurnText, StrategyNamesAreDistinct) {
    const Strategy all[] = {Strategy::None,      Strategy::Entires,   Strategy::Sentences,
                            Strategy::MainWords, Strategy::Trained,   Strategy::KeyWords,
                            Strategy::Stems,     Strategy::SpecWords, Strategy::Escapes,
                            Strategy::Initials,  Strategy::Correction};
    // A set keeps only distinct names, so equal sizes mean no two strategies share a name.
    std::set<std::string> names;
    for (Strategy s : all) {
        names.insert(StrategyName(s));
    }
    EXPECT_EQ(names.size(), std::size(all));
    EXPECT_STREQ(StrategyName(Strategy::MainWords), "main-words");
}

}  // namespace
}  // namespace tn3::testing

namespace tn3::testing {
namespace {

// The flag is set before any call, so every strategy returns nothing. Clearing it shows that the
// same bot still answers.
TEST(EngineStop, EveryStrategyGivesNothingOnceStopped) {
    Bot bot({"Привет.", "Здравствуй!", " [Как дела?]", "Хорошо.", " (кошка)", "Мяу.", " |собак|",
             "Гав.", " <ESCAPE>", "Ну и ну.", " <INITIAL>", "Привет!"});
    bot.Teach("Кошка ловит мышей.", "Молодец.");
    struct Case {
        StrategyFn search;
        const char* line;
    };
    const Case cases[] = {
        {SearchEntires, "Привет."},     {SearchSentences, "Как дела?"},
        {SearchMainWords, "Привет."},   {SearchTrained, "Кошка ловит мышей."},
        {SearchKeyWords, "Где кошка?"}, {SearchStems, "Где собака?"},
        {SearchSpecWords, "Ну как?"},   {SearchEscapes, "Что?"},
        {SearchInitials, "Что?"},
    };
    std::atomic<bool> stop{true};
    bot.ctx.stop = &stop;
    for (const auto& c : cases) {
        EXPECT_EQ(bot.Ask(c.search, c.line), "") << c.line;
    }
    EXPECT_TRUE(bot.history.empty()) << "a stopped search adds nothing to the history";
    stop = false;
    EXPECT_EQ(bot.Ask(SearchEntires, "Привет."), "Здравствуй!");
    EXPECT_EQ(bot.Ask(SearchEscapes, "Что?"), "Ну и ну.");
}

TEST(EngineStop, AStopFromAnotherThreadEndsTheCascadeOnAHugeLine) {
    // Many key-word cues against thousands of sentences: minutes of work
    // without the stop.
    std::string content;
    for (int i = 0; i < 20000; ++i)
        content += " (слово" + std::to_string(i) + " другое)\r\nОтвет.\r\n";
    Bot bot({});
    // false turns the duplicate check off while the 20000 round cues are loaded.
    LoadMindFromContent(bot.mind, Utf8ToCp(content.c_str()), false);
    std::string line;
    for (int i = 0; i < 5000; ++i)
        line += "Длинная строка номер " + std::to_string(i) + ". ";
    const std::string cp = Utf8ToCp(line.c_str());
    // A path that cannot exist, so every switch is read at its default.
    const SettingsStore settings("/nonexistent/tn3.ini");  // every switch at its default

    // The stop is set by another thread; whenever it lands, the cascade
    // gives no answer from then on.
    std::atomic<bool> stop{false};
    bot.ctx.stop = &stop;
    // The join happens before the cascade starts, so the flag is already set when RunCascade
    // begins and the result must be interrupted.
    std::thread stopper([&] { stop = true; });
    stopper.join();
    const CascadeResult r = RunCascade(bot.ctx, settings, cp);
    EXPECT_TRUE(r.interrupted);
    EXPECT_EQ(r.reply, "");
    EXPECT_EQ(r.strategy, Strategy::None);
}

}  // namespace
}  // namespace tn3::testing
