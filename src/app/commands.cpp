/*
 * A constant table of command rows holds, for each command, its menu entry, key, toolbar place,
 * tooltip, console name, argument kind, usage and help text, and the ChatSession member that
 * handles it. Every function below reads that one table. FindCommand and FindConsoleCommand scan
 * it in table order and return the first match or nullptr. ToolbarRows and ConsoleCommandHelp each
 * take a subset and sort it by that subset's own place field, so the row order of the table does
 * not decide their order. MenuTitle maps a menu to its title.
 */
#include "app/commands.h"

#include <algorithm>
#include <vector>

#include "app/chat_session.h"

namespace tn3 {

namespace {

using C = CommandId;
using K = KeyChord;
using A = ConsoleArg;

// The value-initialised chord, for rows with no key of their own: the reply (Enter is handled
// elsewhere), the toolbar exit and the console-only commands.
constexpr KeyChord kNoKey{};
constexpr KeyChord Ctrl(char letter) {
    return {K::kCtrl, letter};
}
constexpr KeyChord Alt(char letter) {
    return {K::kAlt, letter};
}
// Function key n is kF1 + n - 1, so F(1) gives kF1 and F(5) gives kF1 + 4; this relies on the
// function-key codes running consecutively from kF1.
constexpr KeyChord F(int n) {
    return {0, K::kF1 + n - 1};
}
// The same offset with the Ctrl modifier, as About uses for Ctrl+F1.
constexpr KeyChord CtrlF(int n) {
    return {K::kCtrl, K::kF1 + n - 1};
}

// clang-format off
constexpr CommandRow kRows[] = {
    // id, menu, break, menu text, key, toolbar place, break, tooltip,
    // console name, argument, usage, help, help place, handler
    {C::kNewDialog, Menu::kDialog, false, "&Новый диалог\tCtrl + N", Ctrl('N'),
     1, false, "Начать новый диалог",
     "new", A::kNone, "/new", "начать новый диалог", 1, &ChatSession::OnNewDialog},
    {C::kLoadDialog, Menu::kDialog, false, "&Загрузить диалог...\tCtrl + L", Ctrl('L'),
     2, false, "Загрузить диалог из файла",
     "load", A::kOpenPath, "/load ФАЙЛ", "загрузить диалог из файла", 2,
     &ChatSession::OnLoadDialog},
    {C::kSaveDialog, Menu::kDialog, false, "&Сохранить диалог...\tCtrl + S", Ctrl('S'),
     3, false, "Сохранить диалог в файл",
     "save", A::kSavePath, "/save ФАЙЛ", "сохранить диалог в файл", 3,
     &ChatSession::OnSaveDialog},
    {C::kAddToMemory, Menu::kDialog, true, "&Добавить диалог в память\tCtrl + A", Ctrl('A'),
     4, false, "Добавить диалог в память",
     "add", A::kNone, "/add", "добавить диалог в память", 4, &ChatSession::OnAddDialogToMemory},
    {C::kCancel, Menu::kDialog, true, "В&ыход\tEsc", {0, K::kEscape},
     0, false, nullptr,
     "quit", A::kNone, "/quit", "выход (конец ввода — тоже)", 16, &ChatSession::OnCancel},

    {C::kReloadMind, Menu::kMemory, false, "Пере&загрузить базу данных\tF5", F(5),
     5, true, "Перезагрузить базу данных",
     "reload", A::kNone, "/reload", "перезагрузить базу данных", 5, &ChatSession::OnReloadMind},
    {C::kImport, Menu::kMemory, true, "Импорт диалогов Colloquixа...\tAlt+C", Alt('C'),
     6, false, "Импортировать диалоги Colloquixа",
     "import", A::kOpenPath, "/import ФАЙЛ", "импортировать диалоги", 7,
     &ChatSession::OnImportDialogs},
    {C::kAddUpdate, Menu::kMemory, false, "Добавить &обновление...\tF6", F(6),
     7, false, "Добавить обновление базы данных",
     "update", A::kOpenPath, "/update ФАЙЛ", "добавить обновление базы данных", 6,
     &ChatSession::OnAddUpdate},

    {C::kGetReply, Menu::kActions, false, "Получить &ответ\tEnter", kNoKey,
     10, true, "Получить ответ на свою реплику",
     nullptr, A::kNone, nullptr, nullptr, 0, &ChatSession::OnGetReply},
    {C::kSelfTalk, Menu::kActions, false, "Ра&зговор с самим собой\tF9", F(9),
     12, false, "Тарарун отвечает сам себе",
     "self", A::kNone, "/self", "ответить самому себе", 8, &ChatSession::SelfTalkStep},
    {C::kCopyLine, Menu::kActions, true, "&Копировать реплику\tCtrl+C", Ctrl('C'),
     0, false, nullptr,
     "copy", A::kNumber, "/copy N", "копировать реплику номер N (1 — первая)", 10,
     &ChatSession::OnCopyLine},
    {C::kUndoLine, Menu::kActions, false, "От&менить свою реплику\tCtrl + Z", Ctrl('Z'),
     11, false, "Отменить свою реплику",
     "undo", A::kNone, "/undo", "отменить свою реплику", 9, &ChatSession::OnUndoLine},
    {C::kReadExternal, Menu::kActions, true, "&Прочитать реплику из файла\tF4", F(4),
     13, false, "Прочитать реплику из файла",
     "read", A::kNone, "/read", "прочитать реплику из файла обмена", 13,
     &ChatSession::OnReadExternal},
    {C::kExternalDlg, Menu::kActions, false, "&Внешний ввод и вывод реплик...\tCtrl+E", Ctrl('E'),
     14, true, "Настроить &внешний ввод и вывод реплик",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},
    {C::kEngToRus, Menu::kActions, true, "Eng -> Ру&с\tF7", F(7),
     8, true, "Eng > Рус",
     "eng", A::kText, "/eng [ТЕКСТ]", "Eng -> Рус для поля ввода", 11, &ChatSession::OnEngToRus},
    {C::kRusToEng, Menu::kActions, false, "&Рус -> Eng\tF8", F(8),
     9, false, "Рус > Eng ",
     "rus", A::kText, "/rus [ТЕКСТ]", "Рус -> Eng для поля ввода", 12, &ChatSession::OnRusToEng},
    {C::kSettings, Menu::kActions, true, "Настро&йки...\tCtrl + P", Ctrl('P'),
     15, false, "Настроить программу",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},

    {C::kHelp, Menu::kHelp, false, "С&правка\tF1", F(1),
     18, false, "Справка программы",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},
    {C::kWebPage, Menu::kHelp, true, "&Сайт программы\tCtrl + W", Ctrl('W'),
     16, true, "Тарарун в Интернете",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},
    {C::kMailAuthor, Menu::kHelp, false, "Написать &автору\tCtrl+ M", Ctrl('M'),
     17, false, "Написать автору",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},
    {C::kAbout, Menu::kHelp, true, "&О программе...\tCtrl + F1", CtrlF(1),
     19, false, "О программе",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},

    // The toolbar's exit button: the framework's exit command, not in the menu.
    {C::kExit, Menu::kNone, false, "Выход", kNoKey,
     20, true, "Выход",
     nullptr, A::kNone, nullptr, nullptr, 0, nullptr},
    // The console's own.
    {C::kWhy, Menu::kNone, false, nullptr, kNoKey,
     0, false, nullptr,
     "why", A::kNone, "/why", "какая стратегия и какая запись дали последний ответ", 14, nullptr},
    {C::kCommandList, Menu::kNone, false, nullptr, kNoKey,
     0, false, nullptr,
     "help", A::kNone, "/help", "этот список", 15, nullptr},
};
// clang-format on

constexpr const char* kMenuTitles[] = {"&Диалог", "&Память", "Д&ействия", "&?"};

}  // namespace

// The rows are a constexpr array with static storage, so the span and any row pointer taken from
// it stay valid for the whole run.
std::span<const CommandRow> CommandTable() {
    return kRows;
}

// Linear scan in table order: the first row with the id wins, and nullptr comes back when no row
// has it.
const CommandRow* FindCommand(CommandId id) {
    for (const CommandRow& row : kRows) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// Rows whose console name is nullptr are skipped before the comparison. The match is an exact byte
// comparison, so "quit" finds the kCancel row while "Quit" or "/quit" find nothing and give
// nullptr.
const CommandRow* FindConsoleCommand(const std::string& name) {
    for (const CommandRow& row : kRows) {
        if (row.consoleName != nullptr && name == row.consoleName)
            return &row;
    }
    return nullptr;
}

// A toolbar place of 0 keeps a row off the toolbar; the rest come out in ascending place.
// std::sort is not stable, so rows sharing a place would have no set order; the places in this
// table are all distinct.
std::vector<const CommandRow*> ToolbarRows() {
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : kRows) {
        if (row.toolbarPlace > 0)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(), [](const CommandRow* a, const CommandRow* b) {
        return a->toolbarPlace < b->toolbarPlace;
    });
    return rows;
}

// One line per row with a console name, ordered by help place and joined by '\n' with no trailing
// newline. Each usage is padded with spaces up to column 16 before its help text; a usage of 16
// characters or more gets a single space.
std::string ConsoleCommandHelp() {
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : kRows) {
        if (row.consoleName != nullptr)
            rows.push_back(&row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const CommandRow* a, const CommandRow* b) { return a->helpPlace < b->helpPlace; });
    constexpr std::size_t kUsageColumn = 16;
    std::string out;
    for (const CommandRow* row : rows) {
        if (!out.empty())
            out += '\n';
        // Every row with a console name in this table also has a usage string, which this
        // construction needs.
        const std::string usage = row->consoleUsage;
        // The column counts characters; UTF-8 continuation bytes are not characters.
        const auto chars = static_cast<std::size_t>(
            std::count_if(usage.begin(), usage.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        // Worked example: "/load ФАЙЛ" is 14 bytes in UTF-8, because each Cyrillic letter takes
        // two. Only 10 of those bytes are not continuation bytes (top bits 10), so chars is 10 and
        // 6 spaces follow.
        out += usage + std::string(chars < kUsageColumn ? kUsageColumn - chars : 1, ' ');
        out += row->consoleHelp;
    }
    return out;
}

const char* MenuTitle(Menu menu) {
    // The enum's integer value indexes the four titles. Any value outside 0..3 yields an empty
    // string rather than reading past the array.
    const int i = static_cast<int>(menu);
    return i >= 0 && i < static_cast<int>(std::size(kMenuTitles)) ? kMenuTitles[i] : "";
}

}  // namespace tn3
