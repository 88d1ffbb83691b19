// The fixed order of the strategies and the small text steps of a turn that
// do not touch the window: the closing mark, the smile, the cascade itself.
#pragma once

#include <string>
#include <vector>

#include "engine/strategies.h"
#include "settings/settings_store.h"

namespace tn3 {

enum class Strategy {
    None,  // nothing answered: the fallback line
    Entires,
    Sentences,
    MainWords,
    Trained,
    KeyWords,
    Stems,
    SpecWords,
    Escapes,
    Initials,
    Correction,  // a "**" line: the user's own answer
};

// A short English name of the strategy for tools ("entires", "main-words", ...).
const char* StrategyName(Strategy s);

struct CascadeResult {
    std::string reply;  // empty when no strategy answered
    Strategy strategy = Strategy::None;
    int record = -1;
    bool interrupted = false;  // the stop flag ended the search: no reply
};

// Runs the strategies in the fixed order, each only when its switch (read now
// from the settings) is exactly 1; Trained needs [Training] On and UseNow both 1,
// and UseNow is read only when On is 1. Stops at the first non-empty answer.
// The context's stop flag is looked at before each row and after each
// strategy; when set, the result is empty and marked interrupted.
CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line);

// True when the last character is ".", "?" or "!".
bool EndsWithMark(const std::string& line);

// The first smile of the list that occurs in the line (an empty item ends the
// search with an empty result).
std::string FindSmile(const std::string& line, const std::vector<std::string>& smiles);

}  // namespace tn3
