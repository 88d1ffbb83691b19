// The mind file: record pairing and classification, the duplicate check,
// writing back (order, format, atomic replacement), and hostile content.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "mind/import.h"
#include "mind/mind.h"
#include "mind/mind_file.h"
#include "text/cp1251.h"
#include "text/lines.h"

#include "fault_env.h"
#include "file_bytes.h"
#include "scratch_dir.h"

namespace tn3 {
namespace {

using testing::FaultEnv;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// Ends every line, the last one included, with CR LF, the line end the mind file writer uses; an
// empty list gives an empty string.
std::string Crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) {
        out += l + "\r\n";
    }
    return out;
}

// Loads the content into a fresh Mind in one call; the duplicate check is on unless the caller
// turns it off.
Mind Loaded(std::string_view content, bool dupCheck = true) {
    Mind mind;
    LoadMindFromContent(mind, content, dupCheck);
    return mind;
}

// Where one record went: the name of the array and the stored cue or element.
struct Placement {
    // Name of the pair array or list as PlaceOf spells it, or "records: N" when not exactly one
    // record landed.
    std::string array;
    // The stored cue for a pair array; always empty for a list, whose element PlaceOf checks
    // instead.
    std::string cue;
    bool operator==(const Placement&) const = default;
};

// Finds where the only record of m was stored by walking all five pair arrays and all five lists;
// each stored answer or list element must be "ANSWER", the second line every caller gives. Zero or
// several records yield the placement "records: N", which no case expects, so the test fails and
// shows the count.
Placement PlaceOf(const Mind& m) {
    const std::pair<const char*, PairKind> pairs[] = {{"plain", PairKind::Plain},
                                                      {"round", PairKind::Round},
                                                      {"bar", PairKind::Bar},
                                                      {"brace", PairKind::Brace},
                                                      {"square", PairKind::Square}};
    const std::pair<const char*, ListKind> lists[] = {{"questions", ListKind::Questions},
                                                      {"ignored", ListKind::Ignored},
                                                      {"escapes", ListKind::Escapes},
                                                      {"thoughts", ListKind::Thoughts},
                                                      {"initials", ListKind::Initials}};
    std::vector<Placement> found;
    for (auto [name, kind] : pairs) {
        // Cues(kind) and Answers(kind) run in parallel: index k of one belongs to index k of the
        // other.
        for (std::size_t k = 0; k < m.Cues(kind).size(); ++k) {
            EXPECT_EQ(m.Answers(kind)[k], "ANSWER");
            found.push_back({name, std::string(m.Cues(kind)[k])});
        }
    }
    for (auto [name, kind] : lists) {
        for (std::string_view e : m.List(kind)) {
            EXPECT_EQ(e, "ANSWER");
            found.push_back({name, ""});
        }
    }
    if (found.size() != 1) {
        return {"records: " + std::to_string(found.size()), ""};
    }
    return found[0];
}

// The first line alone picks the array. A tag counts only as the exact line " <TAG>": one leading
// blank, upper case, nothing after. A bracket form needs one leading blank, its opener and its
// closer as the last character; the cue is everything between, so " (a) (b)" keeps "a) (b". A bar
// cue keeps its closing bar, and in " |" one bar serves as opener and closer, giving an empty cue.
// Lines failing these tests, such as one with no leading blank or two, stay plain cues kept whole.
TEST(MindLoad, FirstLineDecidesTheKindByTheTestsInOrder) {
    const struct {
        const char* line;
        Placement place;
    } cases[] = {
        {" <INITIAL>", {"initials", ""}},
        {" <ESCAPE>", {"escapes", ""}},
        {" <THOUGHT>", {"thoughts", ""}},
        {" <IGNORED>", {"ignored", ""}},
        {" <QUESTION>", {"questions", ""}},
        {" <INITIAL> ", {"plain", " <INITIAL> "}},  // a tag is the whole line only
        {"<INITIAL>", {"plain", "<INITIAL>"}},
        {" <initial>", {"plain", " <initial>"}},
        {" <OTHER>", {"plain", " <OTHER>"}},
        {" (y)", {"round", "y"}},
        {" ()", {"round", ""}},
        {" (a) (b)", {"round", "a) (b"}},
        {" ( spaced )", {"round", " spaced "}},
        {"x (y)", {"plain", "x (y)"}},  // the opener must stand first
        {"  (y)", {"plain", "  (y)"}},
        {" (y", {"plain", " (y"}},  // no closer
        {" (", {"plain", " ("}},
        {" (y]", {"plain", " (y]"}},
        {" |a b|", {"bar", "a b|"}},  // the closing bar stays
        {" |", {"bar", ""}},
        {" ||", {"bar", "|"}},
        {" |a", {"plain", " |a"}},
        {" |x)", {"plain", " |x)"}},
        {" {x}", {"brace", "x"}},
        {" {}", {"brace", ""}},
        {" [x]", {"square", "x"}},
        {" [Который час?]", {"square", "Который час?"}},
        {" [x)", {"plain", " [x)"}},
        {"(y)", {"plain", "(y)"}},
        {"Привет", {"plain", "Привет"}},
    };
    for (const auto& c : cases) {
        const std::string line = Cp(c.line);
        const Placement want{c.place.array, Cp(c.place.cue.c_str())};
        // Each case is one record: the line under test, then the answer "ANSWER", both ending in
        // CR LF.
        EXPECT_EQ(PlaceOf(Loaded(line + "\r\nANSWER\r\n")), want) << "line '" << c.line << "'";
    }
}

