// Command thoughts through the fake Shell.
#include <gtest/gtest.h>

#include <climits>

#include "conversation_fixture.h"
#include "external/command_interpreter.h"
#include "fake_shell.h"

namespace tn3 {
namespace {

using testing::FakeShell;
using namespace dialogtest;

// Nothing at all reaches the desktop for a malformed or unknown command.
class DialogsMalformedThoughts : public ::testing::TestWithParam<std::string> {};

// A malformed or unknown thought returns 0 and leaves every record of the fake shell empty, with
// all three panes still visible. The cases show that the command name must be upper case and
// followed by exactly one space, and that "#MOVE" needs a colon.
TEST_P(DialogsMalformedThoughts, DoNothing) {
    ScratchDir dir;
    SettingsStore settings(dir / "tn3.ini");
    FakeShell shell;
    EXPECT_EQ(RunCommandThought(GetParam(), shell, settings), 0);
    EXPECT_TRUE(shell.app_boxes.empty());
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(shell.sounds.empty());
    EXPECT_TRUE(shell.moves.empty());
    EXPECT_TRUE(shell.timer_stops.empty());
    EXPECT_TRUE(shell.timer_starts.empty());
    EXPECT_TRUE(shell.visible[0] && shell.visible[1] && shell.visible[2]);
}

INSTANTIATE_TEST_SUITE_P(Table, DialogsMalformedThoughts,
                         ::testing::Values("", "#", "#MSG", "#MSGhello", "#MS hello", "#msg hello",
                                           "#Open x", "# MSG hello", "#FOO bar", "#MSG\thello",
                                           "#MOVE :50", "#MOVE 100", "#MOVE ", "#MOVE 100;50",
                                           "#HIDESELF", "#PLAYx.wav"));

struct GoodCase {
    std::string thought;
    std::vector<std::string> opened;
    std::vector<std::string> sounds;
    std::vector<std::pair<int, int>> moves;
};

// The thought, cut short, in test listings in place of a dump of its bytes.
void PrintTo(const GoodCase& c, std::ostream* os) {
    constexpr std::size_t kShown = 40;
    *os << '"' << c.thought.substr(0, kShown) << (c.thought.size() > kShown ? "...\"" : "\"");
}

class DialogsGoodThoughts : public ::testing::TestWithParam<GoodCase> {};

// Everything after the command name and its space reaches the shell verbatim as one string, shell
// metacharacters included, and the call returns 1. An empty argument still returns 1 but opens
// nothing.
TEST_P(DialogsGoodThoughts, ReachTheShellAsOneArgument) {
    const GoodCase& c = GetParam();
    ScratchDir dir;
    SettingsStore settings(dir / "tn3.ini");
    FakeShell shell;
    EXPECT_EQ(RunCommandThought(c.thought, shell, settings), 1);
    EXPECT_EQ(shell.opened, c.opened);
    EXPECT_EQ(shell.sounds, c.sounds);
    EXPECT_EQ(shell.moves, c.moves);
    EXPECT_TRUE(shell.app_boxes.empty());
}

// The 10 KiB argument with a tail checks that a long argument is passed whole, without being cut.
const std::string kLong = std::string(10 * 1024, 'a') + "; rm -rf ~";

// "#MOVE" splits at the first colon, and each side is read like an integer prefix. "-5x:+7:9"
// gives (-5, 7), a missing or non-numeric side gives 0, and overflow clamps to the int limits.
INSTANTIATE_TEST_SUITE_P(
    Table, DialogsGoodThoughts,
    ::testing::Values(
        GoodCase{"#OPEN http://example.org/", {"http://example.org/"}, {}, {}},
        GoodCase{"#OPEN a b  c ", {"a b  c "}, {}, {}},
        GoodCase{"#OPEN \"x\"; rm -rf ~ && $(reboot) `id` | cat",
                 {"\"x\"; rm -rf ~ && $(reboot) `id` | cat"},
                 {},
                 {}},
        GoodCase{"#OPEN " + kLong, {kLong}, {}, {}}, GoodCase{"#OPEN ", {}, {}, {}},
        GoodCase{"#PLAY /tmp/ding.wav", {}, {"/tmp/ding.wav"}, {}},
        GoodCase{"#PLAY $(touch pwned).wav", {}, {"$(touch pwned).wav"}, {}},
        GoodCase{"#MOVE 100:50", {}, {}, {{100, 50}}}, GoodCase{"#MOVE 100:", {}, {}, {{100, 0}}},
        GoodCase{"#MOVE -5x:+7:9", {}, {}, {{-5, 7}}}, GoodCase{"#MOVE x:y", {}, {}, {{0, 0}}},
        GoodCase{"#MOVE 99999999999999999999:-99999999999999999999", {}, {}, {{INT_MAX, INT_MIN}}},
        GoodCase{"#HIDE FOO", {}, {}, {}}, GoodCase{"#HIDE ", {}, {}, {}}));

// Each "#HIDE" word flips one pane: SELF the window, LIST the transcript and EDIT the input. "SELF
// " with a trailing blank still returns 1 but flips nothing. ShowEverything then makes all three
// panes visible.
TEST(DialogsInterpreter, HideTogglesEachPane) {
    ScratchDir dir;
    SettingsStore settings(dir / "tn3.ini");
    FakeShell shell;
    EXPECT_EQ(RunCommandThought("#HIDE SELF", shell, settings), 1);
    EXPECT_FALSE(shell.visible[static_cast<int>(Pane::Window)]);
    shell.visible[static_cast<int>(Pane::Transcript)] = false;
    EXPECT_EQ(RunCommandThought("#HIDE LIST", shell, settings), 1);
    EXPECT_TRUE(shell.visible[static_cast<int>(Pane::Transcript)]);
    EXPECT_EQ(RunCommandThought("#HIDE EDIT", shell, settings), 1);
    EXPECT_FALSE(shell.visible[static_cast<int>(Pane::Input)]);
    EXPECT_EQ(RunCommandThought("#HIDE SELF ", shell, settings), 1);  // not "SELF"
    EXPECT_FALSE(shell.visible[static_cast<int>(Pane::Window)]);

    EXPECT_EQ(ShowEverything(shell), 1);
    EXPECT_TRUE(shell.visible[0] && shell.visible[1] && shell.visible[2]);
}

// The on_box hook records whether the idle timer exists while the box is open. "#MSG" stops the
// timer, shows its text verbatim, and then restarts it with TimerSpan from the settings file, 7000
// here.
TEST(DialogsInterpreter, MsgStopsTheIdleTimerWhileItsBoxIsOpen) {
    ScratchDir dir;
    WriteBytes(dir / "tn3.ini", "[Memory]\r\nTimerSpan=7000\r\n");
    SettingsStore settings(dir / "tn3.ini");
    FakeShell shell;
    shell.timers[kIdleTimer] = 5000;
    bool idleRunningInBox = true;
    shell.on_box = [&] { idleRunningInBox = shell.timers.count(kIdleTimer) > 0; };
    EXPECT_EQ(RunCommandThought("#MSG Привет; $(x)", shell, settings), 1);
    EXPECT_EQ(shell.app_boxes, std::vector<std::string>{"Привет; $(x)"});
    EXPECT_FALSE(idleRunningInBox);
    EXPECT_EQ(shell.timers[kIdleTimer], 7000);

    // An empty text shows an empty box; a short period is raised to 5000.
    WriteBytes(dir / "tn3.ini", "[Memory]\r\nTimerSpan=10\r\n");
    EXPECT_EQ(RunCommandThought("#MSG ", shell, settings), 1);
    EXPECT_EQ(shell.app_boxes.back(), "");
    EXPECT_EQ(shell.timers[kIdleTimer], 5000);
}

}  // namespace
}  // namespace tn3
