#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tn3 {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLines, SplitTable) {
    struct Case {
        std::string content;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\nb", {"a", "b"}},
        {"\r\n", {""}},
        {"\n\n", {"", ""}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\r\n", {"a\r"}},  // only one CR before the LF goes
        {"a\rb\n", {"a\rb"}},  // a lone CR is part of the line
        {"a\r", {"a\r"}},      // a CR at the very end has no LF after it
        {"\n", {""}},
        {std::string("x\0y\n\0", 5), {std::string("x\0y", 3), std::string("\0", 1)}},
        {"\xFF\xE0\n\x98", {"\xFF\xE0", "\x98"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitLines(c.content), c.lines) << c.content;
}

// The cursor under every reader: views in order, numbered from 1, and at the
// end it says so without touching the last line it gave.
TEST(TextLines, CursorNumbersTheLinesAndStopsAtTheEnd) {
    LineCursor cursor("a\r\n\nb\r");
    std::string_view line;
    std::vector<std::pair<std::string, int>> seen;
    while (cursor.Next(&line)) {
        seen.emplace_back(line, cursor.count());
    }
    const std::vector<std::pair<std::string, int>> expected = {{"a", 1}, {"", 2}, {"b\r", 3}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(line, "b\r");
    EXPECT_FALSE(cursor.Next(&line));
    EXPECT_EQ(cursor.count(), 3);

    LineCursor empty("");
    EXPECT_FALSE(empty.Next(&line));
    EXPECT_EQ(empty.count(), 0);
}

TEST(TextLines, LongLinesAreKeptWhole) {
    const std::string big(3 * 1024 * 1024, 'z');
    const Lines lines = SplitLines(big + "\r\n" + big);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], big);
    EXPECT_EQ(lines[1], big);
}

TEST(TextLines, FirstLineFollowsTheSameRule) {
    EXPECT_EQ(FirstLine(""), "");
    EXPECT_EQ(FirstLine("abc"), "abc");
    EXPECT_EQ(FirstLine("abc\r\ndef"), "abc");
    EXPECT_EQ(FirstLine("\nx"), "");
    EXPECT_EQ(FirstLine("a\rb\n"), "a\rb");
}

TEST(TextLines, JoinEndsEveryLineWithCrLfAndRoundTrips) {
    EXPECT_EQ(JoinLinesCrlf({}), "");
    EXPECT_EQ(JoinLinesCrlf({""}), "\r\n");
    const Lines lines = {"a", "", "b c", std::string("\0", 1)};
    EXPECT_EQ(JoinLinesCrlf(lines), std::string("a\r\n\r\nb c\r\n\0\r\n", 13));
    EXPECT_EQ(SplitLines(JoinLinesCrlf(lines)), lines);
}

}  // namespace
}  // namespace tn3