// Three records: an opening line, a plain pair and a square pair. Only the plain pair gets a
// sentence index entry, its cue with " 0", its number among the stored plain pairs, put before the
// final mark.
TEST(MindLoad, ExampleFileFillsArraysAndSentenceIndex) {
    const std::string file =
        Crlf({" <INITIAL>", Cp("Привет! Поговорим?"), Cp("Как тебя зовут?"), Cp("Не скажу."),
              Cp(" [Который час?]"), Cp("Не знаю, часов у меня нет.")});
    const Mind m = Loaded(file);
    EXPECT_EQ(m.initials(), (StringList{Cp("Привет! Поговорим?")}));
    EXPECT_EQ(m.cues(), (StringList{Cp("Как тебя зовут?")}));
    EXPECT_EQ(m.answers(), (StringList{Cp("Не скажу.")}));
    EXPECT_EQ(m.squareCues(), (StringList{Cp("Который час?")}));
    EXPECT_EQ(m.sentenceIndex(), (StringList{Cp("Как тебя зовут 0?")}));
}

// Lines are taken two by two from the start. A record whose cue or answer is empty is dropped but
// still uses up its two lines, so in "a, b, (empty), c, d, e" the pairs are a/b and d/e while c is
// lost; a last line without a partner is dropped too. Only LF ends a line, with one CR just before
// it removed, so a lone CR stays in the text.
TEST(MindLoad, RecordsPairLinesFromTheStartAndSkipEmptySides) {
    const struct {
        const char* name;
        std::string content;
        StringList cues;
        StringList answers;
    } cases[] = {
        {"empty file", "", {}, {}},
        {"three lines", "a\r\nb\r\nc\r\n", {"a"}, {"b"}},
        {"no final line end", "a\r\nb", {"a"}, {"b"}},
        {"bare LF", "a\nb\nc\nd\n", {"a", "c"}, {"b", "d"}},
        {"empty line shifts the pairing", "a\r\nb\r\n\r\nc\r\nd\r\ne\r\n", {"a", "d"}, {"b", "e"}},
        {"empty first line", "\r\nx\r\ny\r\nz\r\n", {"y"}, {"z"}},
        {"blank is not empty", " \r\n \r\n", {" "}, {" "}},
        {"second line is never cut", "q\r\n (x) \r\n", {"q"}, {" (x) "}},
        {"lone CR stays in the line", "a\rb\r\nc\r\r\n", {"a\rb"}, {"c\r"}},
    };
    for (const auto& c : cases) {
        const Mind m = Loaded(c.content);
        EXPECT_EQ(m.cues(), c.cues) << c.name;
        EXPECT_EQ(m.answers(), c.answers) << c.name;
    }
}

