/*
 * Tests turning a raw user line into the UserLine's text, refusal and correction flag under the
 * auto-end, punctuation and training settings. It also tests how WordsMin reads its stored
 * setting. Each case writes its settings into a fresh scratch settings file, so no value carries
 * over between cases.
 */
#include "engine/user_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "scratch_dir.h"
#include "settings/keys.h"

namespace tn3 {
namespace {

using testing::ScratchDir;

// Leading 0x20 blanks are trimmed. With auto-end 1, a line without a mark gets "." when
// punctuation is 1 and "?" for any other value. A leading "**" marks a correction only while
// training is on, and with nothing after it, it is refused.
TEST(PrepareUserLine, ByTheDialogAndTrainingSwitches) {
    const struct {
        const char* line;
        int autoEnd, punctuation, training;
        const char* text;
        LineRefusal refusal;
        bool correction;
    } cases[] = {
        {"", 1, 1, 1, "", LineRefusal::kEmpty, false},
        {"   ", 1, 1, 1, "", LineRefusal::kEmpty, false},
        {"\tHi", 1, 1, 1, "\tHi.", LineRefusal::kNone, false},  // only 0x20 is a blank
        {"  Hi!", 1, 1, 1, "Hi!", LineRefusal::kNone, false},
        {"Hi", 1, 1, 1, "Hi.", LineRefusal::kNone, false},
        {"Hi", 1, 7, 1, "Hi?", LineRefusal::kNone, false},  // any value but 1: "?"
        {"  Hi", 0, 1, 1, "Hi", LineRefusal::kNoMark, false},
        {"**", 1, 1, 1, "**.", LineRefusal::kBareCorrection, true},
        {"**!", 0, 1, 1, "**!", LineRefusal::kBareCorrection, true},
        {"**Ok", 1, 1, 1, "**Ok.", LineRefusal::kNone, true},
        {"**Ok", 1, 1, 0, "**Ok.", LineRefusal::kNone, false},
        {"**", 1, 1, 0, "**.", LineRefusal::kNone, false},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        SettingsStore s(dir / "tn3.ini");
        Put(s, keys::kAutoEnd, c.autoEnd);
        Put(s, keys::kPunctuation, c.punctuation);
        Put(s, keys::kTrainingOn, c.training);
        const UserLine got = PrepareUserLine(c.line, s);
        EXPECT_EQ(got.text, c.text) << c.line;
        EXPECT_EQ(got.refusal, c.refusal) << c.line;
        EXPECT_EQ(got.correction, c.correction) << c.line;
    }
}

TEST(WordsMin, BelowOneGivesTheDefault) {
    ScratchDir dir;
    SettingsStore s(dir / "tn3.ini");
    EXPECT_EQ(WordsMin(s), keys::kWordsMin.def);
    // Stored 0 and -3 both give 2, the default checked on the line above, while values of 1 and up
    // are used as stored.
    for (const auto& [stored, used] : {std::pair{0, 2}, {-3, 2}, {1, 1}, {5, 5}}) {
        Put(s, keys::kWordsMin, stored);
        EXPECT_EQ(WordsMin(s), used) << stored;
    }
}

}  // namespace
}  // namespace tn3
