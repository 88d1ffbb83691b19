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

// The second chance a line gets when no matching strategy answered it as
// typed (see engine/retries.h).
enum class Retry {
    None,       // the line answered as typed, or nothing answered
    Layout,     // typed with the Latin keyboard layout on
    Translit,   // written in Latin transliteration
    WordForms,  // words compared by their stems
    Spelling,   // a misspelt word replaced by a word of the knowledge base
};

// "layout", "translit", "word forms", "spelling" ("none" for Retry::None).
const char* RetryName(Retry r);

struct CascadeResult {
    std::string reply;  // empty when no strategy answered
    Strategy strategy = Strategy::None;
    int record = -1;
    Retry retry = Retry::None;
    std::string retryLine = {};  // the changed line a retry answered
    bool byStems = false;        // the match compared stems (word forms, also after a spelling fix)
};

// Runs the strategies in the fixed order, each only when its switch (read now
// from the settings) is exactly 1; Trained needs [Training] On and UseNow both 1,
// and UseNow is read only when On is 1. Stops at the first non-empty answer.
// When strategies 1 to 7 find nothing and ctx.retries is set, the retries
// run before the escapes.
CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line);

// Only the matching strategies (1 to 7, by their switches), no retries: what
// a retry runs on its changed line.
CascadeResult RunMatchingStrategies(SearchContext& ctx, const SettingsStore& settings,
                                    const std::string& line);

// True when the last character is ".", "?" or "!".
bool EndsWithMark(const std::string& line);

// The first smile of the list that occurs in the line (an empty item ends the
// search with an empty result).
std::string FindSmile(const std::string& line, const std::vector<std::string>& smiles);

}  // namespace tn3
