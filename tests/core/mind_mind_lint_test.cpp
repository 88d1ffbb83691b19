// Checks of mind files for authors: the record map, statistics and lint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "mind/import.h"
#include "mind/mind_file.h"
#include "mind/mind_lint.h"
#include "run_program.h"
#include "scratch_dir.h"
#include "text/cp1251.h"
#include "text/file_io.h"
#include "text/lines.h"

namespace tn3 {
namespace {

// Joins UTF-8 lines into Windows-1251 content with CR LF line ends.
std::string Content(const std::vector<std::string>& utf8Lines) {
    std::string out;
    for (const std::string& l : utf8Lines) {
        out += Utf8ToCp1251(l) + "\r\n";
    }
    return out;
}

std::string ReadDataMind() {
    std::string content;
    EXPECT_TRUE(
        Env::Default().ReadFile(std::filesystem::path(TN3_DATA_DIR) / "mind.dat", &content));
    return content;
}

struct LintCase {
    const char* what;
    std::vector<std::string> lines;
    int line;             // expected line of the first issue (0: no issue at all)
    bool error;           // expected severity
    const char* snippet;  // part of the message
};

// What the case checks, in test listings in place of a dump of its bytes.
void PrintTo(const LintCase& c, std::ostream* os) {
    *os << c.what;
}

class LintCases : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintCases, ReportsWithLineNumber) {
    const LintCase& c = GetParam();
    const std::vector<LintIssue> issues = LintMindContent(Content(c.lines));
    if (c.line == 0) {
        EXPECT_TRUE(issues.empty()) << c.what << ": " << Cp1251ToUtf8(issues.front().message);
        return;
    }
    ASSERT_FALSE(issues.empty()) << c.what;
    EXPECT_EQ(issues.front().line, c.line) << c.what;
    EXPECT_EQ(issues.front().error, c.error) << c.what;
    EXPECT_NE(Cp1251ToUtf8(issues.front().message).find(c.snippet), std::string::npos)
        << c.what << ": " << Cp1251ToUtf8(issues.front().message);
}

const std::vector<std::string> kIgnored = {" <IGNORED>", "ты"};

std::vector<std::string> WithIgnored(std::vector<std::string> lines) {
    lines.insert(lines.begin(), kIgnored.begin(), kIgnored.end());
    return lines;
}

INSTANTIATE_TEST_SUITE_P(
    Snippets, LintCases,
    ::testing::Values(
        LintCase{
            "clean",
            WithIgnored({"Привет!", "Здравствуй!", " (погода?)", "Дождь.", " {ты?}", "Я?",
                         " |погод|", "Дождь.", " [Как дела?]", "Хорошо.", " <QUESTION>", "как"}),
            0, true, ""},
        LintCase{"square cue without its mark",
                 {" [Как дела]", "Хорошо."},
                 1,
                 true,
                 "lacks its closing mark"},
        LintCase{"square cue of two sentences",
                 {" [Ну. Как дела?]", "Хорошо."},
                 1,
                 true,
                 "not one sentence"},
        LintCase{"round cue loses its last word",
                 {" (какая погода)", "Дождь."},
                 1,
                 true,
                 "last word \"погода\" is lost"},
        LintCase{"round cue with one unclosed word",
                 {" (погода)", "Дождь."},
                 1,
                 true,
                 "matches every sentence"},
        LintCase{"empty round cue", {" ()", "Всё."}, 1, true, "has no word"},
        LintCase{"brace cue without any word", {" {}", "Ну."}, 1, true, "can never match"},
        LintCase{"brace cue loses its last word", WithIgnored({" {ты}", "Я?"}), 3, true,
                 "has no word (\"ты\" is lost"},
        LintCase{"brace cue of no ignored word", WithIgnored({" {погода?}", "Дождь."}), 3, true,
                 "no word of the ignored list"},
        LintCase{"bar cue without a stem", {" ||", "Всё."}, 1, true, "has no stem"},
        LintCase{
            "tag with a trailing blank", {" <INITIAL> ", "Привет!"}, 1, true, "is not exactly"},
        LintCase{"tag without its leading blank",
                 {"<ESCAPE>", "Давай о другом."},
                 1,
                 true,
                 "is not exactly"},
        LintCase{"empty line shifts the records",
                 {"Привет!", "Здравствуй!", "", " <INITIAL>", "Привет!", "Пока!"},
                 3,
                 true,
                 "empty line"},
        LintCase{"shifted pair: tag read as an answer",
                 {"Привет!", " <INITIAL>", "Пока!", "Пока."},
                 2,
                 true,
                 "probably shifted"},
        LintCase{"last line without a partner",
                 {"Привет!", "Здравствуй!", "Пока!"},
                 3,
                 true,
                 "no partner"},
        LintCase{"ignored word with a capital", {" <IGNORED>", "Ты"}, 2, true, "capital letter"},
        LintCase{"question word with a capital", {" <QUESTION>", "Как"}, 2, true, "capital letter"},
        LintCase{"question word of two words", {" <QUESTION>", "как же"}, 2, true, "ends words"},
        LintCase{"plain answer repeats its cue", {"Ага!", "Ага!"}, 2, true, "repeats its cue"},
        LintCase{
            "round answer repeats its cue", {" (привет.)", "Привет."}, 2, true, "repeats its cue"},
        LintCase{"plain cue without a mark", {"Привет", "Здравствуй!"}, 1, true, "can never match"},
        LintCase{"unclosed bracket becomes a plain cue",
                 {" (погода?", "Дождь."},
                 1,
                 true,
                 "without its closer"},
        LintCase{"command thought", {" <THOUGHT>", "#MSG Привет"}, 2, false, "command thought"}));

TEST(MindMap, GivesTheFileLineOfEveryLoadedElement) {
    // A duplicate and a skipped record do not count; the line numbers of later
    // records stay those of the file.
    const MindFileMap map =
        MapMindContent(Content({"Привет!", "Здравствуй!", "Привет!", "Здравствуй!", "", "x",
                                " (погода?)", "Дождь.", " <ESCAPE>", "Давай о другом."}),
                       true);
    ASSERT_EQ(map.mind.cues().size(), 1u);
    EXPECT_EQ(map.LineOf(PairKind::Plain, 0), 1);
    EXPECT_EQ(map.LineOf(PairKind::Round, 0), 7);
    EXPECT_EQ(map.LineOf(ListKind::Escapes, 0), 9);
    EXPECT_EQ(map.LineOf(PairKind::Round, 1), 0);

    const MindStats s = ComputeStats(map);
    EXPECT_EQ(s.inFile[static_cast<int>(RecordKind::Plain)], 2);
    EXPECT_EQ(s.loaded[static_cast<int>(RecordKind::Plain)], 1);
    EXPECT_EQ(s.duplicates, 1);
    EXPECT_EQ(s.skipped, 1);
    EXPECT_EQ(s.indexEntries, 1);
    EXPECT_EQ(s.lines, 10);
}

// Loading and the authoring tool's map read a file through one parser: on a
// file full of traps for a line reader, every element the loader stores is
// also in the map, at the same position, and the map's line number points at
// the record in the file that holds it.
TEST(MindMap, AgreesWithLoadingOnWhereEveryRecordLanded) {
    static const char kTricky[] =
        " <INITIAL>\r\nHi!\n"            // 1-2, LF and CR LF mixed
        "Hi!\r\r\n"                      // 3: one CR goes, the other stays in the line
        "Ho!\r\n"                        // 4
        "Hi!\r\nHo!\r\n"                 // 5-6: not a duplicate of 3-4 (no CR in the cue)
        "Hi!\r\nHo!\r\n"                 // 7-8: a duplicate of 5-6
        "\r\n"                           // 9: empty, so 9-10 is skipped and all after shift
        " (y\r\n"                        // 10
        " (y\r\nA.\r\n"                  // 11-12: an unclosed bracket, a plain pair
        " ()\r\nB.\r\n"                  // 13-14: an empty round cue
        " |\r\nC.\r\n"                   // 15-16: an empty bar cue
        " <INITIAL> \r\nD.\r\n"          // 17-18: a tag with a blank after it: plain
        " <THOUGHT>\r\nx\0y\r\n"         // 19-20: a NUL inside the element
        " {\xF2\xFB?}\r\n <ESCAPE>\r\n"  // 21-22: a brace pair whose answer looks like a tag
        " <IGNORED>\r\n\xF2\xFB\r\n"     // 23-24
        " [Q?]\r\nE.\r\n"                // 25-26
        " <THOUGHT>\r\n\r";              // 27-28: the last line is a lone CR without LF
    const std::string content(kTricky, sizeof kTricky - 1);
    const std::vector<std::string> lines = SplitLines(content);
    ASSERT_EQ(lines.size(), 28u);
    for (bool dupCheck : {true, false}) {
        Mind loaded;
        LoadMindFromContent(loaded, content, dupCheck);
        const MindFileMap map = MapMindContent(content, dupCheck);
        EXPECT_EQ(map.lines, 28);
        EXPECT_EQ(map.mind.sentenceIndex(), loaded.sentenceIndex());
        int added = 0;
        for (const MappedRecord& r : map.records) {
            added += r.outcome == RecordOutcome::Added;
        }
        EXPECT_EQ(static_cast<std::size_t>(added), loaded.RecordCount()) << dupCheck;

        struct Form {
            PairKind kind;
            const char* open;
            const char* close;
        };
        for (const Form& f : {Form{PairKind::Plain, "", ""}, Form{PairKind::Round, " (", ")"},
                              Form{PairKind::Bar, " |", ""}, Form{PairKind::Brace, " {", "}"},
                              Form{PairKind::Square, " [", "]"}}) {
            ASSERT_EQ(map.mind.Cues(f.kind), loaded.Cues(f.kind));
            ASSERT_EQ(map.mind.Answers(f.kind), loaded.Answers(f.kind));
            for (std::size_t p = 0; p < loaded.Cues(f.kind).size(); ++p) {
                const int line = map.LineOf(f.kind, static_cast<int>(p));
                ASSERT_GT(line, 0);
                std::string first = f.open;
                first.append(loaded.Cues(f.kind)[p]);
                first += f.close;
                EXPECT_EQ(lines[line - 1], first) << "line " << line;
                EXPECT_EQ(lines[line], loaded.Answers(f.kind)[p]) << "line " << line + 1;
            }
        }
        const std::pair<ListKind, const char*> tags[] = {{ListKind::Questions, kTagQuestion},
                                                         {ListKind::Ignored, kTagIgnored},
                                                         {ListKind::Escapes, kTagEscape},
                                                         {ListKind::Thoughts, kTagThought},
                                                         {ListKind::Initials, kTagInitial}};
        for (auto [kind, tag] : tags) {
            ASSERT_EQ(map.mind.List(kind), loaded.List(kind));
            for (std::size_t p = 0; p < loaded.List(kind).size(); ++p) {
                const int line = map.LineOf(kind, static_cast<int>(p));
                ASSERT_GT(line, 0);
                EXPECT_EQ(lines[line - 1], tag) << "line " << line;
                EXPECT_EQ(lines[line], loaded.List(kind)[p]) << "line " << line + 1;
            }
        }
    }
    // The pairs whose text differs only by the CR that stays are two pairs.
    const MindFileMap map = MapMindContent(content, true);
    EXPECT_EQ(map.mind.cues().size(), 4u);
    EXPECT_EQ(map.mind.cues()[0], "Hi!\r");
    EXPECT_EQ(map.mind.thoughts().back(), "\r");
    // Lint reports from the same records: the shift at line 9 and the
    // tag-like answer at line 22 of the brace record of lines 21-22.
    std::vector<int> at;
    for (const LintIssue& issue : LintMindContent(content)) {
        at.push_back(issue.line);
    }
    EXPECT_NE(std::find(at.begin(), at.end(), 9), at.end());
    EXPECT_NE(std::find(at.begin(), at.end(), 22), at.end());
}

TEST(DefaultMind, IsCleanAndLarge) {
    const std::string content = ReadDataMind();
    for (const LintIssue& issue : LintMindContent(content)) {
        ADD_FAILURE() << "line " << issue.line << ": " << Cp1251ToUtf8(issue.message);
    }
    const MindFileMap map = MapMindContent(content, true);
    const MindStats s = ComputeStats(map);
    int records = 0;
    for (int n : s.inFile) {
        records += n;
    }
    EXPECT_GE(records, 1500);
    EXPECT_EQ(s.skipped, 0);
    // Every kind of record is used.
    for (RecordKind k : {RecordKind::Plain, RecordKind::Round, RecordKind::Bar, RecordKind::Brace,
                         RecordKind::Square, RecordKind::Question, RecordKind::Ignored,
                         RecordKind::Escape, RecordKind::Initial, RecordKind::Thought}) {
        EXPECT_GT(s.loaded[static_cast<int>(k)], 0) << RecordKindName(k);
    }
    // CR LF line ends throughout, no bare LF.
    std::size_t bareLf = 0;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) {
            ++bareLf;
        }
    }
    EXPECT_EQ(bareLf, 0u);
    // No command thought that opens programs or plays sounds.
    for (std::string_view t : map.mind.thoughts()) {
        EXPECT_TRUE(t.rfind("#OPEN", 0) != 0 && t.rfind("#PLAY", 0) != 0) << Cp1251ToUtf8(t);
    }
}

