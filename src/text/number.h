// Decimal numbers at the start of text, read as the C library's atoi reads
// them but without its undefined overflow.
//
// Contract: the blanks named by the caller are skipped first, then an
// optional "+" or "-", then decimal digits up to the first other character.
// No digits gives 0. A number beyond the range of int is held at the nearest
// limit (INT_MIN or INT_MAX).
#pragma once

#include <string_view>

namespace tn3 {

// The blank sets of the callers: none, the blanks inside a line of a
// settings file, and the C library's white space.
inline constexpr std::string_view kNoBlanks{};
inline constexpr std::string_view kLineBlanks{" \t\v\f"};
inline constexpr std::string_view kAnyWhiteSpace{" \t\n\v\f\r"};

int ParseLeadingInt(std::string_view text, std::string_view blanks = kNoBlanks);

}  // namespace tn3
