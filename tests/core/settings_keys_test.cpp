/*
 * Tests the typed settings keys and the helpers built on them: the default each key returns when
 * there is no file, when a switch counts as on, how timer periods and fallback values come out of
 * odd entries, and how the smiley list is split. The fixture writes raw file bytes, then reads
 * them back through one shared SettingsStore. Each With call replaces the whole file, so a test
 * can switch contents between checks without making a new store.
 */
#include "settings/keys.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_dir.h"
#include "text/cp1251.h"

namespace tn3 {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// One scratch directory, one settings path in it and one store reading that path, reused by every
// check in a test.
class SettingsKeysTest : public ::testing::Test {
  protected:
    // Replaces the file with exactly these bytes and hands back the store; the shared store sees
    // the new content because SettingsStore rereads the file, as FileEditedByHandIsSeenAtOnce
    // shows.
    SettingsStore& With(const std::string& content) {
        // Binary mode keeps the CR LF pairs in the content as they are, with no newline
        // translation.
        std::ofstream(path_, std::ios::binary) << content;
        return store_;
    }
    ScratchDir dir_;
    // Members are built in the order they are declared, so dir_ has to come before path_, and
    // path_ before store_, or the store would get an empty path.
    fs::path path_ = dir_ / kSettingsFileName;
    SettingsStore store_{path_};
};

// No file is ever written here, so each value is the key's built-in default.
TEST_F(SettingsKeysTest, DefaultsWithoutAFile) {
    const SettingsStore& s = store_;
    for (const IntKey* on :
         {&keys::kEntires, &keys::kMainWords, &keys::kKeyWords, &keys::kSpecWords, &keys::kEscapes,
          &keys::kInitials, &keys::kTrainingOn, &keys::kThoughtsOn}) {
        EXPECT_TRUE(IsOn(s, *on)) << on->key;
    }
    for (const IntKey* off : {&keys::kSentences, &keys::kStems, &keys::kRead, &keys::kWrite,
                              &keys::kTrainingOnForUndo, &keys::kUseNowForUndo}) {
        EXPECT_FALSE(IsOn(s, *off)) << off->key;
    }
    EXPECT_EQ(Get(s, keys::kUserColor), 0);
    EXPECT_EQ(Get(s, keys::kBotColor), 16711680);
    EXPECT_EQ(IdleTimerPeriodMs(s), 5000);
    EXPECT_EQ(ExchangeTimerPeriodMs(s), 5000);
    EXPECT_EQ(Get(s, keys::kSmiles), ":) :-) ;) ;-) :( :-(");
    EXPECT_EQ(NotClearLine(s), Cp("Не понял."));
    EXPECT_EQ(ExchangeFilePath(s), fs::path("external.tmp"));
    EXPECT_EQ(Get(s, keys::kMindFile, "/opt/tn3/mind.dat"), "/opt/tn3/mind.dat");
    EXPECT_FALSE(fs::exists(path_));  // reading never creates the file
}

// Only the value 1 turns a switch on; 2 and "yes" both read as off.
TEST_F(SettingsKeysTest, SwitchIsOnOnlyAtExactlyOne) {
    EXPECT_FALSE(IsOn(With("[Search]\r\nSentences=2\r\n"), keys::kSentences));
    EXPECT_TRUE(IsOn(With("[Search]\r\nSentences=1\r\n"), keys::kSentences));
    EXPECT_FALSE(IsOn(With("[Search]\r\nEntires=yes\r\n"), keys::kEntires));
    // Without the section the pipeline sees training on, the undo command off.
    SettingsStore& s = With("[Search]\r\n");
    EXPECT_TRUE(IsOn(s, keys::kTrainingOn));
    EXPECT_FALSE(IsOn(s, keys::kTrainingOnForUndo));
}

// TimerSpan is used only when it is large enough: 8000 is kept, while 1000, negatives, text and
// empty values all give 5000.
TEST_F(SettingsKeysTest, TimerPeriods) {
    struct Case {
        const char* span;
        int idle_ms;
    };
    for (const Case& c :
         std::vector<Case>{{"1000", 5000}, {"8000", 8000}, {"-5", 5000}, {"x", 5000}, {"", 5000}}) {
        EXPECT_EQ(IdleTimerPeriodMs(With(std::string("[Memory]\r\nTimerSpan=") + c.span)),
                  c.idle_ms)
            << c.span;
    }
    struct Out {
        const char* timeout;
        int ms;
    };
    // TimeOut is in seconds and comes back in milliseconds: 12 gives 12000, and 3000000 would
    // overflow, so it stops at INT_MAX. Zero, negatives and text (which reads as 0) give 5 ms.
    for (const Out& c : std::vector<Out>{
             {"0", 5}, {"-3", 5}, {"1", 1000}, {"12", 12000}, {"3000000", INT_MAX}, {"abc", 5}}) {
        EXPECT_EQ(ExchangeTimerPeriodMs(With(std::string("[External]\r\nTimeOut=") + c.timeout)),
                  c.ms)
            << c.timeout;
    }
}

// An empty NotClear or ExtFile falls back to its default, blanks around a value are trimmed, and a
// Windows-1251 path turns into a UTF-8 filesystem path.
TEST_F(SettingsKeysTest, FallbackLineAndExchangeFile) {
    EXPECT_EQ(NotClearLine(With("[Search]\r\nNotClear=\r\n")), Cp("Не понял."));
    EXPECT_EQ(NotClearLine(With("[Search]\r\nNotClear=  " + Cp("Что-что?") + " \r\n")),
              Cp("Что-что?"));
    EXPECT_EQ(ExchangeFilePath(With("[External]\r\nExtFile=\r\n")), fs::path("external.tmp"));
    EXPECT_EQ(ExchangeFilePath(With("[External]\r\nExtFile=" + Cp("/tmp/обмен.txt") + "\r\n")),
              fs::path(u8"/tmp/обмен.txt"));
}

// Put adds keys to a section that already exists, and Read=1 is still there afterwards.
TEST_F(SettingsKeysTest, PutWritesBesideOtherKeys) {
    With("[External]\r\nRead=1\r\n");
    Put(store_, keys::kTimeOut, 7);
    Put(store_, keys::kExtFile, Cp("обмен.tmp"));
    EXPECT_EQ(Get(store_, keys::kTimeOut), 7);
    EXPECT_EQ(Get(store_, keys::kRead), 1);
    EXPECT_EQ(ExchangeFilePath(store_), fs::path(u8"обмен.tmp"));
}

// Each single space ends a token, so two spaces in a row, a trailing space or an empty string all
// give empty tokens.
TEST(SettingsSmiles, SplitRule) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitSmiles(":) :-)"), (V{":)", ":-)"}));
    EXPECT_EQ(SplitSmiles(":)  :("), (V{":)", "", ":("}));
    EXPECT_EQ(SplitSmiles(":) "), (V{":)", ""}));
    EXPECT_EQ(SplitSmiles(""), (V{""}));
    EXPECT_EQ(SplitSmiles(" "), (V{"", ""}));
    EXPECT_EQ(SplitSmiles(":)\t:("), (V{":)\t:("}));  // only a space separates
    EXPECT_EQ(SplitSmiles(":) :-) ;) ;-) :( :-("), (V{":)", ":-)", ";)", ";-)", ":(", ":-("}));
}

// Trimming the end of the line removes the trailing empty tokens, but the double space inside the
// value still gives one.
TEST_F(SettingsKeysTest, SmilesValueLosesBlanksAtTheEndOfTheLine) {
    const std::string value = Get(With("[Search]\r\nSmiles=:)  :(   \r\n"), keys::kSmiles);
    EXPECT_EQ(SplitSmiles(value), (std::vector<std::string>{":)", "", ":("}));
}

}  // namespace
}  // namespace tn3
