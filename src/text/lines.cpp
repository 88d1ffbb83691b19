// Line splitting and joining. SplitLines is on the path of every file load, so
// it finds line ends with memchr and builds each line in one piece.
#include "text/lines.h"

#include <algorithm>
#include <cstring>

namespace tn3 {
namespace {

// The length of the line from `begin` to its LF at `lf`, less one CR right
// before the LF.
std::size_t LineLength(std::string_view content, std::size_t begin, std::size_t lf) {
    std::size_t len = lf - begin;
    if (len > 0 && content[lf - 1] == '\r')
        --len;
    return len;
}

}  // namespace

std::vector<std::string> SplitLines(std::string_view content) {
    std::vector<std::string> lines;
    if (content.empty())
        return lines;
    const char* const data = content.data();
    const std::size_t size = content.size();
    lines.reserve(static_cast<std::size_t>(std::count(data, data + size, '\n')) + 1);
    std::size_t begin = 0;
    while (begin < size) {
        const void* hit = std::memchr(data + begin, '\n', size - begin);
        if (hit == nullptr) {  // a last line without LF still counts
            lines.emplace_back(data + begin, size - begin);
            break;
        }
        const auto end = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        lines.emplace_back(data + begin, LineLength(content, begin, end));
        begin = end + 1;
    }
    return lines;
}

std::string FirstLine(std::string_view content) {
    const std::size_t end = content.find('\n');
    if (end == std::string_view::npos)
        return std::string(content);
    return std::string(content.substr(0, LineLength(content, 0, end)));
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
