// The interpreter of command thoughts and the companion show-everything.
//
// A command thought is "#", a command word of at least 3 characters, one
// blank and the argument (the whole rest of the line, possibly empty). The
// words OPEN, PLAY, HIDE, MOVE and MSG are compared exactly. Everything acts
// through the Shell: the argument of OPEN and PLAY reaches the desktop as one
// argument and is never pasted into a command line, so no text of a mind file
// can run a command. Malformed thoughts do nothing. No state is kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/shell.h"
#include "settings/settings_store.h"

namespace tn3 {

struct CommandThought {
    std::string word;
    std::string argument;
};

// Splits "#WORD ARG" after dropping its first character; nullopt when there is
// no blank or the word is shorter than 3 characters.
std::optional<CommandThought> ParseCommandThought(std::string_view thought);

// The x:y of MOVE: a colon that is not the first character; each number is an
// optional sign and decimal digits up to the first other character (no digits
// give 0; values beyond int are clamped). nullopt without a usable colon.
std::optional<std::pair<int, int>> ParseMoveArgument(std::string_view argument);

// Runs a command thought. 1 when the word was recognised and its argument
// accepted, 0 otherwise. MSG stops timer 1 while its box is open and starts it
// again with the idle period read from the settings.
int RunCommandThought(std::string_view thought, Shell& shell, const SettingsStore& settings);

// Shows the window, then the transcript, then the input field, each only when
// hidden. Returns 1.
int ShowEverything(Shell& shell);

}  // namespace tn3
