#include "mind/mind.h"

#include <algorithm>
#include <string>
#include <utility>

namespace tn3 {

namespace {

std::size_t Index(PairKind kind) {
    return static_cast<std::size_t>(kind);
}
std::size_t Index(ListKind kind) {
    return static_cast<std::size_t>(kind);
}

// Reorders the array in place by the StirArray rule, moving the strings
// instead of copying them.
void StirInPlace(StringList& array) {
    const std::size_t n = array.size();
    if (n < 2) {
        return;
    }
    // The order before reversing: even positions, then odd positions.
    StringList stirred;
    stirred.reserve(n);
    const std::size_t odd = n / 2;         // how many odd positions there are
    const std::size_t even = n - odd;      // and how many even ones
    for (std::size_t j = 0; j < n; ++j) {  // stirred[j] = temp[n - 1 - j]
        const std::size_t t = n - 1 - j;
        const std::size_t from = t < even ? 2 * t : 2 * (t - even) + 1;
        stirred.push_back(std::move(array[from]));
    }
    array.swap(stirred);
}

}  // namespace

const StringList& Mind::Cues(PairKind kind) const {
    switch (kind) {
        case PairKind::Plain:
            return m_cues;
        case PairKind::Round:
            return m_roundCues;
        case PairKind::Bar:
            return m_barCues;
        case PairKind::Brace:
            return m_braceCues;
        case PairKind::Square:
            return m_squareCues;
    }
    return m_cues;
}

const StringList& Mind::Answers(PairKind kind) const {
    switch (kind) {
        case PairKind::Plain:
            return m_answers;
        case PairKind::Round:
            return m_roundAnswers;
        case PairKind::Bar:
            return m_barAnswers;
        case PairKind::Brace:
            return m_braceAnswers;
        case PairKind::Square:
            return m_squareAnswers;
    }
    return m_answers;
}

const StringList& Mind::List(ListKind kind) const {
    switch (kind) {
        case ListKind::Questions:
            return m_questions;
        case ListKind::Ignored:
            return m_ignored;
        case ListKind::Escapes:
            return m_escapes;
        case ListKind::Thoughts:
            return m_thoughts;
        case ListKind::Initials:
            return m_initials;
    }
    return m_questions;
}

StringList& Mind::MutableCues(PairKind kind) {
    return const_cast<StringList&>(Cues(kind));
}
StringList& Mind::MutableAnswers(PairKind kind) {
    return const_cast<StringList&>(Answers(kind));
}
StringList& Mind::MutableList(ListKind kind) {
    return const_cast<StringList&>(List(kind));
}

void Mind::ClearMind() {
    for (StringList* a :
         {&m_questions, &m_sentenceIndex, &m_cues, &m_answers, &m_escapes, &m_initials, &m_ignored,
          &m_thoughts, &m_roundAnswers, &m_squareAnswers, &m_barAnswers, &m_braceAnswers,
          &m_roundCues, &m_squareCues, &m_barCues, &m_braceCues}) {
        StringList().swap(*a);  // give the memory back, not only the elements
    }
    InvalidateIndexes();
}

void Mind::InvalidateIndexes() {
    for (std::size_t k = 0; k < 5; ++k) {
        pairIndex_[k].Clear();
        pairIndexBuilt_[k] = false;
        listIndex_[k].Clear();
        listIndexBuilt_[k] = false;
    }
}

void Mind::AppendPair(PairKind kind, std::string cue, std::string answer) {
    StringList& cues = MutableCues(kind);
    StringList& answers = MutableAnswers(kind);
    const std::size_t k = Index(kind);
    const std::uint32_t pos = static_cast<std::uint32_t>(cues.size());
    cues.push_back(std::move(cue));
    answers.push_back(std::move(answer));
    if (pairIndexBuilt_[k]) {
        const std::string& c = cues.back();
        const std::string& a = answers.back();
        pairIndex_[k].Store(PositionIndex::Combine(PositionIndex::Hash(c), PositionIndex::Hash(a)),
                            pos, [&](std::uint32_t q) { return cues[q] == c && answers[q] == a; });
    }
}

void Mind::BuildPairIndex(PairKind kind) const {
    const StringList& cues = Cues(kind);
    const StringList& answers = Answers(kind);
    PositionIndex& index = pairIndex_[Index(kind)];
    index.Clear();
    // Only positions that hold both a cue and an answer can ever match.
    const std::size_t n = std::min(cues.size(), answers.size());
    index.Reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
        const std::string& c = cues[p];
        const std::string& a = answers[p];
        index.Store(PositionIndex::Combine(PositionIndex::Hash(c), PositionIndex::Hash(a)),
                    static_cast<std::uint32_t>(p),
                    [&](std::uint32_t q) { return cues[q] == c && answers[q] == a; });
    }
    pairIndexBuilt_[Index(kind)] = true;
}