// The mind file is edited as UTF-8 in data/mind.txt and written by
// scripts/build-mind.sh; a mind.dat edited by hand, or a source edited without
// running the script, would ship a knowledge base other than the reviewed one.
TEST(DefaultMind, IsWrittenFromItsUtf8Source) {
    std::string source;
    ASSERT_TRUE(Env::Default().ReadFile(std::filesystem::path(TN3_DATA_DIR) / "mind.txt", &source));
    std::string expected;
    for (const std::string& line : SplitLines(source)) {
        expected += Utf8ToCp1251(line) + "\r\n";
    }
    const std::string actual = ReadDataMind();
    EXPECT_TRUE(actual == expected)
        << "data/mind.dat differs from data/mind.txt: run scripts/build-mind.sh";
}

#ifdef TN3_BIN_DIR
TEST(MindTool, LintExitsNonZeroOnAnError) {
    const std::filesystem::path tool = tn3::testing::BuiltProgram("tn3-mind");
    if (!std::filesystem::exists(tool)) {
        GTEST_SKIP() << "tn3-mind is not built";
    }
    const tn3::testing::ScratchDir scratch;
    const std::filesystem::path& dir = scratch.path();
    {
        std::ofstream(dir / "bad.dat", std::ios::binary) << Content({" [Как дела]", "Хорошо."});
        std::ofstream(dir / "good.dat", std::ios::binary) << Content({"Привет!", "Здравствуй!"});
    }
    const std::filesystem::path out = dir / "out.txt";
    auto run = [&](const char* file) {
        return tn3::testing::RunProgram({tool, {"lint", PathToUtf8(dir / file)}, {}, {}, out, out});
    };
    EXPECT_NE(run("bad.dat"), 0);
    std::string text;
    ASSERT_TRUE(Env::Default().ReadFile(out, &text));
    EXPECT_NE(text.find("bad.dat:1: error: square cue \"Как дела\""), std::string::npos) << text;
    EXPECT_EQ(run("good.dat"), 0);
    std::filesystem::remove_all(dir);
}
#endif

}  // namespace
}  // namespace tn3

