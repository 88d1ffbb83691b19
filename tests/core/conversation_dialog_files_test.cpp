// Dialog files and the chat log, as files on disk.
#include <gtest/gtest.h>

#include "conversation/dialog_files.h"
#include "conversation_fixture.h"
#include "text/cp1251.h"

namespace tn3 {
namespace {

using namespace dialogtest;

// Each line, the empty one and the 100000-byte one included, is written followed by CR LF, and
// reading back returns the same list.
TEST(DialogsFiles, SaveWritesCrLfLinesAndReadsBack) {
    ScratchDir dir;
    const StringList lines = {Cp("Привет."), "", Cp("Как дела?"), std::string(100000, 'x')};
    ASSERT_TRUE(SaveDialogFile(Env::Default(), dir / "d.txt", MakeTranscript(lines)));
    std::string expected;
    for (const auto& l : lines)
        expected += l + "\r\n";
    EXPECT_EQ(ReadBytes(dir / "d.txt"), expected);

    StringList back;
    ASSERT_TRUE(ReadDialogFile(Env::Default(), dir / "d.txt", &back));
    EXPECT_EQ(back, lines);
}

TEST(DialogsFiles, SavingAnEmptyTranscriptTruncatesTheFile) {
    ScratchDir dir;
    WriteBytes(dir / "d.txt", "old\r\n");
    // An existing file is emptied, not left with its old content.
    ASSERT_TRUE(SaveDialogFile(Env::Default(), dir / "d.txt", Transcript()));
    EXPECT_EQ(ReadBytes(dir / "d.txt"), "");
}

TEST(DialogsFiles, SaveIntoAMissingFolderFailsAndLeavesNothing) {
    ScratchDir dir;
    EXPECT_FALSE(SaveDialogFile(Env::Default(), dir / "no" / "d.txt", MakeTranscript({"a"})));
    // A missing parent folder is not created.
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));
}

// One fill case: the raw file bytes, the transcript texts expected after filling and the reply
// history expected.
struct FillCase {
    const char* name;
    std::string content;
    StringList transcript;
    StringList history;
};

// The case's name, in test listings in place of a dump of its bytes.
void PrintTo(const FillCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsFillCases : public ::testing::TestWithParam<FillCase> {};

TEST_P(DialogsFillCases, PairsLinesWithColoursAndHistory) {
    const FillCase& c = GetParam();
    ScratchDir dir;
    WriteBytes(dir / "d.txt", c.content);
    StringList lines;
    ASSERT_TRUE(ReadDialogFile(Env::Default(), dir / "d.txt", &lines));
    Dialog d;
    // The colours differ so that the loop below can tell user lines, at even indices, from bot
    // lines, at odd ones.
    d.m_userColor = 0x11;
    d.m_botColor = 0x22;
    FillDialog(d, lines);
    EXPECT_EQ(Texts(d.m_transcript), c.transcript);
    EXPECT_EQ(d.m_replyHistory, c.history);
    for (int i = 0; i < d.m_transcript.GetCount(); ++i) {
        EXPECT_EQ(d.m_transcript.GetColour(i), i % 2 == 0 ? 0x11u : 0x22u) << i;
    }
    EXPECT_EQ(d.m_transcript.GetCurSel(), -1);
}

// A file with an odd number of lines gets an empty bot line appended, so the transcript stays in
// user/bot pairs. The history takes the bot lines, the padding included. Both LF and CR LF end a
// line, while NUL and a lone CR stay inside one.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsFillCases,
    ::testing::Values(
        FillCase{"Even", "u1\r\nb1\r\nu2\r\nb2\r\n", {"u1", "b1", "u2", "b2"}, {"b1", "b2"}},
        FillCase{"OddGetsEmptyBotLine", "u1\nb1\nu2", {"u1", "b1", "u2", ""}, {"b1", ""}},
        FillCase{"EmptyLinesDoNotEndLoading", "\n\nu2\n", {"", "", "u2", ""}, {"", ""}},
        FillCase{"EmptyFile", "", {}, {}},
        FillCase{"BinaryBytesKept",
                 std::string("a\0b\rc\n\xff\x98\n", 8),
                 {std::string("a\0b\rc", 5), "\xff\x98"},
                 {"\xff\x98"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DialogsFiles, ReadingAMissingFileOrAFolderFails) {
    ScratchDir dir;
    StringList lines = {"keep"};
    EXPECT_FALSE(ReadDialogFile(Env::Default(), dir / "missing.txt", &lines));
    EXPECT_FALSE(ReadDialogFile(Env::Default(), dir.path(), &lines));
    // A failed read leaves the output list untouched.
    EXPECT_EQ(lines, StringList{"keep"});
}

TEST(DialogsFiles, ChatLogAppendsOneRecordPerDialog) {
    ScratchDir dir;
    const auto log = dir / "dialogs.txt";
    EXPECT_EQ(ChatLogRecord(Transcript()), "");
    // An empty dialog writes no record, but the file is created.
    ASSERT_TRUE(AppendChatLog(Env::Default(), log, Transcript()));
    EXPECT_TRUE(std::filesystem::exists(log));
    EXPECT_EQ(ReadBytes(log), "");

    ASSERT_TRUE(AppendChatLog(Env::Default(), log, MakeTranscript({"u", "b"})));
    ASSERT_TRUE(AppendChatLog(Env::Default(), log, MakeTranscript({"x"})));
    // Each record is the lines ending in CR LF, then " <END>" and an empty line, each also ending
    // in CR LF. Records are appended in call order.
    EXPECT_EQ(ReadBytes(log), "u\r\nb\r\n <END>\r\n\r\nx\r\n <END>\r\n\r\n");
}

}  // namespace
}  // namespace tn3
