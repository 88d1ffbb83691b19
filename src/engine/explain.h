// Explanation of an answer for the authors of knowledge bases: which strategy
// answered, from which record, and why that record matched.
//
// ExplainAnswer takes the normalised user line and the cascade's result and
// formats the evidence the result's Match carries (the sentence, the entry or
// cue, the shared words), so it always names what the cascade really used; it
// never searches again. A record that is no longer in the knowledge base (it
// changed since the answer) is said to be so. It returns
// lines of Windows-1251 text: English words with the knowledge base's text in
// quotes. A locator may name records by their place in a file ("line 12");
// without one they are named by their position in the array.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/cascade.h"
#include "mind/mind.h"
#include "text/matching.h"

namespace tn3 {

// Names the record at `position` of the array that `strategy` reads, or returns
// an empty string to fall back to "record N".
using RecordLocator = std::function<std::string(Strategy strategy, int position)>;

struct ExplainInput {
    const Mind& mind;
    const std::string& line;  // the normalised user line the cascade saw
    const CascadeResult& result;
    int wordsMin = 2;
    const StringList* trainCues = nullptr;  // for answers of the taught pairs
    RecordLocator locate;
};

std::vector<std::string> ExplainAnswer(const ExplainInput& in);

// "statement", "question", "question with a question word", each with
// ", negated" when "не" is among the words.
std::string SentenceKindName(int kind);

}  // namespace tn3
