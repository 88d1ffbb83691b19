// Import of foreign dialog files: dialogs, openings, pairs by position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mind/import.h"
#include "mind/mind.h"
#include "text/cp1251.h"

#include "file_bytes.h"
#include "scratch_dir.h"

namespace tn3 {
namespace {

using testing::ScratchDir;
using testing::WriteBytes;

// Runs each literal through Cp, as the test files are written, so expected lists compare with what
// the import stored.
StringList CpList(std::initializer_list<const char*> items) {
    StringList out;
    for (const char* s : items) {
        out.push_back(Cp(s));
    }
    return out;
}

// Every line goes through Cp and ends in CR LF, the last one included.
std::string File(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        out += Cp(l) + "\r\n";
    }
    return out;
}

// Each run of two or more dashes becomes one; a single dash, or dashes split by any other
// character, a blank included, stay as they are.
TEST(MindImport, CollapseDashes) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"-", "-"},
        {"--", "-"},
        {"-----", "-"},
        {"a-b", "a-b"},
        {"Ну--ну---", "Ну-ну-"},
        {"a--b--c", "a-b-c"},
        {"- -", "- -"},
    };
    for (auto [in, out] : cases) {
        EXPECT_EQ(CollapseDashes(Cp(in)), Cp(out)) << in;
    }
}

// The first line of each dialog is its opening line, and after it lines pair as cue and answer.
// Only an exact line of five dashes ends a dialog, and only after the opening line: a file
// starting with one takes it as the opening line, collapsed to "-". Lines "0" and "1" are removed
// before pairing, a pair with an empty cue is skipped, one with an empty answer is kept, and
// repeats within the file are dropped.
TEST(MindImport, DialogsByPosition) {
    const struct {
        const char* name;
        std::string file;
        StringList initials;
        StringList cues;
        StringList answers;
    } cases[] = {
        {"two dialogs",
         File({"Здравствуй!", "Привет.", "Как дела?", "Хорошо.", "-----", "Добрый день!", "Ты кто?",
               "Я программа."}),
         CpList({"Здравствуй!", "Добрый день!"}), CpList({"Привет.", "Ты кто?"}),
         CpList({"Как дела?", "Я программа."})},
        {"separator first and twice", File({"-----", "a", "b", "-----", "-----", "c", "d"}),
         CpList({"-"}), CpList({"a", "c"}), CpList({"b", "d"})},
        {"empty opening lines once", File({"", "q", "a", "-----", "", "-----"}), CpList({""}),
         CpList({"q"}), CpList({"a"})},
        {"empty cue skipped, empty answer kept", File({"hi", "", "x", "c", ""}), CpList({"hi"}),
         CpList({"c"}), CpList({""})},
        {"odd line before the end dropped", File({"hi", "q", "a", "lost"}), CpList({"hi"}),
         CpList({"q"}), CpList({"a"})},
        {"0 and 1 vanish", File({"1", "hi", "q", "0", "a", "1", "r", "1", "b"}), CpList({"hi"}),
         CpList({"q", "r"}), CpList({"a", "b"})},
        {"dashes collapsed, separator tested as read",
         File({"---", "Ну--ну---", "да--", "------", "x", "-----", "y"}), CpList({"-", "y"}),
         CpList({"Ну-ну-", "-"}), CpList({"да-", "x"})},
        {"duplicates skipped within a file", File({"hi", "q", "a", "q", "a", "-----", "hi"}),
         CpList({"hi"}), CpList({"q"}), CpList({"a"})},
        {"bare LF and no final line end", "hi\nq\na", CpList({"hi"}), CpList({"q"}), CpList({"a"})},
        {"empty file", "", {}, {}, {}},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        WriteBytes(dir / "d.txt", c.file);
        Mind m;
        ASSERT_TRUE(ImportDialogs(m, dir / "d.txt")) << c.name;
        EXPECT_EQ(m.initials(), c.initials) << c.name;
        EXPECT_EQ(m.cues(), c.cues) << c.name;
        EXPECT_EQ(m.answers(), c.answers) << c.name;
        EXPECT_TRUE(m.sentenceIndex().empty()) << c.name;  // imports get no index entries
    }
}

// The pair q/b is known before the import, so of the pairs only q/a is added; a second import of
// the same file then finds every record already there.
TEST(MindImport, SecondImportAddsNothingAndMissingFileChangesNothing) {
    ScratchDir dir;
    WriteBytes(dir / "d.txt", File({"hi", "q", "a", "-----", "yo", "q", "b"}));
    Mind m;
    m.AppendPair(PairKind::Plain, "q", "b");  // already known before the import
    ASSERT_TRUE(ImportDialogs(m, dir / "d.txt"));
    EXPECT_EQ(m.cues(), (StringList{"q", "q"}));
    EXPECT_EQ(m.answers(), (StringList{"b", "a"}));
    const std::size_t count = m.RecordCount();
    ASSERT_TRUE(ImportDialogs(m, dir / "d.txt"));
    EXPECT_EQ(m.RecordCount(), count);

    EXPECT_FALSE(ImportDialogs(m, dir / "missing.txt"));
    EXPECT_EQ(m.RecordCount(), count);
}

}  // namespace
}  // namespace tn3
