// Line splitting and joining. The cursor is on the path of every file load,
// so it finds line ends with memchr and copies nothing.
#include "text/lines.h"

#include <algorithm>
#include <cstring>

namespace tn3 {

bool LineCursor::Next(std::string_view* line) {
    const std::size_t size = content_.size();
    if (pos_ >= size) {
        return false;
    }
    const char* const data = content_.data();
    const void* hit = std::memchr(data + pos_, '\n', size - pos_);
    if (hit == nullptr) {  // a last line without LF still counts
        *line = content_.substr(pos_);
        pos_ = size;
    } else {
        const auto lf = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        std::size_t end = lf;
        if (end > pos_ && data[end - 1] == '\r') {  // one CR before the LF is not part of it
            --end;
        }
        *line = content_.substr(pos_, end - pos_);
        pos_ = lf + 1;
    }
    ++count_;
    return true;
}

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    if (content.empty()) {
        return lines;
    }
    lines.reserve(static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
    LineCursor cursor(content);
    std::string_view line;
    while (cursor.Next(&line)) {
        lines.emplace_back(line);
    }
    return lines;
}

std::string FirstLine(std::string_view content) {
    std::string_view line;
    LineCursor(content).Next(&line);
    return std::string(line);
}

std::string JoinLinesCrlf(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines)
        total += line.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& line : lines) {
        out.append(line);
        out.append("\r\n", 2);
    }
    return out;
}

}  // namespace tn3
