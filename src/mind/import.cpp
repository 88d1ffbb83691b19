#include "mind/import.h"

#include <string>
#include <string_view>
#include <vector>

#include "text/lines.h"

namespace tn3 {

namespace {

constexpr std::string_view kSeparator = "-----";

}  // namespace

std::string CollapseDashes(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        if (c == '-' && !out.empty() && out.back() == '-') {
            continue;
        }
        out.push_back(c);
    }
    return out;
}

bool ImportDialogs(Mind& mind, const std::filesystem::path& path, Env& env, ReadResult* why) {
    std::string content;
    if (!env.ReadFile(path, &content, why)) {
        return false;
    }
    // Lines that are exactly "0" or "1" vanish before anything else.
    std::vector<std::string_view> lines;
    LineCursor cursor(content);
    std::string_view line;
    while (cursor.Next(&line)) {
        if (line != "0" && line != "1") {
            lines.push_back(line);
        }
    }

    const std::size_t size = lines.size();
    std::size_t i = 0;  // first line of the current dialog
    while (i < size) {
        // The opening line; the separator test is made on lines as read, so a
        // separator that opens a dialog is stored, collapsed to "-".
        mind.AppendToListIfNew(ListKind::Initials, CollapseDashes(lines[i]));
        std::size_t answerPos = i;
        std::size_t next = size;  // where the next dialog begins; size ends the walk
        while (true) {
            const std::size_t cuePos = answerPos + 1;
            if (cuePos >= size) {
                break;
            }
            if (lines[cuePos] == kSeparator) {
                next = cuePos + 1;
                break;
            }
            answerPos = cuePos + 1;
            if (answerPos >= size) {
                break;  // a cue without an answer is dropped
            }
            if (lines[answerPos] == kSeparator) {
                next = answerPos + 1;  // likewise before a separator
                break;
            }
            const std::string cue = CollapseDashes(lines[cuePos]);
            if (!cue.empty()) {
                mind.AppendPairIfNew(PairKind::Plain, cue, CollapseDashes(lines[answerPos]));
            }
        }
        i = next;
    }
    return true;
}

}  // namespace tn3
