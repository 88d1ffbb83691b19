// The dialog commands, timers, exchange file, updates and imports through
// ChatSession and the fake Shell: each test writes a settings file and a mind
// file into a scratch directory, starts a session there and drives it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "app/chat_session.h"
#include "conversation_fixture.h"
#include "fake_shell.h"
#include "session_fixture.h"
#include "test_os.h"
#include "text/cp1251.h"
#include "text/lines.h"

namespace tn3 {
namespace {

using testing::FakeShell;
using testing::FileText;

using namespace dialogtest;

// Counts the entries of a list that equal the CP1251 bytes of a UTF-8 string, so expectations can
// be written in readable UTF-8 while the mind's lists hold CP1251 text.
template <class List>
std::size_t Count(const List& list, const std::string& utf8) {
    return std::count(list.begin(), list.end(), Utf8ToCp1251(utf8));
}

// Three cue/answer pairs, giving three cues at start; "Как дела?" is both the first answer and the
// second cue, so "Привет." draws "Как дела?" and the user's next line can be learned as the answer
// to it.
const std::vector<std::string> kMind = {
    "Привет.",   "Как дела?",    //
    "Как дела?", "Хорошо.",      //
    "Пока.",     "До встречи.",  //
};

class DialogsSession : public testing::SessionFixture {
  protected:
    // Replaces the whole settings file with the given text; an empty text leaves no keys set, so
    // every setting takes its default.
    void Ini(const std::string& text) { WriteBytes(dir / "tn3.ini", text); }
    // A started session whose start-up captions and boxes are forgotten.
    void Begin(const std::vector<std::string>& mind = kMind) {
        // Each call rewrites the mind file and starts a session, so a loop that calls it once per
        // round begins each round from the same knowledge base.
        WriteMind(mind);
        ASSERT_TRUE(Start());
        // The start's own captions and boxes are dropped, so counts such as 28 captions after 28
        // ticks, or one box after a command, see only what the test itself caused.
        shell.captions.clear();
        shell.boxes.clear();
    }
    // Sends n timer events in a row to one timer, by default the idle timer that drives thoughts.
    void Ticks(int n, int id = kIdleTimer) {
        for (int i = 0; i < n; ++i)
            session->OnTimer(id);
    }
};

// ---- New dialog, add to memory, offer ---------------------------------------

struct NewDialogCase {
    // Shown in place of the case's bytes in test listings.
    const char* name;
    const char* ini;
    // The yes/no replies the fake shell gives to questions, in order.
    std::deque<bool> answers;
    // Whether the new-dialog command must ask exactly one question.
    bool asked;
    bool learned;  // the dialog reached the mind file
    // Whether dialogs.txt must exist after the command.
    bool logged;
};

// The case's name, in test listings in place of a dump of its bytes.
void PrintTo(const NewDialogCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsNewDialog : public DialogsSession,
                         public ::testing::WithParamInterface<NewDialogCase> {};

// Two exchanges are made, then a new dialog is started under each table case's settings and
// answers; the checks cover the question, the cleared dialog, the mind file and the log.
TEST_P(DialogsNewDialog, OffersLogsClearsSavesAndReloads) {
    const NewDialogCase& c = GetParam();
    Ini(c.ini);
    Begin();
    Say("Привет.");
    Say("Отлично.");  // "Как дела?" -> "Отлично." becomes a pair of this dialog
    // "Отлично." matches no cue of kMind, so the bot answers "Не понял." and the transcript has
    // four lines.
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?", "Отлично.", "Не понял."}));
    // Queued before the command so the question, if one is asked, takes its answer from the case.
    shell.yes_no_answers = c.answers;
    // A marker in the input field: a new dialog must leave it as it is.
    shell.input = "typed";

    session->OnNewDialog();

    // Only the AddToMem=0 and AddToMem=2 cases expect a question.
    EXPECT_EQ(shell.questions.size(), c.asked ? 1u : 0u);
    EXPECT_EQ(session->transcript().GetCount(), 0);
    EXPECT_TRUE(session->dialog().m_replyHistory.empty());
    EXPECT_EQ(shell.input, "typed");
    EXPECT_FALSE(session->closed());
    // The knowledge base in memory is the mind file just written.
    const std::string file = ReadBytes(dir / "mind.dat");
    // A learned dialog reaches the file as an " <INITIAL>" marker line followed by its opening
    // line, in CP1251 with CRLF line ends.
    EXPECT_EQ(file.find(Utf8ToCp1251(" <INITIAL>\r\nПривет.\r\n")) != std::string::npos, c.learned);
    EXPECT_EQ(Count(session->mind().initials(), "Привет."), c.learned ? 1u : 0u);
    // Three cues from kMind, plus one for the learned pair "Как дела?" -> "Отлично.".
    EXPECT_EQ(session->mind().cues().size(), c.learned ? 4u : 3u);
    EXPECT_EQ(std::filesystem::exists(dir / "dialogs.txt"), c.logged);
    if (c.logged) {
        // The log entry is the four transcript lines and an " <END>" line.
        EXPECT_EQ(ReadBytes(dir / "dialogs.txt"),
                  FileText({"Привет.", "Как дела?", "Отлично.", "Не понял.", " <END>", ""}));
    }
}

// Defaults learns without asking; SaveToFile=1 also logs; AddToMem=0 asks and learns on yes; a no
// there still logs and reloads but learns nothing; AddToMem=2 asks too, and its no learns nothing.
// The last argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsNewDialog,
    ::testing::Values(
        NewDialogCase{"Defaults", "", {}, false, true, false},
        NewDialogCase{"LogOn", "[Dialog]\nSaveToFile=1\n", {}, false, true, true},
        NewDialogCase{"AskedYes", "[Dialog]\nAddToMem=0\n", {true}, true, true, false},
        NewDialogCase{"AskedNoStillLogsAndReloads",
                      "[Dialog]\nAddToMem=0\nSaveToFile=1\n",
                      {false},
                      true,
                      false,
                      true},
        NewDialogCase{"AddToMemTwoAsks", "[Dialog]\nAddToMem=2\n", {false}, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The save works, but the reload that follows reads with a fault, so the session ends with the
// same box as a start without a mind file.
TEST_F(DialogsSession, NewDialogWhoseReloadFailsClosesAsAtStart) {
    Begin();
    Say("Привет.");
    env.fail_read = true;
    session->OnNewDialog();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Файл базы данных не найден!"});
    EXPECT_TRUE(session->closed());
    EXPECT_TRUE(shell.ended);
}

// Rename fails, so the save fails; the dialog is still cleared and the session stays open.
TEST_F(DialogsSession, NewDialogWhoseSaveFailsKeepsWhatWasLearned) {
    Begin();
    Say("Привет.");
    env.fail_rename = true;
    session->OnNewDialog();
    ASSERT_EQ(shell.boxes.size(), 1u);
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_FALSE(session->closed());
    EXPECT_EQ(session->transcript().GetCount(), 0);
    EXPECT_TRUE(session->dialog().m_replyHistory.empty());
    // The file holds exactly what Begin wrote: the failed save left it whole.
    EXPECT_EQ(ReadBytes(dir / "mind.dat"), FileText(kMind));
    // Not reloaded from the old file: the dialog stays learned and reaches
    // the file at the next save that works.
    EXPECT_EQ(Count(session->mind().initials(), "Привет."), 1u);
    // With the fault gone, the save at close works and shows the dialog was kept in memory.
    env.fail_rename = false;
    session->OnCancel();
    EXPECT_NE(ReadBytes(dir / "mind.dat").find(Utf8ToCp1251(" <INITIAL>\r\nПривет.\r\n")),
              std::string::npos);
}

TEST_F(DialogsSession, AddToMemoryTwiceLearnsOnceAndTellsEachTime) {
    Begin();
    session->OnAddDialogToMemory();  // empty: nothing, no message
    EXPECT_TRUE(shell.boxes.empty());
    // With an empty transcript no initial line is learned.
    EXPECT_TRUE(session->mind().initials().empty());

    Say("Привет.");
    Say("Отлично.");
    session->OnAddDialogToMemory();
    // The second add gives a box again but learns nothing more: initials keep one "Привет." and
    // cues stay at four.
    session->OnAddDialogToMemory();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Текущий диалог добавлен в память.",
                                                    "Текущий диалог добавлен в память."}));
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(Utf8(session->mind().initials()), std::vector<std::string>{"Привет."});
    EXPECT_EQ(Count(session->mind().cues(), "Как дела?"), 2u);  // the file's pair and the dialog's
    EXPECT_EQ(session->mind().cues().size(), 4u);
    // Nothing is written until the next new dialog or close.
    EXPECT_EQ(ReadBytes(dir / "mind.dat"), FileText(kMind));
}

// Two offers of the same dialog each append its taught pair again, while the dialog's own taught
// list keeps one entry.
TEST_F(DialogsSession, EveryOfferAppendsTheTaughtPairsAgain) {
    Begin();
    Say("Пока.");
    // The "**" line replaces the bot's answer to "Пока." with the typed text, a full stop added,
    // and teaches it; no bot reply follows.
    Say("**Счастливо");
    ASSERT_EQ(Lines(), (std::vector<std::string>{"Пока.", "Счастливо."}));
    // Load dialog offers the dialog even when its file choice is cancelled.
    session->OnLoadDialog();
    // No file answer is queued, so both file choices are cancelled and the transcript is not
    // replaced.
    session->OnLoadDialog();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Пока.", "Счастливо."}));
    // Three entries: the file's own "Пока." pair and the taught pair appended at each of the two
    // offers.
    EXPECT_EQ(Count(session->mind().cues(), "Пока."),
              3u);  // the file's pair and twice the taught one
    EXPECT_EQ(Count(session->mind().answers(), "Счастливо."), 2u);
    // Offering does not use up the dialog's taught list.
    EXPECT_EQ(session->dialog().m_trainCues.size(), 1u);
}

// ---- Undo, copy, layout ------------------------------------------------------

struct UndoSessionCase {
    const char* name;
    const char* ini;
    // Taught pairs left after both exchanges are undone.
    std::size_t taughtAfter;
};

void PrintTo(const UndoSessionCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsUndo : public DialogsSession, public ::testing::WithParamInterface<UndoSessionCase> {};

// Three exchanges' worth: "Привет." -> "Как дела?", replaced by the taught "Здравствуй.", then
// "Как дела?" -> "Хорошо."; each undo removes one user line with its reply and moves the selection
// to the new last line, or to -1 when none is left.
TEST_P(DialogsUndo, RemovesTheExchangeAndItsTaughtPairOnlyWhenTrainingIsSet) {
    Ini(GetParam().ini);
    Begin();
    Say("Привет.");
    Say("**Здравствуй");
    Say("Как дела?");
    ASSERT_EQ(session->dialog().m_trainCues.size(), 1u);
    session->OnUndoLine();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Здравствуй."}));
    EXPECT_EQ(session->transcript().GetCurSel(), 1);
    session->OnUndoLine();
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(session->transcript().GetCurSel(), -1);
    // The taught pair goes with its exchange only when both On and UseNow are set.
    EXPECT_EQ(session->dialog().m_trainCues.size(), GetParam().taughtAfter);
    EXPECT_EQ(session->dialog().m_trainAnswers.size(), GetParam().taughtAfter);
    session->OnUndoLine();  // nothing left: nothing happens
    EXPECT_TRUE(Lines().empty());
}

// No settings and On=1 alone both keep the taught pair; On=1 with UseNow=1 drops it.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsUndo,
    ::testing::Values(UndoSessionCase{"NoSettingsKeepsTaught", "", 1u},
                      UndoSessionCase{"OnOnlyKeepsTaught", "[Training]\nOn=1\n", 1u},
                      UndoSessionCase{"BothDropTaught", "[Training]\nOn=1\nUseNow=1\n", 0u}),
    [](const auto& info) { return std::string(info.param.name); });

// Copy takes the selected line only: no line or no selection copies nothing, and a missing
// clipboard leaves the old content without a message.
TEST_F(DialogsSession, CopyTakesTheSelectedLineOnly) {
    Begin();
    session->OnCopyLine();
    EXPECT_EQ(shell.clipboard, "");
    Say("Привет.");
    session->transcript().SetCurSel(-1);
    session->OnCopyLine();
    EXPECT_EQ(shell.clipboard, "");
    session->transcript().SetCurSel(1);
    session->OnCopyLine();
    EXPECT_EQ(Cp1251ToUtf8(shell.clipboard), "Как дела?");
    shell.clipboard_available = false;
    session->transcript().SetCurSel(0);
    session->OnCopyLine();  // no clipboard: no effect, no message
    EXPECT_EQ(Cp1251ToUtf8(shell.clipboard), "Как дела?");
    EXPECT_TRUE(shell.boxes.empty());
}

// Retyping maps keys between the Latin and Russian layouts: "Ghbdtn" becomes "Привет", "," becomes
// "б", digits and spaces stay; back the other way the Russian "." key gives "/".
TEST_F(DialogsSession, RetypesTheInputFieldBothWays) {
    Begin();
    shell.input = "Ghbdtn, vbh! 123";
    session->OnEngToRus();
    EXPECT_EQ(Cp1251ToUtf8(shell.input), "Приветб мир! 123");
    // The retyped text is also what the dialog holds as its input.
    EXPECT_EQ(session->dialog().m_input, shell.input);
    shell.input = Utf8ToCp1251("руддщ.");
    session->OnRusToEng();
    EXPECT_EQ(shell.input, "hello/");
    // Retyping sends nothing to the transcript.
    EXPECT_TRUE(Lines().empty());
}

// ---- Dialog files ------------------------------------------------------------

TEST_F(DialogsSession, SavedDialogLoadsBackWithColoursAndHistory) {
    // Distinct user and bot colours, so each loaded line's colour shows whose line it is.
    Ini("[Colors]\nUser=17\nBot=34\n");
    Begin();
    Say("Привет.");
    Say("Хорошо.");
    // The path the fake save-file choice returns.
    shell.file_answers.push_back(dir / "d.txt");
    session->OnSaveDialog();
    ASSERT_EQ(shell.file_choices.size(), 1u);
    // The save choice offers all files, no default extension, and asks before overwriting.
    EXPECT_EQ(Cp1251ToUtf8(shell.file_choices[0].filter), "Все файлы (*.*)|*.*||");
    EXPECT_EQ(shell.file_choices[0].default_ext, "");
    EXPECT_TRUE(shell.file_choices[0].overwrite_prompt);
    // A saved dialog is the transcript lines alone, without the " <END>" line the log adds.
    EXPECT_EQ(ReadBytes(dir / "d.txt"), FileText({"Привет.", "Как дела?", "Хорошо.", "Не понял."}));

    // Clears the transcript, so the load below is seen putting it back.
    session->OnNewDialog();
    shell.file_answers.push_back(dir / "d.txt");
    session->OnLoadDialog();
    EXPECT_TRUE(shell.file_choices[1].must_exist);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?", "Хорошо.", "Не понял."}));
    // Even lines take the user colour, odd lines the bot colour.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(session->transcript().GetColour(i), i % 2 ? 34u : 17u);
    // The reply history is rebuilt from the odd, bot lines.
    EXPECT_EQ(Utf8(session->dialog().m_replyHistory),
              (std::vector<std::string>{"Как дела?", "Не понял."}));
    // The loaded history keeps the bot from repeating itself.
    Say("Привет.");
    EXPECT_NE(Lines().back(), "Как дела?");
}

TEST_F(DialogsSession, LoadDialogOfAnyContent) {
    Ini("[Dialog]\nSaveToFile=1\n");
    Begin();
    Say("Пока.");
    // An odd number of lines, an empty line, binary bytes.
    WriteBytes(dir / "odd.txt", std::string("a\r\n\r\n\x01\x00\xff\n", 9));
    shell.file_answers.push_back(dir / "odd.txt");
    session->OnLoadDialog();
    // Three lines, an odd count, so an empty fourth line fills the last bot place.
    EXPECT_EQ(session->transcript().GetCount(), 4);
    EXPECT_EQ(session->transcript().GetText(2), std::string("\x01\x00\xff", 3));
    EXPECT_EQ(session->transcript().GetText(3), "");
    // Both bot lines, the second and fourth, are empty.
    EXPECT_EQ(session->dialog().m_replyHistory, (StringList{"", ""}));
    // The dialog before was offered and logged.
    EXPECT_EQ(Count(session->mind().initials(), "Пока."), 1u);
    EXPECT_EQ(ReadBytes(dir / "dialogs.txt"), FileText({"Пока.", "До встречи.", " <END>", ""}));

    // A file gone after the choice leaves an empty transcript and says nothing.
    shell.file_answers.push_back(dir / "gone.txt");
    session->OnLoadDialog();
    EXPECT_EQ(session->transcript().GetCount(), 0);
    EXPECT_TRUE(shell.boxes.empty());
    // The saved dialog file over a folder is not written, and nothing is told.
    std::filesystem::create_directory(dir / "folder");
    Say("Привет.");
    // The chosen save path names a folder.
    shell.file_answers.push_back(dir / "folder");
    session->OnSaveDialog();
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder"));
    EXPECT_TRUE(shell.boxes.empty());
}

// ---- Thoughts and self-talk ----------------------------------------------------

std::vector<std::string> WithThoughts(const std::vector<std::string>& thoughts) {
    // The kMind pairs, then each thought as a " <THOUGHT>" marker line followed by its text.
    std::vector<std::string> lines = kMind;
    for (const auto& t : thoughts) {
        lines.push_back(" <THOUGHT>");
        lines.push_back(t);
    }
    return lines;
}

// With default settings every seventh tick says the next thought in file order and the others show
// the program's caption; 28 ticks give four thoughts, the fourth wrapping back to the first.
TEST_F(DialogsSession, ThoughtsComeInOrderEverySeventhTickAndWrap) {
    Begin(WithThoughts({"Думаю 0", "Думаю 1", "Думаю 2"}));
    Say("Привет.");
    Ticks(28);
    ASSERT_EQ(shell.captions.size(), 28u);
    std::vector<std::string> thoughts;
    for (std::size_t i = 0; i < shell.captions.size(); ++i) {
        if (shell.captions[i] == kAppCaption)
            continue;
        // A thought falls only on ticks 6, 13, 20 and 27, counted from zero.
        EXPECT_EQ(i % 7, 6u) << i;
        thoughts.push_back(Cp1251ToUtf8(shell.captions[i]));
    }
    EXPECT_EQ(thoughts, (std::vector<std::string>{"Думаю 0", "Думаю 1", "Думаю 2", "Думаю 0"}));
}

// With ThoughtsFreq=1 every second tick is a thought tick, and no thought is said while the
// transcript is empty.
TEST_F(DialogsSession, ThoughtWaitsForTheFirstLine) {
    Ini("[Memory]\nThoughtsFreq=1\n");
    Begin(WithThoughts({"Думаю 0", "Думаю 1"}));
    Ticks(6);  // three thought ticks with an empty transcript show nothing
    EXPECT_EQ(shell.captions, std::vector<std::string>(3, kAppCaption));
    Say("Привет.");
    // Two more ticks reach the next thought tick, which now says the first thought.
    Ticks(2);
    EXPECT_EQ(Cp1251ToUtf8(shell.captions.back()), "Думаю 0");
}

struct QuietCase {
    const char* name;
    const char* ini;
    // Thought lines appended to kMind for the case.
    std::vector<std::string> thoughts;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
    *os << c.name;
}

class DialogsQuietTimer : public DialogsSession, public ::testing::WithParamInterface<QuietCase> {};

// With the thoughts of each case, 30 ticks touch no caption, no pane and open no box.
TEST_P(DialogsQuietTimer, TouchesNothing) {
    Ini(GetParam().ini);
    Begin(WithThoughts(GetParam().thoughts));
    Say("Привет.");
    // Hides the transcript, so a tick that showed it again would be seen.
    shell.visible[static_cast<int>(Pane::Transcript)] = false;
    Ticks(30);
    EXPECT_TRUE(shell.captions.empty());
    EXPECT_FALSE(shell.visible[static_cast<int>(Pane::Transcript)]);
    EXPECT_TRUE(shell.app_boxes.empty());
}

// No thoughts at all; ThoughtsOn=0 even with a command thought; ThoughtsOn=2, which these checks
// show acts as off.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsQuietTimer,
    ::testing::Values(QuietCase{"NoThoughts", "", {}},
                      QuietCase{"ThoughtsOff", "[Memory]\nThoughtsOn=0\n", {"#MSG x", "Думаю"}},
                      QuietCase{"ThoughtsTwo", "[Memory]\nThoughtsOn=2\n", {"Думаю"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ThoughtsFreq of zero or below acts like the default: the first thought comes on the seventh
// tick, index 6.
TEST_F(DialogsSession, ThoughtsFreqBelowOneCountsAsSix) {
    for (const char* ini : {"[Memory]\nThoughtsFreq=0\n", "[Memory]\nThoughtsFreq=-3\n"}) {
        Ini(ini);
        Begin(WithThoughts({"Думаю"}));
        Say("Привет.");
        Ticks(7);
        EXPECT_EQ(Cp1251ToUtf8(shell.captions[6]), "Думаю") << ini;
    }
}

TEST_F(DialogsSession, CommandThoughtsRunEvenWithAnEmptyTranscript) {
    // Every second tick is a thought tick; the span 6000 shows the idle timer restarted at its own
    // span after the box.
    Ini("[Memory]\nThoughtsFreq=1\nTimerSpan=6000\n");
    Begin(WithThoughts({"#MSG Привет", "#HIDE SELF", "#msg нет", "#MOVE 10:20"}));
    // Ticks that arrive while the box is open go on without running it again.
    int inner = 0;
    shell.on_box = [&] {
        if (inner++ < 3)
            session->OnTimer(kIdleTimer);
    };
    // The second tick runs "#MSG Привет", which opens the box; the ticks sent from inside it do
    // not open another.
    Ticks(2);
    EXPECT_EQ(Utf8(shell.app_boxes), std::vector<std::string>{"Привет"});
    EXPECT_EQ(shell.timers[kIdleTimer], 6000);
    shell.on_box = nullptr;
    // Command thoughts leave the caption as it is.
    for (const auto& c : shell.captions)
        EXPECT_EQ(c, kAppCaption);

    // The tick inside the box was a restoring one, so the next says a thought.
    Ticks(1);
    // "#HIDE SELF" hides the window.
    EXPECT_FALSE(shell.visible[static_cast<int>(Pane::Window)]);
    Ticks(1);  // restoring: shown again
    EXPECT_TRUE(shell.visible[static_cast<int>(Pane::Window)]);
    Ticks(3);  // "#msg нет" does nothing, a restoring tick, then "#MOVE 10:20"
    EXPECT_EQ(shell.moves, (std::vector<std::pair<int, int>>{{10, 20}}));
    EXPECT_EQ(shell.app_boxes.size(), 1u);
    // No command thought adds a line to the transcript.
    EXPECT_TRUE(Lines().empty());
}

// A self-talk step answers the transcript's last line as if the user had said it: "Как дела?"
// draws "Хорошо.", coloured as a user line, so the user and bot colours trade places from then on.
TEST_F(DialogsSession, SelfTalkAnswersTheLastLineAndShiftsParity) {
    Ini("[Dialog]\nSelfTalk=1\n[Colors]\nUser=17\nBot=34\n");
    Begin();
    session->SelfTalkStep();  // empty transcript: nothing
    EXPECT_TRUE(Lines().empty());
    Say("Привет.");
    session->SelfTalkStep();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?", "Хорошо."}));
    EXPECT_EQ(session->transcript().GetColour(1), 34u);
    EXPECT_EQ(session->transcript().GetColour(2), 17u);
    // After a step the dialog's self-talk flag is off.
    EXPECT_FALSE(session->dialog().m_selfTalk);
    // The input field is left empty.
    EXPECT_EQ(shell.input, "");
    // The next user line now lands on an odd position, in the bot colour.
    Say("Пока.");
    EXPECT_EQ(session->transcript().GetColour(3), 34u);
}

// Without SelfTalk set, a step adds nothing.
TEST_F(DialogsSession, SelfTalkOffOrEmptyLastLineDoesNothing) {
    Begin();
    Say("Привет.");
    session->SelfTalkStep();
    EXPECT_EQ(Lines().size(), 2u);

    Ini("[Dialog]\nSelfTalk=1\n");
    WriteBytes(dir / "e.txt", "u\r\n");  // loads with an empty bot line
    shell.file_answers.push_back(dir / "e.txt");
    session->OnLoadDialog();
    // The last line is the empty bot line, so there is nothing to answer.
    session->SelfTalkStep();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"u", ""}));
}

// ---- Exchange file ---------------------------------------------------------------

TEST_F(DialogsSession, F4ReadsTheFirstLineAndAnswersWithNoEnter) {
    // Method=0 reads the exchange file on command; Write=1 sends the answer into it. Only the
    // first line is taken, "Пока." is ignored.
    const auto ext = dir / "ext.tmp";
    Ini("[External]\nRead=1\nMethod=0\nWrite=1\nExtFile=" + ext.string() + "\n");
    Begin();
    WriteBytes(ext, FileText({"Привет.", "Пока."}));
    session->OnReadExternal();
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?"}));
    // The answer replaces the file's content, with no line end.
    EXPECT_EQ(ReadBytes(ext), Utf8ToCp1251("Как дела?"));
    EXPECT_EQ(shell.input, "");
}

TEST_F(DialogsSession, F4WithoutNoEnterLeavesTheLineInTheField) {
    const auto ext = dir / "ext.tmp";
    Ini("[External]\nRead=1\nNoEnter=0\nExtFile=" + ext.string() + "\n");
    Begin();
    WriteBytes(ext, FileText({"Привет."}));
    session->OnReadExternal();
    // NoEnter=0 puts the read line into the field without sending it.
    EXPECT_EQ(Cp1251ToUtf8(shell.input), "Привет.");
    EXPECT_TRUE(Lines().empty());
    session->OnGetReply();  // Enter sends it
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?"}));
}

// A missing file and an empty file both empty the input field and add no line.
TEST_F(DialogsSession, F4OnAMissingOrEmptyFileResetsTheField) {
    const auto ext = dir / "ext.tmp";
    Ini("[External]\nRead=1\nExtFile=" + ext.string() + "\n");
    Begin();
    shell.input = "typed";
    session->OnReadExternal();  // missing
    EXPECT_EQ(shell.input, "");
    WriteBytes(ext, "");
    shell.input = "typed";
    session->OnReadExternal();  // empty
    EXPECT_EQ(shell.input, "");
    EXPECT_TRUE(Lines().empty());
}

TEST_F(DialogsSession, F4DoesNothingUnlessReadOnAndMethodZero) {
    const auto ext = dir / "ext.tmp";
    // Read off, Method 1, and Read left unset: none of these reads the file on command.
    for (const char* sw : {"Read=0\nMethod=0\n", "Read=1\nMethod=1\n", "Method=0\n"}) {
        Ini(std::string("[External]\n") + sw + "ExtFile=" + ext.string() + "\n");
        Begin();
        WriteBytes(ext, FileText({"Привет."}));
        shell.input = "typed";
        session->OnReadExternal();
        EXPECT_EQ(shell.input, "typed") << sw;
        EXPECT_TRUE(Lines().empty()) << sw;
    }
}

// With Method=1 the exchange timer reads the file on each tick, stops itself while it works and
// restarts afterwards.
TEST_F(DialogsSession, TimerTwoReadsWithItsTimerStoppedAndRestarts) {
    const auto ext = dir / "ext.tmp";
    const std::string ini = "[External]\nRead=1\nMethod=1\nExtFile=" + ext.string() + "\n";
    // A line without its mark is refused with a box: the timer is stopped meanwhile.
    Ini(ini + "TimeOut=0\n[Dialog]\nAutoEnd=0\n");
    Begin();
    WriteBytes(ext, "no mark");
    bool runningInBox = true;
    // Records whether the exchange timer is running while the box is open.
    shell.on_box = [&] { runningInBox = shell.timers.count(kExchangeTimer) > 0; };
    session->OnTimer(kExchangeTimer);
    EXPECT_FALSE(runningInBox);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Поставьте в конце предложения знак препинания!"});
    // TimeOut is taken in seconds: 0 gives 5 ms, 2 gives 2000 ms.
    EXPECT_EQ(shell.timers[kExchangeTimer], 5);  // TimeOut 0 gives 5 ms
    EXPECT_TRUE(Lines().empty());

    // A changed TimeOut takes effect at the restart.
    Ini(ini + "TimeOut=2\n");
    WriteBytes(ext, FileText({"Привет."}));
    session->OnTimer(kExchangeTimer);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?"}));
    EXPECT_EQ(shell.timers[kExchangeTimer], 2000);
}

// Read off, Method 0 and Method 2: the exchange timer neither stops nor reads.
TEST_F(DialogsSession, TimerTwoIdleWhenReadOffOrMethodNotOne) {
    const auto ext = dir / "ext.tmp";
    for (const char* sw : {"Read=0\nMethod=1\n", "Read=1\nMethod=0\n", "Read=1\nMethod=2\n"}) {
        Ini(std::string("[External]\n") + sw + "ExtFile=" + ext.string() + "\n");
        Begin();
        WriteBytes(ext, FileText({"Привет."}));
        // Only stops made by this tick are counted.
        shell.timer_stops.clear();
        session->OnTimer(kExchangeTimer);
        EXPECT_TRUE(shell.timer_stops.empty()) << sw;
        EXPECT_TRUE(Lines().empty()) << sw;
    }
}

// A pipe as the exchange file: the command neither reads a line from it nor writes the answer into
// it, while typed lines still get answers.
TEST_F(DialogsSession, ExchangeFileThatIsAPipeIsNeitherReadNorWritten) {
    // A reader of our own keeps a write from waiting, so one would show here.
    testing::TestPipe fifo(dir / "ext.tmp", /*with_reader=*/true);
    ASSERT_FALSE(fifo.path().empty());
    Ini("[External]\nRead=1\nWrite=1\nExtFile=" + PathToUtf8(fifo.path()) + "\n");
    Begin();
    Say("Привет.");
    session->OnReadExternal();
    // Any byte written into the pipe would show here.
    EXPECT_EQ(fifo.Written(), "") << "the answer went into the pipe";
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Привет.", "Как дела?"}));
}

// ---- Update files and imports --------------------------------------------------

TEST_F(DialogsSession, UpdateMergesWithTheDuplicateCheck) {
    // "Привет." -> "Как дела?" is already known and is skipped; "Привет." -> "Салют!" is new, so
    // cues go from three to four.
    Begin();
    WriteBytes(dir / "u.bup", FileText({"Привет.", "Как дела?", "Привет.", "Салют!"}));
    // The second choice is the mind file itself.
    shell.file_answers = {dir / "u.bup", dir / "mind.dat"};
    session->OnAddUpdate();
    ASSERT_EQ(shell.file_choices.size(), 1u);
    // The update choice offers only .bup files, defaults to that extension and needs an existing
    // file.
    EXPECT_EQ(Cp1251ToUtf8(shell.file_choices[0].filter),
              "Файлы обновления для Тараруна (*.bup)|*.bup||");
    EXPECT_EQ(shell.file_choices[0].default_ext, "bup");
    EXPECT_TRUE(shell.file_choices[0].must_exist);
    EXPECT_EQ(Count(session->mind().answers(), "Салют!"), 1u);
    EXPECT_EQ(session->mind().cues().size(), 4u);
    // The mind file itself adds nothing and is still reported.
    session->OnAddUpdate();
    EXPECT_EQ(session->mind().cues().size(), 4u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Обновление добавлено в память!",
                                                    "Обновление добавлено в память!"}));
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Information);
    // Cancel: nothing.
    session->OnAddUpdate();
    EXPECT_EQ(shell.boxes.size(), 2u);
}

