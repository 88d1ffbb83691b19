// Re-typing a line typed in the wrong keyboard layout.
#include <gtest/gtest.h>

#include <set>

#include "text/cp1251.h"
#include "text/keyboard_layout.h"

namespace tn3 {
namespace {

TEST(DialogsLayout, TableHas75DistinctKeysInEachString) {
    ASSERT_EQ(LatinKeys().size(), 75u);
    ASSERT_EQ(CyrillicKeys().size(), 75u);
    EXPECT_EQ(std::set<char>(LatinKeys().begin(), LatinKeys().end()).size(), 75u);
    EXPECT_EQ(std::set<char>(CyrillicKeys().begin(), CyrillicKeys().end()).size(), 75u);
    // Each key is converted exactly once, so the whole table maps onto itself.
    EXPECT_EQ(RetypeLayout(LatinKeys(), true), CyrillicKeys());
    EXPECT_EQ(RetypeLayout(CyrillicKeys(), false), LatinKeys());
}

struct LayoutCase {
    const char* input;  // UTF-8
    bool engToRus;
    const char* expected;  // UTF-8
};

// The line and the direction, in test listings in place of a dump of bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << '"' << c.input << (c.engToRus ? "\" to Cyrillic" : "\" to Latin");
}

class DialogsLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DialogsLayoutCases, Converts) {
    const LayoutCase& c = GetParam();
    EXPECT_EQ(Cp1251ToUtf8(RetypeLayout(Cp(c.input), c.engToRus)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DialogsLayoutCases,
    ::testing::Values(LayoutCase{"ghbdtn", true, "привет"}, LayoutCase{"привет", false, "ghbdtn"},
                      LayoutCase{"Ghbdtn, vbh!", true, "Приветб мир!"},
                      LayoutCase{"0123456789 !%*()-_=+", true, "0123456789 !%*()-_=+"},
                      LayoutCase{"0123456789 !%*()-_=+", false, "0123456789 !%*()-_=+"},
                      // Characters in both strings: looked up in the source string only.
                      LayoutCase{"/", true, "."}, LayoutCase{".", true, "ю"},
                      LayoutCase{",", true, "б"}, LayoutCase{".", false, "/"},
                      LayoutCase{",", false, "?"}, LayoutCase{";:\"?", true, "жЖЭ,"},
                      LayoutCase{";:\"?", false, "$^@&"}, LayoutCase{"\\", true, "\\"},
                      LayoutCase{"\\", false, "\\"}, LayoutCase{"`~@#$^&|", true, "ёЁ\"№;:?/"},
                      LayoutCase{"ёЁ№", false, "`~#"},
                      // A line already in Cyrillic keeps its letters but not its marks.
                      LayoutCase{"Привет, мир.", true, "Приветб мирю"}, LayoutCase{"", true, ""}));

}  // namespace
}  // namespace tn3
