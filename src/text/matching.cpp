// Matching primitives: exact lookups, the sentence cutter and the word cutter.
#include "text/matching.h"

#include <algorithm>

#include "text/cp1251.h"

namespace tn3 {

namespace {

template <class List>
int FindExactIn(std::string_view text, const List& array) {
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (array[i] == text)
            return static_cast<int>(i);
    }
    return -1;
}

template <class List>
int FindPairIn(std::string_view cue, std::string_view answer, const List& cues,
               const List& answers) {
    // Scan every position and keep the last hit: a pair stored twice gives the later one.
    int found = -1;
    const std::size_t n = std::min(cues.size(), answers.size());
    for (std::size_t k = 0; k < n; ++k) {
        if (cues[k] == cue && answers[k] == answer)
            found = static_cast<int>(k);
    }
    return found;
}

// FindExactIn with the elements read as SameForMatching reads them.
template <class List>
bool HoldsForMatching(const List& array, std::string_view text, bool foldYo) {
    if (!foldYo)
        return FindExactIn(text, array) != -1;
    for (const auto& element : array) {
        if (SameForMatching(element, text, true))
            return true;
    }
    return false;
}

template <class List>
int SplitWordsWith(std::string_view text, StringList& words, const List& questions, bool foldYo) {
    const std::string lower = LowerForMatching(text, foldYo);
    std::vector<std::string_view> mine;
    CutWords(lower, mine);
    for (std::string_view w : mine)
        words.emplace_back(w);
    // The kind is decided on the words of this text only.
    return SentenceKind(lower, mine,
                        [&](std::string_view w) { return HoldsForMatching(questions, w, foldYo); });
}

template <class List>
void SplitIgnoredBy(const StringList& words, StringList& mainWords, StringList& ignoredWords,
                    const List& ignored, bool foldYo) {
    for (const auto& word : words) {
        if (HoldsForMatching(ignored, word, foldYo)) {
            ignoredWords.push_back(word);
        } else {
            mainWords.push_back(word);
        }
    }
}

}  // namespace

std::string MatchForm(std::string_view text, bool foldYo) {
    std::string out(text);
    if (foldYo) {
        for (char& c : out)
            c = FoldYo(c, true);
    }
    return out;
}

bool SameForMatching(std::string_view a, std::string_view b, bool foldYo) {
    if (!foldYo)
        return a == b;
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldYo(a[i], true) != FoldYo(b[i], true))
            return false;
    }
    return true;
}

std::string LowerForMatching(std::string_view text, bool foldYo) {
    std::string lower = LowerCp1251(text);
    if (foldYo) {
        for (char& c : lower)
            c = FoldYo(c, true);
    }
    return lower;
}

int FindExact(std::string_view text, const StringList& array) {
    return FindExactIn(text, array);
}
int FindExactText(std::string_view text, const TextList& array) {
    return FindExactIn(text, array);
}

int FindPair(std::string_view cue, std::string_view answer, const StringList& cues,
             const StringList& answers) {
    return FindPairIn(cue, answer, cues, answers);
}
int FindPairText(std::string_view cue, std::string_view answer, const TextList& cues,
                 const TextList& answers) {
    return FindPairIn(cue, answer, cues, answers);
}

int SplitSentences(std::string_view text, StringList& sentences) {
    // Sentences are found first to last and must end up last first in front of
    // what the list already held: collect them, then put them in reversed.
    StringList found;
    std::size_t start = 0;  // beginning of the current sentence in text
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '.' && c != '?' && c != '!')
            continue;
        std::size_t begin = start;
        while (begin < i && text[begin] == ' ')
            ++begin;
        if (i + 1 - begin > 1)
            found.emplace_back(text.substr(begin, i + 1 - begin));
        start = i + 1;
    }
    if (!found.empty()) {
        std::reverse(found.begin(), found.end());
        sentences.insert(sentences.begin(), std::make_move_iterator(found.begin()),
                         std::make_move_iterator(found.end()));
    }
    return static_cast<int>(sentences.size());
}

bool EndsWithMark(std::string_view text) {
    return !text.empty() && (text.back() == '.' || text.back() == '?' || text.back() == '!');
}

void CutWords(std::string_view lower, std::vector<std::string_view>& words) {
    std::size_t start = 0;  // beginning of the current word in lower
    for (std::size_t i = 0; i < lower.size(); ++i) {
        if (IsWordChar(lower[i]))
            continue;
        // A separator closes the word; a lone "-" or "'" is no word. A word
        // still open at the end of the text is not closed and is dropped.
        const std::size_t len = i - start;
        const bool lone_mark = len == 1 && (lower[start] == '-' || lower[start] == '\'');
        if (len > 0 && !lone_mark)
            words.push_back(lower.substr(start, len));
        start = i + 1;
    }
}

int SplitWords(std::string_view text, StringList& words, const StringList& questions, bool foldYo) {
    return SplitWordsWith(text, words, questions, foldYo);
}
int SplitWords(std::string_view text, StringList& words, const TextList& questions, bool foldYo) {
    return SplitWordsWith(text, words, questions, foldYo);
}

bool ContainsAll(const StringList& a, const StringList& b) {
    return CountCommon(a, b) == static_cast<int>(a.size());
}

int CountCommon(const StringList& a, const StringList& b) {
    int count = 0;
    for (const auto& element : a) {
        if (FindExact(element, b) != -1)
            ++count;
    }
    return count;
}

void SplitIgnored(const StringList& words, StringList& mainWords, StringList& ignoredWords,
                  const StringList& ignored, bool foldYo) {
    SplitIgnoredBy(words, mainWords, ignoredWords, ignored, foldYo);
}
void SplitIgnored(const StringList& words, StringList& mainWords, StringList& ignoredWords,
                  const TextList& ignored, bool foldYo) {
    SplitIgnoredBy(words, mainWords, ignoredWords, ignored, foldYo);
}

}  // namespace tn3
