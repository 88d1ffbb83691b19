// The command table: every command of the program, in one place, for both
// front-ends.
//
// A row says how the user reaches a command and what it runs: its number in
// the window (which names its action), its line in the window's menu with
// the key shown there, the key itself in a portable form, its button on the
// toolbar with the tooltip, its console name with the line of /help, and the
// ChatSession handler it calls. The window builds its menu bar, accelerators,
// toolbar and tooltips from the rows; the console its parser and /help.
//
// Contract:
// - Rows come in the order of the window's menu bar, menu by menu.
// - A row without a session handler is served by the front-end alone (the
//   window's dialogs and links, the console's /why and /help).
// - Texts are UTF-8. The table is plain data: no Qt, no state.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace tn3 {

class ChatSession;

// The commands, numbered as the window's menu numbers them.
enum class CommandId : int {
    kGetReply = 1,
    kCancel = 2,
    kWhy = 3,          // console only
    kCommandList = 4,  // console only: /help
    kNewDialog = 32771,
    kUndoLine = 32776,
    kSettings = 32777,
    kWebPage = 32779,
    kMailAuthor = 32780,
    kAbout = 32781,
    kAddUpdate = 32786,
    kLoadDialog = 32787,
    kSaveDialog = 32788,
    kAddToMemory = 32789,
    kRusToEng = 32790,
    kEngToRus = 32792,
    kReloadMind = 32793,
    kSelfTalk = 32794,
    kExternalDlg = 32795,
    kReadExternal = 32796,
    kImport = 32820,
    kCopyLine = 32822,
    kExit = 57665,
    kHelp = 57670,
};

// A key with its modifiers, in a form each front-end maps to its own.
struct KeyChord {
    // Modifier bits.
    static constexpr int kCtrl = 1;
    static constexpr int kAlt = 2;
    // Keys that are not letters; a letter is its upper-case ASCII code.
    static constexpr int kEscape = 0x1B;
    static constexpr int kF1 = 0x100;  // F1..F12 follow on

    int modifiers = 0;
    int key = 0;  // 0: no key

    bool empty() const { return key == 0; }
};

// The menus of the window's menu bar, left to right.
enum class Menu : int { kNone = -1, kDialog = 0, kMemory, kActions, kHelp };

// What the console's argument is to the command.
enum class ConsoleArg : int {
    kNone,      // ignored
    kOpenPath,  // a file to open: must exist and be a file; none: the choice is cancelled
    kSavePath,  // a file to write: an existing one is replaced after a question
    kNumber,    // a transcript line number, 1 = the first
    kText,      // optional text put into the input field first
};

using SessionHandler = void (ChatSession::*)();

struct CommandRow {
    CommandId id;
    // The window: the menu holding the item (kNone: not in the menu), a
    // separator before it, its text (mnemonic "&", the key after a tab).
    Menu menu;
    bool menuBreak;
    const char* menuText;
    KeyChord key;
    // The toolbar: the button's place from 1 (0: no button), a separator
    // before it, its tooltip.
    int toolbarPlace;
    bool toolbarBreak;
    const char* tooltip;
    // The console: its name without "/" (null: none), how it reads its
    // argument, the usage and the help line of /help, its line's place in /help.
    const char* consoleName;
    ConsoleArg consoleArg;
    const char* consoleUsage;
    const char* consoleHelp;
    int helpPlace;
    // What the command runs in the session (null: the front-end's own).
    SessionHandler handler;
};

// Every row, in the order of the window's menu bar.
std::span<const CommandRow> CommandTable();
// The row of a command; null when there is none.
const CommandRow* FindCommand(CommandId id);
// The row of a console name (without "/"); null when there is none.
const CommandRow* FindConsoleCommand(const std::string& name);

// The rows with a toolbar button, in the order of their places.
std::vector<const CommandRow*> ToolbarRows();

// The console's lines of /help, one a command in the order of their help
// places: the usage in a column of 16 characters, then the help (UTF-8,
// lines joined by "\n", no line end after the last).
std::string ConsoleCommandHelp();

// The title of a menu of the menu bar (UTF-8, with its mnemonic).
const char* MenuTitle(Menu menu);

}  // namespace tn3
