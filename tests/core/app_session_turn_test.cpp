// Whole turns through ChatSession: normalisation of the line, the closing
// mark, smiles, corrections, the fallback, the output to the transcript and
// the exchange file.

#include <string>
#include <vector>

#include "session_fixture.h"

namespace tn3::testing {
namespace {

// Runs whole turns through the session fixture and checks the transcript each one leaves. Each
// parameterised case writes kIni plus its own settings and this mind file, starts the session,
// says its earlier lines and then its input. The flow tests instead read and plant the dialog's
// reply history, taught pairs and colours between turns. A repeated greeting goes through the
// cue's answer, the escape answer and the initial answer, then gets the fallback, and after that
// the first answer can be given again.
const std::vector<std::string> kMind = {
    "Привет.",    "Здравствуй!",      //
    " <ESCAPE>",  "Давай о другом.",  //
    " <INITIAL>", "Поговорим?",
};

// Only the whole-line, escape, initial and taught-pair strategies answer, so
// every reply below is predictable from the four records above.
const std::vector<std::string> kIni = {"[Search]", "MainWords=0", "KeyWords=0", "SpecWords=0"};

// One turn to check: settings, earlier lines, the input, and the whole expected transcript, which
// also covers the earlier lines. An empty transcript means the turn added nothing.
struct TurnCase {
    const char* name;
    std::vector<std::string> ini;     // lines added to kIni
    std::vector<std::string> before;  // lines said first
    std::string input;
    std::vector<std::string> transcript;  // after the turn
};

// The case's name, in test listings in place of a dump of its bytes.
void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.name;
}

// Adds the case parameter to the fixture, so each kTurns row runs as its own test.
class SessionTurn : public SessionFixture, public ::testing::WithParamInterface<TurnCase> {};

// The settings and mind file are written before Start so the session reads them when it starts.
// Every case must end with the busy cursor put back and no message box shown.
TEST_P(SessionTurn, GivesTranscript) {
    const TurnCase& c = GetParam();
    std::vector<std::string> ini = kIni;
    // Case lines are appended after the [Search] lines, so a bare key such as UseSmiles=0 or
    // Entires=0 lands in [Search] unless the case opens its own section first.
    ini.insert(ini.end(), c.ini.begin(), c.ini.end());
    WriteIni(ini);
    WriteMind(kMind);
    ASSERT_TRUE(Start());
    // Earlier lines give corrections a transcript to work on and fill the reply history.
    for (const auto& line : c.before)
        Say(line);
    Say(c.input);
    EXPECT_EQ(Lines(), c.transcript);
    EXPECT_FALSE(shell.busy) << "the busy cursor is put back";
    EXPECT_TRUE(shell.boxes.empty());
}

// Worked traces: "Привет " keeps its blank and becomes "Привет .", which misses the cue "Привет.",
// so the escape answers. With "\tПривет" the tab is kept, so the line again gets the escape. "**"
// on an empty transcript is answered as a plain line. "**a" after a greeting replaces the bot line
// with "a.". Entires=2 behaves like off, and an empty NotClear falls back to "Не понял.".
const TurnCase kTurns[] = {
    {"Blanks", {}, {}, "   ", {}},
    {"Empty", {}, {}, "", {}},
    {"LeadingBlanksGoMarkAdded", {}, {}, "  Привет", {"Привет.", "Здравствуй!"}},
    {"TabIsNotABlank", {}, {}, "\tПривет", {"\tПривет.", "Давай о другом."}},
    {"TrailingBlankStays", {}, {}, "Привет ", {"Привет .", "Давай о другом."}},
    {"OwnMarkKept", {}, {}, "Привет!", {"Привет!", "Давай о другом."}},
    {"PunctuationZeroAddsQuestionMark",
     {"[Dialog]", "Punctuation=0"},
     {},
     "Привет",
     {"Привет?", "Давай о другом."}},
    {"PunctuationSevenAddsQuestionMark",
     {"[Dialog]", "Punctuation=7"},
     {},
     "Привет",
     {"Привет?", "Давай о другом."}},
    {"SmileEchoedAfterMark", {}, {}, "Привет ;-)", {"Привет ;-).", "Давай о другом.;-)"}},
    {"FirstSmileOfTheListWins", {}, {}, "Ура :-) :)", {"Ура :-) :).", "Давай о другом.:)"}},
    {"SmilesOff", {"UseSmiles=0"}, {}, "Привет ;-)", {"Привет ;-).", "Давай о другом."}},
    {"SmileNotInTheList", {"Smiles=:("}, {}, "Привет :)", {"Привет :).", "Давай о другом."}},
    {"TrainingOffKeepsStars",
     {"[Training]", "On=0"},
     {},
     "**Привет",
     {"**Привет.", "Давай о другом."}},
    {"StarsOnEmptyTranscriptAnswered", {}, {}, "**Привет", {"Привет.", "Здравствуй!"}},
    {"LoneStarsEndTheTurn", {}, {"Привет"}, "**", {"Привет.", "Здравствуй!"}},
    {"StarsWithMarkOnlyEndTheTurn", {}, {"Привет"}, "**!", {"Привет.", "Здравствуй!"}},
    {"ShortCorrection", {}, {"Привет"}, "**a", {"Привет.", "a."}},
    {"CorrectionTakesNoSmile", {}, {"Привет"}, "**Хорошо :)", {"Привет.", "Хорошо :)."}},
    {"EveryStrategyOffGivesFallback",
     {"Entires=0", "Escapes=0", "Initials=0", "[Training]", "On=0"},
     {},
     "Привет",
     {"Привет.", "Не понял."}},
    {"SwitchAtTwoIsOff", {"Entires=2"}, {}, "Привет", {"Привет.", "Давай о другом."}},
    {"OwnFallbackLine",
     {"Entires=0", "Escapes=0", "Initials=0", "NotClear=Что-что?"},
     {},
     "Привет",
     {"Привет.", "Что-что?"}},
    {"EmptyFallbackSetting",
     {"Entires=0", "Escapes=0", "Initials=0", "NotClear="},
     {},
     "Привет",
     {"Привет.", "Не понял."}},
    {"AnswersAreNotRepeated",
     {},
     {"Привет", "Привет"},
     "Привет",
     {"Привет.", "Здравствуй!", "Привет.", "Давай о другом.", "Привет.", "Поговорим?"}},
    {"FallbackEmptiesHistory",
     {},
     {"Привет", "Привет", "Привет", "Привет"},
     "Привет",
     {"Привет.", "Здравствуй!", "Привет.", "Давай о другом.", "Привет.", "Поговорим?", "Привет.",
      "Не понял.", "Привет.", "Здравствуй!"}},
};

// The case names become the test names, so each must be unique and usable in a gtest name.
INSTANTIATE_TEST_SUITE_P(Cases, SessionTurn, ::testing::ValuesIn(kTurns),
                         [](const auto& info) { return std::string(info.param.name); });

// Escapes and initials are off here, so any line other than the cue gets the fallback. User and
// Bot set the two colours checked below.
class SessionTurnFlow : public SessionFixture {
  protected:
    void SetUp() override {
        WriteIni({"[Search]", "MainWords=0", "KeyWords=0", "SpecWords=0", "Escapes=0", "Initials=0",
                  "[Colors]", "User=255", "Bot=65280"});
        WriteMind(kMind);
        ASSERT_TRUE(Start());
    }
    // Gives the tests direct access to the dialog's history and taught pairs.
    Dialog& D() { return session->dialog(); }
};

// A blank line leaves the input field as typed and never sets the busy cursor.
TEST_F(SessionTurnFlow, BlanksOnlyChangeNothing) {
    Say("   ");
    EXPECT_EQ(shell.input, "   ");
    EXPECT_EQ(shell.busy_calls, 0);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(SessionTurnFlow, LineWithoutMarkRefusedWhenAutoEndOff) {
    WriteIni({"[Dialog]", "AutoEnd=0"});
    Say("Привет");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Поставьте в конце предложения знак препинания!"});
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Exclamation);
    // The shell keeps the field in the code page, so it is converted before comparing.
    EXPECT_EQ(CpToUtf8(shell.input), "Привет") << "the field keeps the line as typed";
    EXPECT_TRUE(Lines().empty());
    EXPECT_FALSE(shell.busy);
    Say("Привет.");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Здравствуй!"}));
    EXPECT_EQ(shell.input, "") << "a finished turn clears the field";
}

// "Как дела?" gets the fallback, which goes into the history. The correction then replaces that
// bot line, teaches the pair "Как дела?" to "Хорошо, спасибо.", and takes the fallback out of the
// history.
TEST_F(SessionTurnFlow, CorrectionTeachesAndIsUsedAtOnce) {
    Say("Как дела?");
    EXPECT_EQ(Utf8(D().m_replyHistory), std::vector<std::string>{"Не понял."});
    Say("**Хорошо, спасибо");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Как дела?", "Хорошо, спасибо."}));
    EXPECT_EQ(Utf8(D().m_trainCues), std::vector<std::string>{"Как дела?"});
    EXPECT_EQ(Utf8(D().m_trainAnswers), std::vector<std::string>{"Хорошо, спасибо."});
    EXPECT_TRUE(D().m_replyHistory.empty()) << "the corrected answer left the history";
    EXPECT_EQ(D().m_lastTrainCount, 1);
    EXPECT_EQ(session->lastAnswer().strategy, Strategy::Correction);

    // Correcting the correction replaces the pair; the history loses nothing more.
    D().m_replyHistory.push_back(Utf8ToCp("Старое."));
    Say("**Отлично");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Как дела?", "Отлично."}));
    EXPECT_EQ(Utf8(D().m_trainAnswers), std::vector<std::string>{"Отлично."});
    EXPECT_EQ(Utf8(D().m_replyHistory), std::vector<std::string>{"Старое."});

    // The taught pair answers a different but close line at once, and the strategy is reported as
    // Trained.
    Say("Как твои дела?");
    EXPECT_EQ(Lines().back(), "Отлично.");
    EXPECT_EQ(session->lastAnswer().strategy, Strategy::Trained);
    Say("Как твои дела?");
    EXPECT_EQ(Lines().back(), "Не понял.") << "a taught answer is not given twice";
    EXPECT_EQ(Utf8(D().m_replyHistory), std::vector<std::string>{"Не понял."});
    Say("Как дела?");
    EXPECT_EQ(Lines().back(), "Отлично.") << "history emptied by the fallback";
}

// With UseNow=0 a taught pair is not used yet. Saying the same correction again only shows the
// line: no second pair is added and the history is left as it was.
TEST_F(SessionTurnFlow, RepeatedCorrectionOnlyShowsTheLine) {
    WriteIni({"[Training]", "UseNow=0", "[Search]", "Escapes=0", "Initials=0", "MainWords=0",
              "KeyWords=0", "SpecWords=0"});
    Say("Как дела?");
    Say("**Хорошо");
    Say("Как дела?");
    EXPECT_EQ(Lines().back(), "Не понял.") << "UseNow=0: taught pairs wait";
    // Copied so the history after the repeated correction can be compared with it.
    const StringList history = D().m_replyHistory;
    Say("**Хорошо");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Как дела?", "Хорошо.", "Как дела?", "Хорошо."}));
    EXPECT_EQ(D().m_trainCues.size(), 1u);
    EXPECT_EQ(D().m_replyHistory, history);
    EXPECT_EQ(D().m_lastTrainCount, 3);
}

// The transcript holds a bot line with no user line before it. The correction replaces that line
// but teaches nothing, since there is no cue, and the history is left untouched.
TEST_F(SessionTurnFlow, CorrectionWithoutCueKeepsLinesAndShowsReply) {
    session->transcript().AddLine(Utf8ToCp("Сам с собой."), 7);
    D().m_replyHistory.push_back(Utf8ToCp("Сам с собой."));
    Say("**Ура");
    EXPECT_EQ(Lines(), std::vector<std::string>{"Ура."});
    EXPECT_TRUE(D().m_trainCues.empty());
    EXPECT_TRUE(D().m_trainAnswers.empty());
    EXPECT_EQ(Utf8(D().m_replyHistory), std::vector<std::string>{"Сам с собой."});
    Say("Привет");  // the dialog goes on normally
    EXPECT_EQ(Lines().back(), "Здравствуй!");
}

// Colour follows the line's index: even indices get the user colour and odd ones the bot colour.
// RecolorLines with parity 1 recolours only the odd lines and leaves the text as it was.
TEST_F(SessionTurnFlow, ColoursFollowParityAndRecolour) {
    Say("Привет");
    Say("Как дела?");
    Say("**Хорошо");
    std::vector<Colour> colours;
    for (const auto& l : session->transcript().lines())
        colours.push_back(l.colour);
    EXPECT_EQ(colours, (std::vector<Colour>{255, 65280, 255, 65280}));
    EXPECT_EQ(session->transcript().GetCurSel(), 3);

    session->RecolorLines(0x123456, 1);
    colours.clear();
    for (const auto& l : session->transcript().lines())
        colours.push_back(l.colour);
    EXPECT_EQ(colours, (std::vector<Colour>{255, 0x123456, 255, 0x123456}));
    EXPECT_EQ(Lines(),
              (std::vector<std::string>{"Привет.", "Здравствуй!", "Как дела?", "Хорошо."}));

    // An odd count shifts the roles: the next user line takes the bot colour.
    session->transcript().DeleteLine(3);
    Say("Пока");
    EXPECT_EQ(session->transcript().GetColour(3), 65280u);
    EXPECT_EQ(session->transcript().GetColour(4), 255u);

    // Recolouring an empty transcript leaves no selection, which reads as -1.
    session->transcript().ResetContent();
    session->RecolorLines(1, 0);
    EXPECT_EQ(session->transcript().GetCurSel(), -1);
}

// The transcript and the history keep the echoed smile, but the exchange file gets the reply
// without it, in the code page. The path uses non-ASCII letters.
TEST_F(SessionTurnFlow, ExchangeFileGetsReplyWithoutSmile) {
    const auto ext = dir / std::filesystem::path(u8"обмен.tmp");
    WriteIni({"[External]", "Write=1", "ExtFile=" + PathToUtf8(ext)});
    Say("Привет :)");
    EXPECT_EQ(Lines().back(), "Давай о другом.:)");
    EXPECT_EQ(Utf8(D().m_replyHistory), std::vector<std::string>{"Давай о другом.:)"});
    EXPECT_EQ(CpToUtf8(ReadAll(ext)), "Давай о другом.");
    // A correction writes the taught line to the exchange file in place of a reply.
    Say("**Ну привет");  // a correction writes the taught line
    EXPECT_EQ(CpToUtf8(ReadAll(ext)), "Ну привет.");
}

// With ExtFile empty, the file is external.tmp in the current directory. The directory is restored
// before the checks so later tests do not run in the temporary one.
TEST_F(SessionTurnFlow, ExchangeFileDefaultsToCurrentDirectory) {
    WriteIni({"[External]", "Write=1", "ExtFile="});
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    Say("Привет");
    std::filesystem::current_path(cwd);
    EXPECT_EQ(CpToUtf8(ReadAll(dir / "external.tmp")), "Здравствуй!");
}

// The SetUp settings have no [External] section, so nothing is written at first. An unwritable
// path still lets both lines be shown, with no message box.
TEST_F(SessionTurnFlow, ExchangeFileNotWrittenWhenOffOrUnwritable) {
    Say("Привет");
    EXPECT_FALSE(std::filesystem::exists(dir / "external.tmp"));
    WriteIni({"[External]", "Write=1", "ExtFile=" + (dir / "no" / "such" / "x.tmp").string()});
    Say("Привет");
    EXPECT_EQ(Lines().size(), 4u) << "the exchange is shown all the same";
    EXPECT_TRUE(shell.boxes.empty());
}

// Raw bytes are put straight into the field and OnGetReply is called, so no conversion happens
// before the session sees them. "**" and "   **" end the turn with nothing added. A lone "*" and a
// tab are ordinary lines and get two lines each.
TEST_F(SessionTurnFlow, BadLinesNeverBreakATurn) {
    // Raw bytes, as a front-end might pass them; delta: lines the turn adds.
    const struct {
        std::string line;
        int delta;
    } cases[] = {
        {std::string(100 * 1024, 'x'), 2},
        {std::string("\x01\x02\x1b[31m", 7), 2},
        {std::string("a\0b", 3), 2},
        {"\xff\xfe\x80", 2},
        {"**", 0},
        {"   **", 0},
        {"** ", 0},  // a correction to " .": replaces the bot line
        {"*", 2},
        {"\xf0\x9f\x98\x80 \xe6\xbc\xa2", 2},
        {std::string(5000, '?'), 2},
        {std::string(3000, '.'), 2},
        {"\t", 2},
    };
    // Running line count after each case, which makes a wrong delta visible at the case where it
    // happens.
    int expected = 0;
    for (const auto& c : cases) {
        shell.input = c.line;
        session->OnGetReply();
        expected += c.delta;
        EXPECT_EQ(session->transcript().GetCount(), expected) << c.line.substr(0, 20);
        EXPECT_FALSE(shell.busy);
    }
}

}  // namespace
}  // namespace tn3::testing
