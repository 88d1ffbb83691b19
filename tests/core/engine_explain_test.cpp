// Explanations of answers for authors: the strategy's record is found again
// and the words that made it match are named; tn3-mind why gives file lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "engine/explain.h"
#include "engine_bot.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "settings/settings_store.h"
#include "text/file_io.h"

namespace tn3 {
namespace {

using testing::Bot;
using testing::Utf8ToCp;

const std::initializer_list<const char*> kMind = {
    " <IGNORED>",       "ты",               // lines 1-2
    " <IGNORED>",       "а",                // 3-4
    " <QUESTION>",      "какая",            // 5-6
    "Как твои дела?",   "Хорошо.",          // 7-8
    " (какая погода?)", "Дождь.",           // 9-10
    " {ты а?}",         "Я? Я программа.",  // 11-12
    " <ESCAPE>",        "Давай о другом.",  // 13-14
};

struct ExplainCase {
    const char* line;
    const char* strategy;
    std::vector<const char*> snippets;
};

// The line typed, in test listings in place of a dump of its bytes.
void PrintTo(const ExplainCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class ExplainCases : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainCases, NamesTheRecordAndTheWords) {
    const ExplainCase& c = GetParam();
    Bot bot(kMind);
    // No settings file: every switch at its default.
    const SettingsStore settings(std::filesystem::path("/nonexistent/kb_explain/tn3.ini"));
    // The same converted line goes to the cascade and to the explanation, so the explanation
    // re-examines exactly the line that was answered.
    const std::string line = Utf8ToCp(c.line);
    const CascadeResult r = RunCascade(bot.ctx, settings, line);
    // StrategyName gives the short name listed in each case, such as "entires" or "main-words".
    EXPECT_STREQ(StrategyName(r.strategy), c.strategy);
    const std::string text = testing::ExplainedAt(bot.mind, line, r);
    // Each snippet only has to appear somewhere in the text, so the order of the explanation's
    // parts may change without breaking a case.
    for (const char* s : c.snippets) {
        EXPECT_NE(text.find(s), std::string::npos) << "missing: " << s << "\n" << text;
    }
    // The strategy's record, looked up again, must still match the line; this phrase would show
    // that it does not.
    EXPECT_EQ(text.find("no longer matches"), std::string::npos) << text;
}

// "Ля-ля." shares no cue, main word or special word with kMind, so only the escape line answers
// it.
INSTANTIATE_TEST_SUITE_P(
    Lines, ExplainCases,
    ::testing::Values(
        ExplainCase{
            "Как твои дела?", "entires", {"answer: \"Хорошо.\"", "equals the plain cue of at 0"}},
        ExplainCase{"А как дела у тебя?",
                    "main-words",
                    {"main words \"как\", \"дела\", \"у\", \"тебя\"",
                     "index entry \"Как твои дела 0?\"", "shares 2 of them: \"как\", \"дела\""}},
        ExplainCase{"Ну и какая сегодня погода?",
                    "key-words",
                    {"round cue \"какая погода?\" (at 0)", "question with a question word"}},
        ExplainCase{"А ты?",
                    "special-words",
                    {"special words \"а\", \"ты\"", "the special word \"а\"",
                     "brace cue \"ты а?\" (at 0)"}},
        ExplainCase{"Ля-ля.", "escapes", {"at 0 is the first escape line"}}));

// A negative kind is named as its positive kind with ", negated" added.
TEST(Explain, NegatedKindIsNamed) {
    EXPECT_EQ(SentenceKindName(-3), "question with a question word, negated");
    EXPECT_EQ(SentenceKindName(1), "statement");
}

#ifdef TN3_BIN_DIR
// Runs the built tool on a file written from kMind; without a built tool the test is skipped and
// the cascade is not run.
TEST(MindTool, WhyNamesStrategyAndFileLine) {
    const std::filesystem::path tool = tn3::testing::BuiltProgram("tn3-mind");
    if (!std::filesystem::exists(tool)) {
        GTEST_SKIP() << "tn3-mind is not built";
    }
    const tn3::testing::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.path();
    {
        std::ofstream f(dir / "m.dat", std::ios::binary);
        for (const char* l : kMind) {
            f << Utf8ToCp(l) << "\r\n";
        }
    }
    // The line is passed to "why" as typed in UTF-8. Output and errors both go to out.txt, the run
    // must exit with 0, and the lambda returns the file's text.
    auto why = [&](const char* line) {
        const std::filesystem::path out = dir / "out.txt";
        const tn3::testing::ProgramRun run{
            tool, {"why", PathToUtf8(dir / "m.dat"), line}, {}, {}, out, out};
        EXPECT_EQ(tn3::testing::RunProgram(run), 0);
        std::string text;
        EXPECT_TRUE(Env::Default().ReadFile(out, &text));
        return text;
    };
    std::string text = why("какая погода");
    // Without a mark the line is a statement, so the question's round cue does not
    // answer it: the escape line does.
    EXPECT_NE(text.find("line: \"какая погода.\""), std::string::npos) << text;
    EXPECT_NE(text.find("strategy: escapes"), std::string::npos) << text;
    EXPECT_NE(text.find("line 13 is the first escape line"), std::string::npos) << text;

    text = why("  Какая погода?");
    EXPECT_NE(text.find("strategy: key-words"), std::string::npos) << text;
    EXPECT_NE(text.find("round cue \"какая погода?\" (line 9)"), std::string::npos) << text;
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tn3
