// Matching primitives on Windows-1251 text, shared by the knowledge base
// loader and the reply strategies.
//
// Comparisons are exact, byte for byte and case-sensitive. Only SplitWords
// lower-cases (its own copy). None of the functions empties an output array
// before adding to it. None can fail: empty input gives empty results.
//
// Matching may read ё as е (the setting [Search] FoldYo): the functions that
// take a foldYo flag then compare 0xB8 (ё) as 0xE5 (е) and 0xA8 (Ё) as 0xC5
// (Е), and the words they hand out are folded. Stored text is never changed;
// only the copies made for comparison are.
#pragma once

#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_list.h"

namespace tn3 {

using StringList = std::vector<std::string>;

// The byte a comparison reads: ё as е and Ё as Е when foldYo is set, every
// other byte (and every byte when it is not) as it is.
inline char FoldYo(char c, bool foldYo) {
    if (!foldYo) {
        return c;
    }
    return c == '\xB8' ? '\xE5' : c == '\xA8' ? '\xC5' : c;
}
// The text as whole-line comparisons read it (same length, same case).
std::string MatchForm(std::string_view text, bool foldYo);
// True when a and b read the same for matching.
bool SameForMatching(std::string_view a, std::string_view b, bool foldYo);
// Lower-cased as SplitWords does, then MatchForm: what words are cut from.
std::string LowerForMatching(std::string_view text, bool foldYo);

// Position of the first element equal to text, or -1 (always -1 for an empty list).
int FindExact(std::string_view text, const StringList& array);
// The same on a TextList (a template, so that a braced list still means a StringList).
int FindExactText(std::string_view text, const TextList& array);
template <std::same_as<TextList> List>
int FindExact(std::string_view text, const List& array) {
    return FindExactText(text, array);
}

// Last position k with cues[k] == cue and answers[k] == answer, or -1. Scans
// every position below the size of cues (positions past answers' end never match).
int FindPair(std::string_view cue, std::string_view answer, const StringList& cues,
             const StringList& answers);
int FindPairText(std::string_view cue, std::string_view answer, const TextList& cues,
                 const TextList& answers);
template <std::same_as<TextList> List>
int FindPair(std::string_view cue, std::string_view answer, const List& cues, const List& answers) {
    return FindPairText(cue, answer, cues, answers);
}

// Cuts text into sentences, each ending with its mark ".", "?" or "!", with
// leading blanks (0x20) removed, at least two characters long; inserted at the
// front of `sentences`, so they come out last sentence first. Text after the
// last mark is dropped. Returns the size of `sentences` after the call.
int SplitSentences(std::string_view text, StringList& sentences);

// True when the last character is a sentence mark: ".", "?" or "!".
bool EndsWithMark(std::string_view text);

// True for the bytes that make up words: 0xE0..0xFF, 'a'..'z', '0'..'9', '-',
// '\'', 0xA8 and 0xB8. Upper-case Latin letters are not word bytes by
// themselves; SplitWords lower-cases first.
inline bool IsWordChar(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0xE0 || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '\'' ||
           b == 0xA8 || b == 0xB8;
}

// Appends the lower-cased words of text to `words` (only a separator closes a
// word; a lone "-" or "'" is dropped) and returns the sentence kind: 1 no "?"
// at the end, 2 question, 3 question with a word of `questions`; negated when
// "не" is among the words. With foldYo the words are folded and a question
// word is found whatever ё or е it is written with.
int SplitWords(std::string_view text, StringList& words, const StringList& questions,
               bool foldYo = false);
int SplitWords(std::string_view text, StringList& words, const TextList& questions,
               bool foldYo = false);

// The two steps of SplitWords on text already lower-cased: CutWords appends
// views into `lower` of its words; SentenceKind gives the kind of those words,
// with isQuestion telling whether a word is a question word.
void CutWords(std::string_view lower, std::vector<std::string_view>& words);
template <class IsQuestion>
int SentenceKind(std::string_view lower, const std::vector<std::string_view>& words,
                 IsQuestion isQuestion) {
    int kind = 1;
    if (!lower.empty() && lower.back() == '?') {
        kind = 2;
        for (std::string_view w : words) {
            if (isQuestion(w)) {
                kind = 3;
                break;
            }
        }
    }
    for (std::string_view w : words) {
        // "не" in Windows-1251
        if (w.size() == 2 && w[0] == '\xED' && w[1] == '\xE5') {
            return -kind;
        }
    }
    return kind;
}

// True when every element of a occurs in b (true for an empty a).
bool ContainsAll(const StringList& a, const StringList& b);

// How many elements of a, counted with repetition, occur in b.
int CountCommon(const StringList& a, const StringList& b);

// Appends each word, in order, to ignoredWords when it occurs in `ignored`
// (compared by SameForMatching), otherwise to mainWords.
void SplitIgnored(const StringList& words, StringList& mainWords, StringList& ignoredWords,
                  const StringList& ignored, bool foldYo = false);
void SplitIgnored(const StringList& words, StringList& mainWords, StringList& ignoredWords,
                  const TextList& ignored, bool foldYo = false);

}  // namespace tn3
