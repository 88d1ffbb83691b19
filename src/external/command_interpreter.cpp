/*
 * Parses command thoughts and carries them out through a Shell. ParseCommandThought splits the
 * word from the argument, RunCommandThought dispatches on the word, and ParseMoveArgument turns
 * MOVE's x:y into two ints. The 1 or 0 returned tells the caller whether the thought was acted on.
 */
#include "external/command_interpreter.h"

#include "settings/keys.h"
#include "text/number.h"

namespace tn3 {

namespace {

// A flip, so HIDE of a hidden pane shows it again.
void Toggle(Shell& shell, Pane pane) {
    shell.SetVisible(pane, !shell.IsVisible(pane));
}

}  // namespace

std::optional<CommandThought> ParseCommandThought(std::string_view thought) {
    if (thought.empty())
        return std::nullopt;
    const std::string_view rest = thought.substr(1);
    const std::size_t blank = rest.find(' ');
    // "#OPEN a.txt" gives blank 4, word "OPEN" and argument "a.txt"; "#GO x" gives blank 2 and
    // fails, and "#OPEN" with no blank fails even though its argument would be empty.
    if (blank == std::string_view::npos || blank < 3)
        return std::nullopt;
    return CommandThought{std::string(rest.substr(0, blank)), std::string(rest.substr(blank + 1))};
}

std::optional<std::pair<int, int>> ParseMoveArgument(std::string_view argument) {
    const std::size_t colon = argument.find(':');
    // A leading colon would leave x with no digits at all.
    if (colon == std::string_view::npos || colon == 0)
        return std::nullopt;
    // "12:-5" gives (12, -5): the first parse stops at the colon.
    return std::make_pair(ParseLeadingInt(argument), ParseLeadingInt(argument.substr(colon + 1)));
}

int RunCommandThought(std::string_view thought, Shell& shell, const SettingsStore& settings) {
    const auto command = ParseCommandThought(thought);
    if (!command)
        return 0;
    const std::string& word = command->word;
    const std::string& arg = command->argument;

    if (word == "OPEN") {
        // An empty target names nothing to open.
        if (!arg.empty())
            shell.OpenDocument(arg);
    } else if (word == "PLAY") {
        if (!arg.empty())
            shell.PlaySound(arg);
    } else if (word == "HIDE") {
        // An unknown HIDE argument changes nothing but still returns 1.
        if (arg == "SELF") {
            Toggle(shell, Pane::Window);
        } else if (arg == "LIST") {
            Toggle(shell, Pane::Transcript);
        } else if (arg == "EDIT") {
            Toggle(shell, Pane::Input);
        }
    } else if (word == "MOVE") {
        const auto xy = ParseMoveArgument(arg);
        if (!xy)
            return 0;
        shell.MoveWindow(xy->first, xy->second);
    } else if (word == "MSG") {
        // No further thought runs while the box is open; the period starts anew.
        shell.StopTimer(kIdleTimer);
        shell.AppMessageBox(arg);
        shell.StartTimer(kIdleTimer, IdleTimerPeriodMs(settings));
    } else {
        return 0;
    }
    return 1;
}

int ShowEverything(Shell& shell) {
    for (Pane pane : {Pane::Window, Pane::Transcript, Pane::Input}) {
        // Panes already shown are not touched.
        if (!shell.IsVisible(pane))
            shell.SetVisible(pane, true);
    }
    return 1;
}

}  // namespace tn3
