/*
 * Skips the caller's blanks and one sign, then accumulates digits in a long long held at kLimit,
 * so a digit string of any length ends within int's range.
 */
#include "text/number.h"

#include <climits>

namespace tn3 {

int ParseLeadingInt(std::string_view text, std::string_view blanks) {
    std::size_t i = 0;
    while (i < text.size() && blanks.find(text[i]) != std::string_view::npos)
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // The magnitude stops growing one past INT_MAX: enough for INT_MIN.
    constexpr long long kLimit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (text[i] - '0');
        if (magnitude > kLimit)
            magnitude = kLimit;
    }
    // Negating the held kLimit gives INT_MIN exactly: "-99999999999" reads as -2147483648.
    if (negative)
        return static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

}  // namespace tn3