// With DupCheck=0 each update adds all its entries again, thoughts included.
TEST_F(DialogsSession, UpdateTwiceWithoutDuplicateCheckDoubles) {
    Ini("[Basic]\nDupCheck=0\n");
    Begin();
    WriteBytes(dir / "u.bup", FileText({"Ой.", "Ай.", " <THOUGHT>", "Хм"}));
    shell.file_answers = {dir / "u.bup", dir / "u.bup"};
    session->OnAddUpdate();
    session->OnAddUpdate();
    EXPECT_EQ(Count(session->mind().cues(), "Ой."), 2u);
    EXPECT_EQ(Count(session->mind().thoughts(), "Хм"), 2u);
}

// A missing file and a folder both give the not-found box, yet the session stays open and the
// knowledge base keeps its three cues.
TEST_F(DialogsSession, UpdateThatCannotBeReadIsToldButDoesNotClose) {
    Begin();
    std::filesystem::create_directory(dir / "gone.bup");
    shell.file_answers = {dir / "missing.bup", dir / "gone.bup"};
    session->OnAddUpdate();
    session->OnAddUpdate();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Файл базы данных не найден!",
                                                    "Файл базы данных не найден!"}));
    EXPECT_EQ(shell.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_FALSE(session->closed());
    EXPECT_FALSE(shell.ended);
    EXPECT_EQ(session->mind().cues().size(), 3u);
    // The session goes on as before.
    Say("Привет.");
    EXPECT_EQ(Lines().back(), "Как дела?");
}

