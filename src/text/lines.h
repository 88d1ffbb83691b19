// Reading and writing text files as lines of bytes.
//
// Files are read as bytes: LF ends a line, one CR right before the LF is
// dropped, a last line without LF still counts, and NUL bytes or lines of any
// length are kept whole. Lines are written with CR LF on every platform, so
// files move between Windows and Linux unchanged.
//
// LineCursor is the one place that cuts content into lines by this rule; every
// reader of files (mind files, foreign dialogs, dialog files, the exchange
// file) walks its content with it or with the helpers below built on it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tn3 {

// Walks the lines of content by the rule above, as views into the content
// (nothing is copied; the views live as long as the content). Typical use:
//
//   LineCursor cursor(content);
//   std::string_view line;
//   while (cursor.Next(&line)) { ... cursor.count() is the line's number ... }
class LineCursor {
  public:
    explicit LineCursor(std::string_view content) : content_(content) {}

    // Sets *line to the next line and returns true; false at the end of the
    // content (*line is then left as it was).
    bool Next(std::string_view* line);

    // How many lines Next has given so far: the 1-based number of the last one.
    int count() const { return count_; }

  private:
    std::string_view content_;
    std::size_t pos_ = 0;
    int count_ = 0;
};

// Splits file content into lines by the rule above. An empty content gives no
// line; "a\n" gives one line "a"; "a\nb" gives "a", "b"; "\r\n" gives one empty line.
std::vector<std::string> SplitLines(std::string_view content);

// Returns the first line of the content by the same rule ("" when empty).
std::string FirstLine(std::string_view content);

// Joins lines, each followed by CR LF (the last one too).
std::string JoinLinesCrlf(const std::vector<std::string>& lines);

}  // namespace tn3
