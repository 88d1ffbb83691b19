// The retries before the escapes: a second chance for a line that no
// matching strategy (1 to 7) answered as typed.
//
// In this order, the first that finds an answer gives it:
//   1. layout    a line in Latin letters re-typed Latin -> Cyrillic by the
//                keyboard table, then strategies 1 to 7 ([Search] FixLayout);
//   2. translit  the same line read as Latin transliteration, then
//                strategies 1 to 7 ([Search] FixLayout);
//   3. word forms  the main-word, taught-pair, key-word and special-word
//                rules with every word replaced by its stem ([Search]
//                Morphology), each only while its strategy's own switch is on;
//                a taught sentence also matches a line that holds all its
//                main words in some form;
//   4. spelling  each word that no record holds and the spelling dictionary
//                does not know is replaced by the record word one edit away,
//                then strategies 1 to 7 and the word forms ([Search] Spelling).
// A Latin line goes through 3 and 4 as its two Cyrillic readings. Every retry
// obeys the refusal rule; an answer of the taught pairs enters the history
// twice, as SearchTrained's does. With the three switches at 0 nothing runs.
//
// RetryState keeps the stem indexes and the word list of the knowledge base.
// They are built at first need and kept in step with the Mind: elements
// appended since the last line are added, and anything else (ClearMind, Stir,
// a reload, a new question word) makes them start again. For a knowledge base
// of a million records they stay cheap: each distinct word is kept and
// stemmed once, the stems of the index entries lie in one flat list, the
// entries of a stem are gathered only when a line first asks for that stem,
// and the word list of the spelling retry is read only when a word first
// needs it. The spelling dictionary is opened only when a word is not in the
// knowledge base. One RetryState serves one Mind at a time; one thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "engine/spelling.h"
#include "engine/strategies.h"
#include "settings/settings_store.h"

namespace tn3 {

class RetryState {
  public:
    explicit RetryState(SpellDictionary& dictionary = SpellDictionary::Default());
    ~RetryState();
    RetryState(const RetryState&) = delete;
    RetryState& operator=(const RetryState&) = delete;

    // Bytes held by the indexes and the word list built so far.
    std::size_t MemoryUsage() const;

  private:
    friend class RetryRun;
    struct Indexes;
    SpellDictionary& dictionary_;
    std::unique_ptr<Indexes> indexes_;
};

// Runs the retries for the normalised line (ctx.retries must be set); the
// result names the retry, the changed line, and the strategy and record as
// the strategies do. Empty reply: no retry found an answer.
CascadeResult RunRetries(SearchContext& ctx, const SettingsStore& settings,
                         const std::string& line);

// This dialog's taught pairs compared by word forms (the rule of retry 3),
// for a line that the strategies up to the taught pairs (1 to 4) did not
// answer as typed: it runs before the key words, stems and special words,
// whose matches are weaker than a pair the user taught, so that a rewording
// of a taught line finds its answer. Runs only with ctx.retries set, a taught
// pair in the dialog, and [Training] On, UseNow and [Search] Morphology at 1.
// The result names Retry::WordForms and Strategy::Trained.
CascadeResult RunTaughtWordForms(SearchContext& ctx, const SettingsStore& settings,
                                 const std::string& line);

// True when the line holds a Latin letter and no Cyrillic one.
bool IsLatinLine(const std::string& line);

// The line re-typed Latin -> Cyrillic by the keyboard table; the closing mark
// that the pipeline added after a mark typed in the wrong layout ("Rfr ltkf&."
// -> "Как дела?") is dropped.
std::string LayoutReading(const std::string& line);

// For /why and the authoring tool: how the word forms matched the record of
// a result with byStems set (the stems on both sides and those they share);
// `where` names the record ("line 12").
std::vector<std::string> ExplainWordForms(const Mind& mind, const CascadeResult& result,
                                          const StringList* trainCues, const std::string& where);

}  // namespace tn3