namespace tn3 {
namespace {

TEST(Samples, UpdateFileIsCleanAndAddsToTheDefaultMind) {
    const std::filesystem::path data(TN3_DATA_DIR);
    std::string update;
    ASSERT_TRUE(Env::Default().ReadFile(data / "holidays.bup", &update));
    EXPECT_TRUE(LintMindContent(update).empty());

    Mind mind;
    ASSERT_TRUE(LoadMind(mind, data / "mind.dat", true));
    const std::size_t before = mind.RecordCount();
    ASSERT_TRUE(LoadMind(mind, data / "holidays.bup", true));
    EXPECT_GT(mind.RecordCount(), before + 30);
}

TEST(Samples, ForeignDialogFileGivesOpeningLinesAndPairs) {
    Mind mind;
    ASSERT_TRUE(ImportDialogs(mind, std::filesystem::path(TN3_DATA_DIR) / "foreign-dialogs.txt"));
    EXPECT_EQ(mind.initials().size(), 4u);
    EXPECT_EQ(mind.cues().size(), 9u);
    EXPECT_EQ(mind.cues().front(), Cp("Привет. Как ты?"));
    EXPECT_EQ(mind.answers().front(), Cp("Хорошо, спасибо. А ты?"));
}

}  // namespace
}  // namespace tn3