// With the check on, a record equal to one already in the same array is refused: the thought t,
// the pair q./a and the round pair k/a are each kept once, while q./b, the same cue with another
// answer, and the escape t, in another list, stay. With the check off all eight records are kept.
TEST(MindLoad, DuplicateCheckOnKeepsFirstCopyOffKeepsAll) {
    const std::string file = Crlf({" <THOUGHT>", "t", "q.", "a", "q.", "b", " (k)", "a", "q.", "a",
                                   " <THOUGHT>", "t", " (k)", "a", " <ESCAPE>", "t"});
    const Mind on = Loaded(file, true);
    EXPECT_EQ(on.thoughts(), (StringList{"t"}));
    EXPECT_EQ(on.escapes(), (StringList{"t"}));      // other lists are apart
    EXPECT_EQ(on.cues(), (StringList{"q.", "q."}));  // same cue, other answer: both
    EXPECT_EQ(on.answers(), (StringList{"a", "b"}));
    EXPECT_EQ(on.roundCues(), (StringList{"k"}));
    // A refused pair gets no index entry, so the numbers run 0 and 1 with no gap.
    EXPECT_EQ(on.sentenceIndex(), (StringList{"q 0.", "q 1."}));

    const Mind off = Loaded(file, false);
    EXPECT_EQ(off.thoughts(), (StringList{"t", "t"}));
    EXPECT_EQ(off.cues(), (StringList{"q.", "q.", "q."}));
    EXPECT_EQ(off.roundCues(), (StringList{"k", "k"}));
    EXPECT_EQ(off.sentenceIndex(), (StringList{"q 0.", "q 1.", "q 2."}));
    // Plain pairs 0 and 2 are both q./a; FindPair returns 2, the later of them.
    EXPECT_EQ(off.FindPair(PairKind::Plain, "q.", "a"), 2);
}

// The loader reads records ahead of the one it adds; duplicates close
// together (inside that window) and far apart must still be refused exactly
// as adding the records one by one refuses them, and order must hold.
TEST(MindLoad, DuplicateCheckOverManyRecordsKeepsFirstCopiesInOrder) {
    // Eight first lines and seven second lines, x0 to x6, give at most 56 distinct records, so
    // most of the 600 are duplicates.
    const std::vector<std::string> firsts = {"a.",         "b.",         " (c)",  " |d|",
                                             " <INITIAL>", " <THOUGHT>", " [e.]", " {f}"};
    // A fixed seed makes the same 600 records on every run.
    std::mt19937 rng(11);
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
        lines.push_back(firsts[rng() % firsts.size()]);
        std::string second = "x";  // appended: GCC 12 misreads "x" + string at -O2
        second += std::to_string(rng() % 7);
        lines.push_back(std::move(second));
    }
    const std::string content = Crlf(lines);
    Mind expected;
    // The reference Mind gets one load call per record, so each record is checked only against
    // those stored by earlier calls.
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        LoadMindFromContent(expected, Crlf({lines[i], lines[i + 1]}), true);
    }
    const Mind loaded = Loaded(content, true);
    // Equal serializations show that the same records were kept, in the same order.
    EXPECT_EQ(SerializeMind(loaded), SerializeMind(expected));
    EXPECT_EQ(loaded.sentenceIndex(), expected.sentenceIndex());
    EXPECT_LT(loaded.RecordCount(), 600u);  // the pool is small: many were refused
}

// A large content is parsed on a second thread and added in batches; the
// result must be the one of adding its records one by one, with the
// duplicate check and without, duplicates far apart and across batch
// boundaries included, also when merged into a Mind that holds records.
TEST(MindLoad, LargeContentLoadsAsRecordByRecord) {
    // Thirteen first lines: three plain cues, four bracket forms, five tags and an empty line,
    // whose record is always skipped.
    const std::vector<std::string> firsts = {
        "a.",   "b? c!",       " (c)",      " |d|",       " <INITIAL>", " <THOUGHT>",       " [e.]",
        " {f}", " <QUESTION>", " <ESCAPE>", " <IGNORED>", "",           "a. b. c! d? e. f."};
    std::mt19937 rng(5);
    std::string content;
    // 3u << 19 is 1572864 bytes, 1.5 MiB.
    while (content.size() < (3u << 19)) {  // past the second thread's threshold, many batches
        content += firsts[rng() % firsts.size()];
        content += "\r\n";
        if (rng() % 50 != 0) {  // now and then an empty second line: skipped
            content += 'x';
            // Second lines run from x0 to x99999.
            content += std::to_string(rng() % 100000);
        }
        content += "\r\n";
    }
    // The content ends in a line without a partner and without a line end; both paths must drop
    // it.
    content += "last line without a partner";
    // Every pairing of the duplicate check on or off with a fresh or a preloaded Mind.
    for (const bool dupCheck : {true, false}) {
        for (const bool merged : {false, true}) {
            Mind expected;
            Mind loaded;
            if (merged) {
                for (Mind* m : {&expected, &loaded}) {
                    // Both Minds first get the same two records, so the check must also refuse
                    // copies of records that were there before the load.
                    LoadMindFromContent(*m, Crlf({"a.", "x1", " <INITIAL>", "x2"}), dupCheck);
                }
            }
            // The reference reads the content with RecordParser one record at a time, handing each
            // to AddRecord.
            RecordParser parser(content);
            MindRecord record;
            while (parser.Next(&record)) {
                AddRecord(expected, record, dupCheck);
            }
            // One call for the whole content; it must give exactly what the record-by-record loop
            // gave.
            LoadMindFromContent(loaded, content, dupCheck);
            EXPECT_EQ(SerializeMind(loaded), SerializeMind(expected)) << dupCheck << merged;
            EXPECT_EQ(loaded.sentenceIndex(), expected.sentenceIndex()) << dupCheck << merged;
            EXPECT_GT(loaded.RecordCount(), 40000u);  // batches of thousands: many of them
        }
    }
}

