// The user's line made ready for the reply pipeline, by the [Dialog] and
// [Training] settings; the session's turn and the authors' tool share it.
//
// Contract: leading blanks (0x20 only) go; a line of nothing else is refused
// as empty. A line without a closing mark gets "." or "?" as [Dialog]
// AutoEnd and Punctuation say, or is refused when AutoEnd is off. With
// [Training] On, a line opening with "**" is a correction; one of "**" and a
// mark alone is refused. The text is the line as far as it was made ready
// when the answer was decided (the mark not added to a refused line, "**"
// kept: what it corrects is the caller's to decide).
#pragma once

#include <string>

#include "settings/settings_store.h"

namespace tn3 {

enum class LineRefusal {
    kNone,
    kEmpty,           // nothing but blanks
    kNoMark,          // no closing mark and AutoEnd off
    kBareCorrection,  // "**" and the added mark only
};

struct UserLine {
    std::string text;
    LineRefusal refusal = LineRefusal::kNone;
    bool correction = false;  // opens with "**" while training is on
};

UserLine PrepareUserLine(std::string line, const SettingsStore& settings);

// [Memory] WordsMin, or its default when the value is below 1.
int WordsMin(const SettingsStore& settings);

}  // namespace tn3
