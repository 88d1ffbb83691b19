// The nine search strategies of the reply cascade, on indexes of the Mind.
//
// Each takes the normalised user line and returns the answer found (empty when
// none) with the position of the record that gave it and the evidence of the
// match. All obey the refusal rule: a candidate equal to an entry of the reply
// history is dropped and the search goes on. The sentence-based ones take the
// sentences of the line last first and, for each, the candidates in array
// order, so the answer is exactly the one of the plain scans kept in
// engine/reference/. The indexes live with the Mind (Mind::derived()), are
// built at the first search and follow every change of the Mind.
#pragma once

#include <atomic>
#include <string>

#include "mind/mind.h"
#include "text/matching.h"

namespace tn3 {

class RetryState;

// What the strategies read (and SearchTrained's two additions to the history).
struct SearchContext {
    const Mind& mind;
    StringList& replyHistory;
    const StringList& trainCues;
    const StringList& trainAnswers;
    int wordsMin = 2;
    // The indexes of the retries before the escapes; without it the cascade
    // runs no retries.
    RetryState* retries = nullptr;
    // Set by another thread to interrupt the reply: the searches then return
    // an empty Match. Null: never stop.
    const std::atomic<bool>* stop = nullptr;
    // ё and е as one letter in every comparison with the line ([Search]
    // FoldYo; RunCascade sets it from the settings).
    bool foldYo = false;
};

struct Match {
    std::string answer;  // empty: nothing found
    int record = -1;     // position in the array that answered (pair number, list index)

    // Why the record matched (empty where the strategy has no such part).
    std::string sentence;     // the sentence of the line that matched
    int kind = 0;             // its kind, as SplitWords gives it
    int entry = -1;           // main words: the sentence-index entry that matched
    StringList words;         // main words of the sentence (main words), cue words (key words),
                              // stems (stems)
    StringList shared;        // main words shared with the entry
    std::string specialWord;  // special words: the ignored word found in the cue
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
int PairNumberOf(std::string_view word);
// True when word is exactly the decimal text of a number; sets number then.
bool CanonicalNumber(std::string_view word, int& number);

// Lower-cases text as SplitWords does (and folds ё with foldYo), then counts
// the stems occurring in it as substrings.
int CountStems(const StringList& stems, const std::string& text, bool foldYo = false);

}  // namespace tn3
