// The transcript model: lines with colours, the selection and what the
// observer is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversation/transcript.h"

namespace tn3 {
namespace {

// Logs each observer callback as a short string, so the exact order of notifications can be
// compared.
struct Recorder : TranscriptObserver {
    std::vector<std::string> events;
    void OnLineInserted(int i) override { events.push_back("ins " + std::to_string(i)); }
    void OnLineRemoved(int i) override { events.push_back("del " + std::to_string(i)); }
    void OnCleared() override { events.push_back("clear"); }
    void OnSelectionChanged(int i) override { events.push_back("sel " + std::to_string(i)); }
};

TEST(SessionTranscript, LinesColoursAndOutOfRange) {
    Transcript t;
    EXPECT_EQ(t.AddLine("a", 1), 0);
    EXPECT_EQ(t.AddLine("c", 3), 1);
    // Inserting at index 1 of two lines shifts "c" to index 2. Indices 4 and -1 are rejected with
    // -1.
    EXPECT_EQ(t.InsertLine(1, "b", 2), 1);
    EXPECT_EQ(t.InsertLine(4, "x", 0), -1);
    EXPECT_EQ(t.InsertLine(-1, "x", 0), -1);
    ASSERT_EQ(t.GetCount(), 3);
    EXPECT_EQ(t.GetText(1), "b");
    EXPECT_EQ(t.GetColour(2), 3u);
    // Out-of-range reads give an empty text and colour 0, and out-of-range deletes return false.
    EXPECT_EQ(t.GetText(3), "");
    EXPECT_EQ(t.GetText(-1), "");
    EXPECT_EQ(t.GetColour(7), 0u);
    EXPECT_FALSE(t.DeleteLine(3));
    EXPECT_FALSE(t.DeleteLine(-1));
    EXPECT_TRUE(t.DeleteLine(0));
    EXPECT_EQ(t.GetText(0), "b");
}

TEST(SessionTranscript, SelectionFollowsItsLineAndObserverHearsEveryChange) {
    Transcript t;
    Recorder r;
    t.SetObserver(&r);
    t.AddLine("a", 0);
    t.AddLine("b", 0);
    t.AddLine("c", 0);
    t.SetCurSel(2);
    t.DeleteLine(0);  // selected "c" moves to 1
    EXPECT_EQ(t.GetCurSel(), 1);
    t.InsertLine(0, "z", 0);  // and back to 2
    EXPECT_EQ(t.GetCurSel(), 2);
    t.DeleteLine(2);  // the selected line itself goes: no selection
    EXPECT_EQ(t.GetCurSel(), -1);
    t.SetCurSel(5);
    EXPECT_EQ(t.GetCurSel(), -1);
    t.SetCurSel(1);
    t.ResetContent();
    EXPECT_EQ(t.GetCurSel(), -1);
    EXPECT_EQ(t.GetCount(), 0);
    // An out-of-range SetCurSel(5) still reports "sel -1" even though nothing was selected.
    // ResetContent reports only "clear", not a selection change.
    const std::vector<std::string> expected = {"ins 0",  "ins 1", "ins 2", "sel 2", "del 0",
                                               "sel 1",  "ins 0", "sel 2", "del 2", "sel -1",
                                               "sel -1", "sel 1", "clear"};
    EXPECT_EQ(r.events, expected);
}

}  // namespace
}  // namespace tn3