// NUL, CR and 0xFF bytes, a 70000-character line, an empty thought and a line starting " |" all
// load, and the update is reported added.
TEST_F(DialogsSession, UpdateOfAnyContentLoadsByTheRules) {
    Begin();
    std::string junk =
        std::string("\0\r\n\xff\n", 5) + std::string(70000, '(') + "\n" + " <THOUGHT>\n\n |a\n";
    WriteBytes(dir / "junk.bup", junk);
    shell.file_answers = {dir / "junk.bup"};
    session->OnAddUpdate();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Обновление добавлено в память!"});
    EXPECT_FALSE(session->closed());
}

TEST_F(DialogsSession, ImportTakesOpeningLinesAndPairsOnce) {
    Begin();
    WriteBytes(dir / "c.txt", FileText({"-----", "Здравствуй!", "0", "Привет.", "1", "Как дела?",
                                        "Хорошо.", "Лишняя.", "-----", "Добрый день!", "Ты кто?",
                                        "", "Ну--ну---", "Я программа.", "", "Пустой ответ"}));
    // The third choice names a missing file, which gives the error box.
    shell.file_answers = {dir / "c.txt", dir / "c.txt", dir / "missing.txt"};
    session->OnImportDialogs();
    EXPECT_EQ(shell.file_choices[0].default_ext, "txt");
    EXPECT_EQ(Cp1251ToUtf8(shell.file_choices[0].filter),
              "Файлы диалогов Colloquixа (*.txt)|*.txt||");
    const StringList cues = session->mind().cues().ToStrings();
    const StringList answers = session->mind().answers().ToStrings();
    // The same file again adds no cue and no answer.
    session->OnImportDialogs();  // the same file again adds nothing
    EXPECT_EQ(session->mind().cues(), cues);
    EXPECT_EQ(session->mind().answers(), answers);
    session->OnImportDialogs();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::string>{"Диалоги Colloquixа добавлены в память!",
                                        "Диалоги Colloquixа добавлены в память!",
                                        "Ошибка при добавлении диалогов Colloquixа в память!"}));
    // Every import box, the error one included, has the Information icon.
    for (const auto& b : shell.boxes)
        EXPECT_EQ(b.icon, BoxIcon::Information);
    // Six wait calls for three imports, the failed one included.
    EXPECT_EQ(shell.wait_calls, 6);

    // The first block's dash line comes out collapsed to "-"; "Добрый день!" opens the second
    // block.
    EXPECT_EQ(Utf8(session->mind().initials()), (std::vector<std::string>{"-", "Добрый день!"}));
    // After the file's three pairs: "0"/"1" vanish, a known pair is not added
    // again, "Лишняя." has no answer before the separator, an empty cue is
    // skipped, an empty answer is kept, dashes collapse.
    const auto newCues = Utf8(cues);
    const auto newAnswers = Utf8(answers);
    // Three cues from kMind, three imported.
    ASSERT_EQ(newCues.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(newCues.begin() + 3, newCues.end()),
              (std::vector<std::string>{"Здравствуй!", "Ты кто?", "Ну-ну-"}));
    EXPECT_EQ(std::vector<std::string>(newAnswers.begin() + 3, newAnswers.end()),
              (std::vector<std::string>{"Привет.", "", "Я программа."}));
}

}  // namespace
}  // namespace tn3