// mind.dat holds three records; update.bup repeats two of them and adds a./c.
TEST(MindLoad, MergeChecksAgainstWhatIsAlreadyLoaded) {
    ScratchDir dir;
    const std::string file = Crlf({"a.", "b", " <INITIAL>", "hi", " [s]", "t"});
    WriteBytes(dir / "mind.dat", file);
    WriteBytes(dir / "update.bup", Crlf({"a.", "b", "a.", "c", " <INITIAL>", "hi"}));

    Mind m;
    ASSERT_TRUE(LoadMind(m, dir / "mind.dat", true));
    ASSERT_TRUE(LoadMind(m, dir / "mind.dat", true));  // merging itself adds nothing
    EXPECT_EQ(m.RecordCount(), 3u);
    // Of the three update records only a./c is new: a./b and the opening line hi are already
    // stored.
    ASSERT_TRUE(LoadMind(m, dir / "update.bup", true));
    EXPECT_EQ(m.cues(), (StringList{"a.", "a."}));
    EXPECT_EQ(m.answers(), (StringList{"b", "c"}));
    // The new pair is numbered after the existing ones.
    EXPECT_EQ(m.sentenceIndex(), (StringList{"a 0.", "a 1."}));

    Mind twice;
    // Without the check the second load stores all three records again, six in all.
    ASSERT_TRUE(LoadMind(twice, dir / "mind.dat", false));
    ASSERT_TRUE(LoadMind(twice, dir / "mind.dat", false));
    EXPECT_EQ(twice.RecordCount(), 6u);

    Mind missing;
    // A missing file, a directory and an empty path all fail, and the Mind stays empty.
    EXPECT_FALSE(LoadMind(missing, dir / "nothing.dat", true));
    EXPECT_FALSE(LoadMind(missing, dir.path(), true));  // a folder is no mind file
    EXPECT_FALSE(LoadMind(missing, "", true));
    EXPECT_EQ(missing.RecordCount(), 0u);
}

// A Mind holding one record of every kind, with Russian text.
Mind EveryKind() {
    // The records follow the writer's section order: the pair kinds plain, round, bar, brace and
    // square, then the lists of questions, ignored words, escapes, thoughts and opening lines.
    return Loaded(Crlf({Cp("Как дела?"),       Cp("Хорошо."),  Cp(" (дела)"), Cp("Какие дела?"),
                        Cp(" |прив|здрав|"),   Cp("Привет!"),  Cp(" {ты}"),   Cp("Я?"),
                        Cp(" [Который час?]"), Cp("Не знаю."), " <QUESTION>", Cp("как"),
                        " <IGNORED>",          Cp("ну"),       " <ESCAPE>",   Cp("Давай о другом."),
                        " <THOUGHT>",          "#MSG x",       " <INITIAL>",  Cp("Здравствуй!")}));
}

