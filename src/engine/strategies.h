// The nine search strategies of the reply cascade, as plain scans.
//
// Each takes the normalised user line and returns the answer found (empty when
// none) with the position of the record that gave it. All obey the refusal
// rule: a candidate equal to an entry of the reply history is dropped and the
// scan goes on. The sentence-based ones take the sentences of the line last
// first and scan their cue array from position 0. These are the reference
// behaviour: any faster twin must give the same answer for every input.
#pragma once

#include <atomic>
#include <string>

#include "mind/mind.h"
#include "text/matching.h"

namespace tn3 {

// What the strategies read (and SearchTrained's two additions to the history).
struct SearchContext {
    const Mind& mind;
    StringList& replyHistory;
    const StringList& trainCues;
    const StringList& trainAnswers;
    int wordsMin = 2;
    // Set from elsewhere (a signal, a close request) to end the search at
    // once: every strategy looks between sentences and between candidates and
    // then gives an empty Match. Null: never.
    const std::atomic<bool>* stop = nullptr;
};

struct Match {
    std::string answer;  // empty: nothing found
    int record = -1;     // position in the array that answered (pair number, list index)
};

Match SearchEntires(SearchContext& ctx, const std::string& line);
Match SearchSentences(SearchContext& ctx, const std::string& line);
Match SearchMainWords(SearchContext& ctx, const std::string& line);
Match SearchTrained(SearchContext& ctx,
                    const std::string& line);  // adds a found answer to the history twice
Match SearchKeyWords(SearchContext& ctx, const std::string& line);
Match SearchStems(SearchContext& ctx, const std::string& line);
Match SearchSpecWords(SearchContext& ctx, const std::string& line);
Match SearchEscapes(SearchContext& ctx, const std::string& line);
Match SearchInitials(SearchContext& ctx, const std::string& line);

// The decimal value of the digits at the start of word (0 without a digit), as atoi reads it.
int PairNumberOf(const std::string& word);

// Lower-cases text as SplitWords does, then counts the stems occurring in it as substrings.
int CountStems(const StringList& stems, const std::string& text);

}  // namespace tn3
