/*
 * Turns a raw line into a UserLine: leading blanks are trimmed, a closing mark is added or its
 * absence refused as the settings say, and a correction is flagged; WordsMin reads its setting
 * with a fallback.
 */
#include "engine/user_line.h"

#include "settings/keys.h"
#include "text/matching.h"

namespace tn3 {

UserLine PrepareUserLine(std::string line, const SettingsStore& settings) {
    UserLine out;
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) {
        out.refusal = LineRefusal::kEmpty;
        return out;
    }
    line.erase(0, first);
    if (!EndsWithMark(line)) {
        if (!IsOn(settings, keys::kAutoEnd)) {
            out.text = std::move(line);
            out.refusal = LineRefusal::kNoMark;
            return out;
        }
        // With AutoEnd on and Punctuation off, "привет" becomes "привет?".
        line += IsOn(settings, keys::kPunctuation) ? "." : "?";
    }
    // The line is never empty here, and a one-character line compares as shorter than "**", so it
    // is never a correction.
    out.correction = line.compare(0, 2, "**") == 0 && IsOn(settings, keys::kTrainingOn);
    // "**." has size 3 and is refused, while "**x." has size 4 and passes; a refused line keeps
    // correction true.
    if (out.correction && line.size() < 4)
        out.refusal = LineRefusal::kBareCorrection;
    out.text = std::move(line);
    return out;
}

int WordsMin(const SettingsStore& settings) {
    const int wordsMin = Get(settings, keys::kWordsMin);
    return wordsMin < 1 ? keys::kWordsMin.def : wordsMin;
}

}  // namespace tn3
