// Reading and writing text files as lines of bytes.
//
// Files are read as bytes: LF ends a line, one CR right before the LF is
// dropped, a last line without LF still counts, and NUL bytes or lines of any
// length are kept whole. Lines are written with CR LF on every platform, so
// files move between Windows and Linux unchanged.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tn3 {

// Splits file content into lines by the rule above. An empty content gives no
// line; "a\n" gives one line "a"; "a\nb" gives "a", "b"; "\r\n" gives one empty line.
std::vector<std::string> SplitLines(std::string_view content);

// Returns the first line of the content by the same rule ("" when empty).
std::string FirstLine(std::string_view content);

// Joins lines, each followed by CR LF (the last one too).
std::string JoinLinesCrlf(const std::vector<std::string>& lines);

}  // namespace tn3