// SerializeMind writes the sections in that fixed order with every line ending in CR LF, SaveMind
// puts the same bytes on disk, and loading them back rebuilds the same sentence index.
TEST(MindSave, WritesSectionsInFixedOrderWithCrLf) {
    const std::string expected =
        Crlf({Cp("Как дела?"),       Cp("Хорошо."),  Cp(" (дела)"), Cp("Какие дела?"),
              Cp(" |прив|здрав|"),   Cp("Привет!"),  Cp(" {ты}"),   Cp("Я?"),
              Cp(" [Который час?]"), Cp("Не знаю."), " <QUESTION>", Cp("как"),
              " <IGNORED>",          Cp("ну"),       " <ESCAPE>",   Cp("Давай о другом."),
              " <THOUGHT>",          "#MSG x",       " <INITIAL>",  Cp("Здравствуй!")});
    // The example is in the writer's order already, so the file reads back to itself.
    EXPECT_EQ(SerializeMind(EveryKind()), expected);

    ScratchDir dir;
    Mind m = EveryKind();
    ASSERT_TRUE(SaveMind(m, dir / "mind.dat"));
    EXPECT_EQ(ReadBytes(dir / "mind.dat"), expected);
    Mind back;
    ASSERT_TRUE(LoadMind(back, dir / "mind.dat", true));
    EXPECT_EQ(SerializeMind(back), expected);
    EXPECT_EQ(back.sentenceIndex(), m.sentenceIndex());
}

TEST(MindSave, SmallCases) {
    ScratchDir dir;
    Mind empty;
    // An empty Mind still creates the file, with no bytes in it.
    ASSERT_TRUE(SaveMind(empty, dir / "empty.dat"));
    EXPECT_TRUE(std::filesystem::exists(dir / "empty.dat"));
    EXPECT_EQ(ReadBytes(dir / "empty.dat"), "");

    Mind m;
    // Records added directly are written like loaded ones: a plain pair as its two lines, a list
    // element under its tag.
    m.AppendPair(PairKind::Plain, "cue", "answer");
    m.AppendToList(ListKind::Initials, "hello");
    ASSERT_TRUE(SaveMind(m, dir / "four.dat"));
    EXPECT_EQ(ReadBytes(dir / "four.dat"), "cue\r\nanswer\r\n <INITIAL>\r\nhello\r\n");

    // A bar line comes back byte for byte, however often it goes round.
    WriteBytes(dir / "bar.dat", Crlf({Cp(" |привет здравствуй|"), "x"}));
    // The bar cue is stored with its closing bar and the writer puts " |" back before it, so each
    // load and save keeps the line the same.
    for (int round = 0; round < 3; ++round) {
        Mind b;
        ASSERT_TRUE(LoadMind(b, dir / "bar.dat", true));
        ASSERT_TRUE(SaveMind(b, dir / "bar.dat"));
        EXPECT_EQ(ReadBytes(dir / "bar.dat"), Crlf({Cp(" |привет здравствуй|"), "x"}));
    }
}

// Each save reorders the five plain pairs the same way: the new order takes them from old
// positions 4, 2, 5, 3, 1. Applied to 12345 this gives 42531, then 32154, then 52413.
TEST(MindSave, ThreeSavesCycleTheOrderOfFive) {
    ScratchDir dir;
    const std::filesystem::path file = dir / "mind.dat";
    std::vector<std::string> lines;
    for (int i = 1; i <= 5; ++i) {
        lines.push_back(std::to_string(i) + ".");
        // Appended, not "a" + ...: GCC 12 at -O2 warns wrongly (-Wrestrict) on that.
        lines.push_back(std::string("a").append(std::to_string(i)));
    }
    WriteBytes(file, Crlf(lines));
    const char* orders[] = {"42531", "32154", "52413"};
    for (const char* order : orders) {
        Mind m;
        ASSERT_TRUE(LoadMind(m, file, true));
        ASSERT_TRUE(SaveMind(m, file));
        std::vector<std::string> want;
        for (const char* d = order; *d; ++d) {
            want.push_back(std::string(1, *d) + ".");
            want.push_back(std::string("a").append(1, *d));
        }
        EXPECT_EQ(ReadBytes(file), Crlf(want)) << order;
    }
}