int Mind::FindPair(PairKind kind, std::string_view cue, std::string_view answer) const {
    const std::size_t k = Index(kind);
    if (!pairIndexBuilt_[k]) {
        BuildPairIndex(kind);
    }
    const StringList& cues = Cues(kind);
    const StringList& answers = Answers(kind);
    return pairIndex_[k].Find(
        PositionIndex::Combine(PositionIndex::Hash(cue), PositionIndex::Hash(answer)),
        [&](std::uint32_t q) { return cues[q] == cue && answers[q] == answer; });
}

void Mind::AppendToList(ListKind kind, std::string element) {
    StringList& list = MutableList(kind);
    const std::size_t k = Index(kind);
    const std::uint32_t pos = static_cast<std::uint32_t>(list.size());
    list.push_back(std::move(element));
    if (listIndexBuilt_[k]) {
        const std::string& e = list.back();
        listIndex_[k].Store(PositionIndex::Hash(e), pos,
                            [&](std::uint32_t q) { return list[q] == e; });
    }
}

void Mind::BuildListIndex(ListKind kind) const {
    const StringList& list = List(kind);
    PositionIndex& index = listIndex_[Index(kind)];
    index.Clear();
    index.Reserve(list.size());
    for (std::size_t p = 0; p < list.size(); ++p) {
        const std::string& e = list[p];
        index.Store(PositionIndex::Hash(e), static_cast<std::uint32_t>(p),
                    [&](std::uint32_t q) { return list[q] == e; });
    }
    listIndexBuilt_[Index(kind)] = true;
}

bool Mind::ListContains(ListKind kind, std::string_view element) const {
    const std::size_t k = Index(kind);
    if (!listIndexBuilt_[k]) {
        BuildListIndex(kind);
    }
    const StringList& list = List(kind);
    return listIndex_[k].Find(PositionIndex::Hash(element),
                              [&](std::uint32_t q) { return list[q] == element; }) >= 0;
}

void Mind::AddIndexEntries(std::string_view cue, int pairNumber) {
    StringList sentences;
    SplitSentences(cue, sentences);
    for (const std::string& s : sentences) {
        m_sentenceIndex.push_back(MakeIndexEntry(s, pairNumber));
    }
}

void Mind::Stir() {
    for (StringList* a :
         {&m_cues, &m_roundCues, &m_barCues, &m_braceCues, &m_squareCues, &m_answers,
          &m_roundAnswers, &m_barAnswers, &m_braceAnswers, &m_squareAnswers, &m_questions,
          &m_ignored, &m_escapes, &m_thoughts, &m_initials}) {
        StirInPlace(*a);
    }
    InvalidateIndexes();
}

std::size_t Mind::RecordCount() const {
    std::size_t n = 0;
    for (PairKind kind :
         {PairKind::Plain, PairKind::Round, PairKind::Bar, PairKind::Brace, PairKind::Square}) {
        n += std::min(Cues(kind).size(), Answers(kind).size());
    }
    for (ListKind kind : {ListKind::Questions, ListKind::Ignored, ListKind::Escapes,
                          ListKind::Thoughts, ListKind::Initials}) {
        n += List(kind).size();
    }
    return n;
}

std::string MakeIndexEntry(std::string_view sentence, int pairNumber) {
    const std::string number = " " + std::to_string(pairNumber);
    if (sentence.empty()) {
        return number;
    }
    std::string entry;
    entry.reserve(sentence.size() + number.size());
    entry.append(sentence.substr(0, sentence.size() - 1));
    entry.append(number);
    entry.push_back(sentence.back());
    return entry;
}

int StirArray(const StringList& src, StringList& dst) {
    StringList copy = src;  // src may be dst itself
    StirInPlace(copy);
    dst = std::move(copy);
    return 1;
}

}  // namespace tn3
