#include "app/commands.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "app/chat_session.h"

namespace tn3 {
namespace {

// Each way of reaching a command leads to one command only, and every
// command can be reached one way or another.
TEST(CommandTable, EveryWayInLeadsToOneCommand) {
    std::set<CommandId> ids;
    std::set<std::string> names;
    std::set<std::pair<int, int>> keys;
    std::set<int> places;
    for (const CommandRow& row : CommandTable()) {
        EXPECT_TRUE(ids.insert(row.id).second) << static_cast<int>(row.id);
        if (row.consoleName != nullptr) {
            EXPECT_TRUE(names.insert(row.consoleName).second) << row.consoleName;
        }
        if (!row.key.empty()) {
            EXPECT_TRUE(keys.insert({row.key.modifiers, row.key.key}).second) << row.menuText;
        }
        if (row.toolbarPlace > 0) {
            EXPECT_TRUE(places.insert(row.toolbarPlace).second) << row.menuText;
        }
        const bool reachable =
            row.menu != Menu::kNone || row.toolbarPlace > 0 || row.consoleName != nullptr;
        EXPECT_TRUE(reachable) << static_cast<int>(row.id);
    }
    // The buttons stand at places 1..N with no gap, so each gets its image.
    ASSERT_FALSE(places.empty());
    EXPECT_EQ(*places.begin(), 1);
    EXPECT_EQ(*places.rbegin(), static_cast<int>(places.size()));
}

// A window row has the text its menu item or button shows, a button its
// tooltip; a console row its usage (the name first) and its help line, at a
// place of its own in /help.
TEST(CommandTable, EachFrontEndFindsWhatItShows) {
    std::set<int> helpPlaces;
    for (const CommandRow& row : CommandTable()) {
        if (row.menu != Menu::kNone || row.toolbarPlace > 0) {
            EXPECT_NE(row.menuText, nullptr) << static_cast<int>(row.id);
        }
        if (row.toolbarPlace > 0) {
            EXPECT_NE(row.tooltip, nullptr) << row.menuText;
        }
        if (row.consoleName == nullptr)
            continue;
        ASSERT_NE(row.consoleUsage, nullptr) << row.consoleName;
        ASSERT_NE(row.consoleHelp, nullptr) << row.consoleName;
        EXPECT_EQ(std::string(row.consoleUsage).rfind(std::string("/") + row.consoleName, 0), 0u)
            << row.consoleUsage;
        EXPECT_TRUE(helpPlaces.insert(row.helpPlace).second) << row.consoleName;
        EXPECT_EQ(FindConsoleCommand(row.consoleName), &row);
    }
    EXPECT_EQ(*helpPlaces.begin(), 1);
    EXPECT_EQ(*helpPlaces.rbegin(), static_cast<int>(helpPlaces.size()));
}

TEST(CommandTable, LookUpByIdAndByConsoleName) {
    for (const CommandRow& row : CommandTable())
        EXPECT_EQ(FindCommand(row.id), &row);
    EXPECT_EQ(FindCommand(static_cast<CommandId>(0)), nullptr);
    for (const char* unknown : {"", "/new", "NEW", "new ", "he", "helpx"})
        EXPECT_EQ(FindConsoleCommand(unknown), nullptr) << unknown;
    EXPECT_EQ(FindConsoleCommand("quit")->id, CommandId::kCancel);
    EXPECT_EQ(FindConsoleCommand("self")->handler, &ChatSession::SelfTalkStep);
}

// The help lines line up in one column, whatever the bytes of a usage.
TEST(CommandTable, ConsoleHelpLinesUpItsColumn) {
    const std::string help = ConsoleCommandHelp();
    EXPECT_EQ(help.rfind("/new            начать новый диалог\n", 0), 0u) << help;
    EXPECT_NE(help.find("\n/import ФАЙЛ    импортировать диалоги\n"), std::string::npos);
    EXPECT_NE(help.find("\n/copy N         копировать"), std::string::npos);
    const std::string last = "\n/quit           выход (конец ввода — тоже)";
    ASSERT_GE(help.size(), last.size());
    EXPECT_EQ(help.substr(help.size() - last.size()), last);
}

}  // namespace
}  // namespace tn3