// ImportDialogs stores pairs as plain pairs whatever their text, an empty answer included. Reading
// the saved file back applies the load rules: " (x)" becomes the round cue x, " <THOUGHT>" turns
// its pair into the thought idea, and cue with its empty answer is skipped.
TEST(MindSave, PlainPairsThatLookTaggedAndEmptyAnswersReadBackByTheRules) {
    ScratchDir dir;
    // An import can store such pairs as plain pairs.
    WriteBytes(dir / "dialogs.txt",
               Crlf({"hi", " (x)", "round?", " <THOUGHT>", "idea", "cue", "", "-----"}));
    Mind m;
    ASSERT_TRUE(ImportDialogs(m, dir / "dialogs.txt"));
    ASSERT_EQ(m.cues(), (StringList{" (x)", " <THOUGHT>", "cue"}));
    ASSERT_TRUE(SaveMind(m, dir / "mind.dat"));
    Mind back;
    ASSERT_TRUE(LoadMind(back, dir / "mind.dat", true));
    EXPECT_TRUE(back.cues().empty());
    EXPECT_EQ(back.roundCues(), (StringList{"x"}));
    EXPECT_EQ(back.thoughts(), (StringList{"idea"}));
    EXPECT_EQ(back.RecordCount(), 3u);  // the pair with an empty answer is gone
}

TEST(MindSave, FailureLeavesTheOldFileByteIdentical) {
    ScratchDir dir;
    const std::filesystem::path file = dir / "mind.dat";
    const std::string old = Crlf({"old cue.", "old answer", " <INITIAL>", Cp("Привет")});
    Mind m = EveryKind();
    const std::size_t full = SerializeMind(m).size();

    // Budgets of 0 bytes, 1 byte, half and all but one byte of the serialized content: every save
    // that cannot write it all must fail and keep the old bytes.
    for (std::size_t budget : {std::size_t{0}, std::size_t{1}, full / 2, full - 1}) {
        WriteBytes(file, old);
        FaultEnv env;
        env.write_budget = static_cast<long long>(budget);
        EXPECT_FALSE(SaveMind(m, file, env)) << budget;
        EXPECT_EQ(ReadBytes(file), old) << budget;
        // No temporary file is left behind.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << budget;
    }

    const struct {
        const char* name;
        // Member pointer to one of the FaultEnv failure flags, so one loop can set each in turn.
        bool FaultEnv::*fault;
    } faults[] = {{"open", &FaultEnv::fail_open_write},
                  {"close", &FaultEnv::fail_close},
                  {"rename", &FaultEnv::fail_rename}};
    // The file still holds the old content from the last budget round, so each failure must leave
    // it as it is.
    for (const auto& f : faults) {
        FaultEnv env;
        env.*(f.fault) = true;
        EXPECT_FALSE(SaveMind(m, file, env)) << f.name;
        EXPECT_EQ(ReadBytes(file), old) << f.name;
    }

    // With just enough room the same Env writes it all.
    FaultEnv roomy;
    // A budget of exactly the serialized size is enough, so the save writes no byte beyond that
    // content.
    roomy.write_budget = static_cast<long long>(full);
    EXPECT_TRUE(SaveMind(m, file, roomy));
    // Compared with m after the save, since the save may reorder m's records.
    EXPECT_EQ(ReadBytes(file), SerializeMind(m));
}

// A large knowledge base is written in several pieces; a write that fails in
// a later one must still leave the old file, and a full write the same bytes.
TEST(MindSave, LargeMindWrittenInPiecesFailsOrSavesWhole) {
    ScratchDir dir;
    const std::filesystem::path file = dir / "mind.dat";
    const std::string old = Crlf({"old cue.", "old answer"});
    Mind m;
    // 40000 rounds give 80000 records: a round pair for even i, a plain pair for odd i, and one
    // thought each.
    for (int i = 0; i < 40000; ++i) {
        const std::string n = std::to_string(i);
        m.AppendPair(i % 2 ? PairKind::Plain : PairKind::Round, std::string("cue ").append(n),
                     std::string("answer ").append(n));
        m.AppendToList(ListKind::Thoughts, std::string("thought ").append(n));
    }
    const std::string expected = SerializeMind(m);
    ASSERT_GT(expected.size(), 2u * 1024 * 1024);
    // Both budgets stop the write short of the full content, the second one at its very last byte.
    for (std::size_t budget : {expected.size() / 2, expected.size() - 1}) {
        WriteBytes(file, old);
        FaultEnv env;
        env.write_budget = static_cast<long long>(budget);
        // Each failing save works on a copy, so m keeps its order for the final save.
        Mind copy = m;
        EXPECT_FALSE(SaveMind(copy, file, env)) << budget;
        EXPECT_EQ(ReadBytes(file), old) << budget;
    }
    ASSERT_TRUE(SaveMind(m, file));  // stirs m, then writes what it now holds
    EXPECT_EQ(ReadBytes(file), SerializeMind(m));
}

