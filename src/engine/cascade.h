// The fixed order of the strategies and the small text steps of a turn that
// do not touch the window: the closing mark, the smile, the cascade itself.
//
// Strategies() is the one table of the strategies: name, switch, search (and
// its plain-scan reference), the array that answers and whether an answer
// counts as matching the line. The cascade, the explanation of answers, the
// authoring tool and the tests all read it.
#pragma once

#include <span>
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
using StrategyFn = Match (*)(SearchContext&, const std::string&);

// Where a strategy's records are: a kind of pair, the pairs taught in this
// dialog, or a tagged list.
enum class RecordSource { Pairs, Taught, List };

struct StrategyInfo {
    Strategy strategy;
    const char* name;        // as StrategyName gives it
    const char* switchName;  // the settings key(s) that turn it on
    bool (*isOn)(const SettingsStore& settings);
    StrategyFn search;     // the indexed search the program uses
    StrategyFn reference;  // the plain scan it must equal
    RecordSource source;
    PairKind pairs;  // for RecordSource::Pairs
    ListKind list;   // for RecordSource::List
    bool matching;   // its answers match the line (escapes and initials do not)
};

// The nine strategies in the order of the cascade.
std::span<const StrategyInfo> Strategies();
// The row of a strategy, or null for None and Correction.
const StrategyInfo* FindStrategy(Strategy s);

struct CascadeResult {
    std::string reply;  // empty when no strategy answered
    Strategy strategy = Strategy::None;
    int record = -1;
    Retry retry = Retry::None;
    std::string retryLine = {};  // the changed line a retry answered
    bool byStems = false;        // the match compared stems (word forms, also after a spelling fix)
    Match match = {};            // the answering strategy's match with its evidence
    bool interrupted = false;    // SearchContext::stop was set: no reply was chosen
};

// Runs the strategies in the fixed order, each only when its switch (read now
// from the settings) is exactly 1; Trained needs [Training] On and UseNow both 1,
// and UseNow is read only when On is 1. Stops at the first non-empty answer.
// With ctx.retries set, this dialog's taught pairs are also compared by word
// forms between strategies 4 and 5 (RunTaughtWordForms), and when strategies
// 1 to 7 find nothing the retries run before the escapes. [Search] FoldYo, read first, sets
// ctx.foldYo. When ctx.stop is set before a row or after a search, returns an empty result with
// interrupted set.
CascadeResult RunCascade(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line);

// Only the matching strategies (1 to 7, by their switches), no retries: what
// a retry runs on its changed line.
CascadeResult RunMatchingStrategies(SearchContext& ctx, const SettingsStore& settings,
                                    const std::string& line);


// The first smile of the list that occurs in the line (an empty item ends the
// search with an empty result).
std::string FindSmile(const std::string& line, const std::vector<std::string>& smiles);

}  // namespace tn3
