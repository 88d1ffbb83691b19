/*
 * Table test of ParseLeadingInt. It reads an optional sign and digits from the start of the text,
 * skips only the blank characters named by its second argument, stops at the first non-digit, and
 * clamps out-of-range values to INT_MAX or INT_MIN.
 */
#include "text/number.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace tn3 {
namespace {

TEST(ParseLeadingInt, ReadsAsAtoiAndHoldsOverflowAtTheLimits) {
    const struct {
        std::string text;
        // This is the set of characters skipped before the sign. The three named sets differ in
        // whether carriage return and line feed count as blanks.
        std::string_view blanks;
        int value;
    } cases[] = {
        {"", kNoBlanks, 0},
        {"-", kNoBlanks, 0},
        {"+7", kNoBlanks, 7},
        {"-12abc", kNoBlanks, -12},
        {"12:30", kNoBlanks, 12},
        {" 5", kNoBlanks, 0},  // no blanks skipped unless named
        {" \t5", kLineBlanks, 5},
        {"\r5", kLineBlanks, 0},  // a carriage return is not a blank of a settings line
        {"\r\n 5", kAnyWhiteSpace, 5},
        {"+-5", kNoBlanks, 0},
        {"2147483647", kNoBlanks, INT_MAX},
        {"2147483648", kNoBlanks, INT_MAX},
        {"-2147483648", kNoBlanks, INT_MIN},
        {"-2147483649", kNoBlanks, INT_MIN},
        {"99999999999999999999999999", kNoBlanks, INT_MAX},
        {"-99999999999999999999999999", kNoBlanks, INT_MIN},
        {"00000000000000000000000042", kNoBlanks, 42},
        {std::string("4\0"
                     "2",
                     3),
         kNoBlanks, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseLeadingInt(c.text, c.blanks), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace tn3
