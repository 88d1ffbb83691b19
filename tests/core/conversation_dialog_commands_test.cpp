// Learning from a dialog and undoing the last exchange, on the models alone.
#include <gtest/gtest.h>

#include "conversation/dialog_commands.h"
#include "conversation_fixture.h"

namespace tn3 {
namespace {

using namespace dialogtest;

// One learning case: a transcript and the initials, cues and answers the mind must hold after it
// has been learned twice.
struct AddCase {
    const char* name;
    StringList transcript;
    StringList initials;
    StringList cues;
    StringList answers;
};

// The case's name, in test listings in place of a dump of its bytes.
void PrintTo(const AddCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsAddCases : public ::testing::TestWithParam<AddCase> {};

// Bot line i-1 becomes the cue of user line i; the first line an opening line.
// A second run adds nothing.
TEST_P(DialogsAddCases, LearnsOnceByTheRule) {
    const AddCase& c = GetParam();
    Mind mind;
    const Transcript t = MakeTranscript(c.transcript);
    // The second call on the same transcript checks that pairs and opening lines already in the
    // mind are not appended again.
    AddDialogToMind(mind, t);
    AddDialogToMind(mind, t);
    EXPECT_EQ(mind.initials(), c.initials);
    EXPECT_EQ(mind.cues(), c.cues);
    EXPECT_EQ(mind.answers(), c.answers);
    // Learning a dialog fills only the three lists and leaves the sentence index empty.
    EXPECT_TRUE(mind.sentenceIndex().empty());
    EXPECT_EQ(Texts(t), c.transcript);
}

// Traced for LastBotLineUnanswered: u1 is the opening line, b1 and b2 are followed by u2 and u3
// and become pairs, and b3 has no user line after it, so it is dropped. In RepeatedPairOnce, b→u
// occurs twice but is stored once.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsAddCases,
    ::testing::Values(AddCase{"Empty", {}, {}, {}, {}}, AddCase{"OneLine", {"u1"}, {"u1"}, {}, {}},
                      AddCase{"TwoLinesNoPair", {"u1", "b1"}, {"u1"}, {}, {}},
                      AddCase{"ThreeLines", {"u1", "b1", "u2"}, {"u1"}, {"b1"}, {"u2"}},
                      AddCase{"LastBotLineUnanswered",
                              {"u1", "b1", "u2", "b2", "u3", "b3"},
                              {"u1"},
                              {"b1", "b2"},
                              {"u2", "u3"}},
                      AddCase{"RepeatedPairOnce", {"u", "b", "u", "b", "u"}, {"u"}, {"b"}, {"u"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The mind already holds u1 and b1→u2, so only b2→u3 is appended after them. The dialog's own
// opening line u1 is not added a second time.
TEST(DialogsCommands, AddKeepsExistingKnowledgeAndAddsOnlyNewPairs) {
    Mind mind;
    mind.AppendToList(ListKind::Initials, "u1");
    mind.AppendPair(PairKind::Plain, "b1", "u2");
    AddDialogToMind(mind, MakeTranscript({"u1", "b1", "u2", "b2", "u3"}));
    EXPECT_EQ(mind.initials(), StringList{"u1"});
    EXPECT_EQ(mind.cues(), (StringList{"b1", "b2"}));
    EXPECT_EQ(mind.answers(), (StringList{"u2", "u3"}));
}

TEST(DialogsCommands, TaughtPairsAreAppendedEveryTime) {
    Mind mind;
    Dialog d;
    d.m_trainCues = {"c1", "c2"};
    d.m_trainAnswers = {"a1", "a2"};
    // Unlike dialog learning, taught pairs are not deduplicated, so two calls give each pair
    // twice. The dialog's own lists are left as they were.
    AppendTaughtPairs(mind, d);
    AppendTaughtPairs(mind, d);
    EXPECT_EQ(mind.cues(), (StringList{"c1", "c2", "c1", "c2"}));
    EXPECT_EQ(mind.answers(), (StringList{"a1", "a2", "a1", "a2"}));
    EXPECT_EQ(d.m_trainCues.size(), 2u);
}

// One undo case: the starting transcript and reply history, whether taught pairs are dropped, and
// the expected transcript, history, taught cues and selection afterwards.
struct UndoCase {
    const char* name;
    StringList transcript;
    StringList history;
    bool dropTaught;
    StringList transcriptAfter;
    StringList historyAfter;
    StringList trainCuesAfter;
    int selectedAfter;
};

void PrintTo(const UndoCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsUndoCases : public ::testing::TestWithParam<UndoCase> {};

TEST_P(DialogsUndoCases, RemovesTheLastExchange) {
    const UndoCase& c = GetParam();
    Dialog d;
    d.m_transcript = MakeTranscript(c.transcript);
    d.m_replyHistory = c.history;
    // Every case starts with the taught pair u2→b2 ahead of x→y. An undo of exactly that exchange
    // is what can remove it. m_lastTrainCount must come through unchanged.
    d.m_trainCues = {"u2", "x"};
    d.m_trainAnswers = {"b2", "y"};
    d.m_lastTrainCount = 7;
    UndoLastExchange(d, c.dropTaught);
    EXPECT_EQ(Texts(d.m_transcript), c.transcriptAfter);
    EXPECT_EQ(d.m_replyHistory, c.historyAfter);
    EXPECT_EQ(d.m_trainCues, c.trainCuesAfter);
    EXPECT_EQ(d.m_trainCues.size(), d.m_trainAnswers.size());
    EXPECT_EQ(d.m_transcript.GetCurSel(), c.selectedAfter);
    EXPECT_EQ(d.m_lastTrainCount, 7);
}

// Fewer than two lines undo nothing. In EarlierHistoryEntryGoes the removed bot line "b" appears
// twice in {"b","z","b"}, and the first entry goes, leaving {"z","b"}. The selection then lands on
// the last remaining line, index 1. TaughtPairDropped removes u2→b2 only because dropTaught is
// true.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsUndoCases,
    ::testing::Values(
        UndoCase{"EmptyDoesNothing", {}, {"h"}, true, {}, {"h"}, {"u2", "x"}, -1},
        UndoCase{"OneLineDoesNothing", {"u1"}, {"h"}, true, {"u1"}, {"h"}, {"u2", "x"}, -1},
        UndoCase{"TwoLinesLeaveNothing", {"u1", "b1"}, {"b1"}, true, {}, {}, {"u2", "x"}, -1},
        UndoCase{"EarlierHistoryEntryGoes",
                 {"u1", "b", "u2", "b"},
                 {"b", "z", "b"},
                 false,
                 {"u1", "b"},
                 {"z", "b"},
                 {"u2", "x"},
                 1},
        UndoCase{"TaughtPairDropped",
                 {"u1", "b1", "u2", "b2"},
                 {"b1"},
                 true,
                 {"u1", "b1"},
                 {"b1"},
                 {"x"},
                 1},
        UndoCase{"TaughtPairKeptWhenTrainingOff",
                 {"u1", "b1", "u2", "b2"},
                 {"b1", "b2"},
                 false,
                 {"u1", "b1"},
                 {"b1"},
                 {"u2", "x"},
                 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tn3