TEST(MindSave, DirectoryWithoutWritePermission) {
    ScratchDir dir;
    const std::filesystem::path sub = dir / "ro";
    std::filesystem::create_directories(sub);
    const std::string old = Crlf({"a", "b"});
    WriteBytes(sub / "mind.dat", old);
    std::filesystem::permissions(
        sub, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // If a file can still be created in the read-only directory, permissions do not apply here;
    // write access is given back before skipping.
    if (Env::Default().NewWritableFile(sub / "probe") != nullptr) {
        std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
        GTEST_SKIP()
            << "permissions do not bind this user (root), or the system keeps none (Windows)";
    }
    Mind m = EveryKind();
    EXPECT_FALSE(SaveMind(m, sub / "mind.dat"));
    EXPECT_EQ(ReadBytes(sub / "mind.dat"), old);
    // Write access is restored so the directory and its file can be deleted afterwards.
    std::filesystem::permissions(sub, std::filesystem::perms::owner_all);
}

// The parent of the target is a regular file, so nothing can be created there, and the save fails
// without touching that file.
TEST(MindSave, PathThatCannotBeCreated) {
    ScratchDir dir;
    WriteBytes(dir / "file", "x");
    Mind m = EveryKind();
    EXPECT_FALSE(SaveMind(m, dir / "file" / "mind.dat"));  // a file stands where a folder should
    EXPECT_EQ(ReadBytes(dir / "file"), "x");
}

// Hostile content loads by the rules: every record whose two lines (as the
// line reader cuts them) are non-empty is in the Mind, nothing else is, and a
// save reads back to the same Mind.
TEST(MindLoad, AnyContentLoadsByTheRules) {
    std::mt19937 rng(7);
    // 1 MiB of random bytes from a fixed seed.
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) {
        c = static_cast<char>(rng());
    }
    std::string highBytes;
    // Every byte from 0x80 to 0xFF, three times over, with CR LF after each byte whose value is a
    // multiple of 16.
    for (int round = 0; round < 3; ++round) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            highBytes.push_back(static_cast<char>(b));
            if (b % 16 == 0) {
                highBytes += "\r\n";
            }
        }
    }
    std::string longLine(50u << 20, 'x');
    for (std::size_t i = 99; i < longLine.size(); i += 100) {
        longLine[i] = ". ?!"[i % 4];
    }
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"binary garbage", garbage},
        {"NUL bytes", std::string("a\0b\r\n\0\r\n\0\0\r\nc\r\n", 14)},
        {"50 MB line", longLine + "\r\n" + "answer\r\n" + " <INITIAL>\r\n" + "hi"},
        {"bytes 0x80-0xFF", highBytes},
        {"only CRs", std::string(1000, '\r')},
        {"only LFs", std::string(1000, '\n')},
        {"no line end", "single line without end"},
        {"tags and brackets cut short", " <INITIAL>\r\n (\r\n |\r\n [\r\n {\r\n"},
    };
    for (const auto& c : cases) {
        // The expected count follows the rule: lines taken two by two from the start, a record
        // counted only if both of its lines are non-empty.
        const std::vector<std::string> lines = SplitLines(c.content);
        std::size_t records = 0;
        for (std::size_t i = 0; i < lines.size(); i += 2) {
            if (!lines[i].empty() && i + 1 < lines.size() && !lines[i + 1].empty()) {
                ++records;
            }
        }
        // Without the check the count must match exactly; with it, duplicates may drop records, so
        // only an upper bound holds.
        Mind off = Loaded(c.content, false);
        EXPECT_EQ(off.RecordCount(), records) << c.name;
        const Mind on = Loaded(c.content, true);
        EXPECT_LE(on.RecordCount(), records) << c.name;

        // Writing the loaded Mind and reading it back must give the same bytes, even for this
        // content.
        const std::string saved = SerializeMind(off);
        const Mind back = Loaded(saved, false);
        EXPECT_EQ(SerializeMind(back), saved) << c.name;
    }
}

}  // namespace
}  // namespace tn3
