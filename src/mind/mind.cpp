#include "mind/mind.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tn3 {

namespace {

std::size_t Index(PairKind kind) {
    return static_cast<std::size_t>(kind);
}
std::size_t Index(ListKind kind) {
    return static_cast<std::size_t>(kind);
}

// Reorders the array in place by the StirArray rule, moving the elements
// instead of copying them.
template <class Array>
void StirInPlace(Array& array) {
    const std::size_t n = array.size();
    if (n < 2) {
        return;
    }
    // The order before reversing: even positions, then odd positions.
    Array stirred;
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

const TextList& Mind::Cues(PairKind kind) const {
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

const TextList& Mind::Answers(PairKind kind) const {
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

const TextList& Mind::List(ListKind kind) const {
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

std::vector<std::string_view>& Mind::MutableCues(PairKind kind) {
    return const_cast<TextList&>(Cues(kind)).views();
}
std::vector<std::string_view>& Mind::MutableAnswers(PairKind kind) {
    return const_cast<TextList&>(Answers(kind)).views();
}
std::vector<std::string_view>& Mind::MutableList(ListKind kind) {
    return const_cast<TextList&>(List(kind)).views();
}

Mind::Mind(const Mind& other) {
    *this = other;
}

Mind& Mind::operator=(const Mind& other) {
    if (this == &other) {
        return *this;
    }
    // The arrays and lookups as they are, then every text copied into an arena of our own.
    TextArena arena;
    for (TextList Mind::*a :
         {&Mind::m_questions, &Mind::m_cues, &Mind::m_answers, &Mind::m_escapes, &Mind::m_initials,
          &Mind::m_ignored, &Mind::m_thoughts, &Mind::m_roundAnswers, &Mind::m_squareAnswers,
          &Mind::m_barAnswers, &Mind::m_braceAnswers, &Mind::m_roundCues, &Mind::m_squareCues,
          &Mind::m_barCues, &Mind::m_braceCues}) {
        std::vector<std::string_view>& views = (this->*a).views();
        views = (other.*a).views();
        for (std::string_view& v : views) {
            v = arena.Copy(v);
        }
    }
    m_sentenceIndex = other.m_sentenceIndex;
    for (IndexEntryList::Entry& e : m_sentenceIndex.entries_) {
        e.data = arena.Copy({e.data, e.size}).data();
    }
    pairIndex_ = other.pairIndex_;
    pairIndexBuilt_ = other.pairIndexBuilt_;
    listIndex_ = other.listIndex_;
    listIndexBuilt_ = other.listIndexBuilt_;
    rewrites_ = other.rewrites_;
    derived_.ptr.reset();
    arena_ = std::move(arena);
    return *this;
}

std::string_view Mind::AdoptText(std::string buffer) {
    return arena_.Adopt(std::move(buffer));
}

void Mind::ClearMind() {
    for (TextList* a : {&m_questions, &m_cues, &m_answers, &m_escapes, &m_initials, &m_ignored,
                        &m_thoughts, &m_roundAnswers, &m_squareAnswers, &m_barAnswers,
                        &m_braceAnswers, &m_roundCues, &m_squareCues, &m_barCues, &m_braceCues}) {
        std::vector<std::string_view>().swap(a->views());  // give the memory back too
    }
    std::vector<IndexEntryList::Entry>().swap(m_sentenceIndex.entries_);
    InvalidateIndexes();
    ++rewrites_;
    derived_.ptr.reset();  // its memory goes back with the arrays'
    arena_.Clear();        // every text at once, in a few large blocks
}

std::uint64_t Mind::EpochNumber::Next() {
    static std::uint64_t last = 0;
    return ++last;
}

void Mind::InvalidateIndexes() {
    epoch_.Renew();
    for (std::size_t k = 0; k < 5; ++k) {
        pairIndex_[k].Clear();
        pairIndexBuilt_[k] = false;
        listIndex_[k].Clear();
        listIndexBuilt_[k] = false;
    }
}

void Mind::AppendPair(PairKind kind, std::string_view cue, std::string_view answer) {
    std::vector<std::string_view>& cues = MutableCues(kind);
    std::vector<std::string_view>& answers = MutableAnswers(kind);
    const std::size_t k = Index(kind);
    const std::uint32_t pos = static_cast<std::uint32_t>(cues.size());
    cues.push_back(arena_.Keep(cue));
    answers.push_back(arena_.Keep(answer));
    if (pairIndexBuilt_[k]) {
        const std::string_view c = cues.back();
        const std::string_view a = answers.back();
        pairIndex_[k].Store(PositionIndex::Combine(PositionIndex::Hash(c), PositionIndex::Hash(a)),
                            pos, [&](std::uint32_t q) { return cues[q] == c && answers[q] == a; });
    }
}

void Mind::BuildPairIndex(PairKind kind) const {
    const TextList& cues = Cues(kind);
    const TextList& answers = Answers(kind);
    PositionIndex& index = pairIndex_[Index(kind)];
    index.Clear();
    // Only positions that hold both a cue and an answer can ever match.
    const std::size_t n = std::min(cues.size(), answers.size());
    index.Reserve(n);
    for (std::size_t p = 0; p < n; ++p) {
        const std::string_view c = cues[p];
        const std::string_view a = answers[p];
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
    const TextList& cues = Cues(kind);
    const TextList& answers = Answers(kind);
    return pairIndex_[k].Find(
        PositionIndex::Combine(PositionIndex::Hash(cue), PositionIndex::Hash(answer)),
        [&](std::uint32_t q) { return cues[q] == cue && answers[q] == answer; });
}

void Mind::PrefetchPair(PairKind kind, std::string_view cue, std::string_view answer) const {
    pairIndex_[Index(kind)].Prefetch(
        PositionIndex::Combine(PositionIndex::Hash(cue), PositionIndex::Hash(answer)));
}

void Mind::PrefetchListElement(ListKind kind, std::string_view element) const {
    listIndex_[Index(kind)].Prefetch(PositionIndex::Hash(element));
}

bool Mind::AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer) {
    const std::size_t k = Index(kind);
    if (!pairIndexBuilt_[k]) {
        BuildPairIndex(kind);
    }
    std::vector<std::string_view>& cues = MutableCues(kind);
    std::vector<std::string_view>& answers = MutableAnswers(kind);
    const std::uint64_t hash =
        PositionIndex::Combine(PositionIndex::Hash(cue), PositionIndex::Hash(answer));
    const int found = pairIndex_[k].FindOrStore(
        hash, static_cast<std::uint32_t>(cues.size()),
        [&](std::uint32_t q) { return cues[q] == cue && answers[q] == answer; });
    if (found != -1) {
        return false;
    }
    cues.push_back(arena_.Keep(cue));
    answers.push_back(arena_.Keep(answer));
    return true;
}

void Mind::AppendToList(ListKind kind, std::string_view element) {
    std::vector<std::string_view>& list = MutableList(kind);
    const std::size_t k = Index(kind);
    const std::uint32_t pos = static_cast<std::uint32_t>(list.size());
    list.push_back(arena_.Keep(element));
    if (listIndexBuilt_[k]) {
        const std::string_view e = list.back();
        listIndex_[k].Store(PositionIndex::Hash(e), pos,
                            [&](std::uint32_t q) { return list[q] == e; });
    }
}

void Mind::BuildListIndex(ListKind kind) const {
    const TextList& list = List(kind);
    PositionIndex& index = listIndex_[Index(kind)];
    index.Clear();
    index.Reserve(list.size());
    for (std::size_t p = 0; p < list.size(); ++p) {
        const std::string_view e = list[p];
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
    const TextList& list = List(kind);
    return listIndex_[k].Find(PositionIndex::Hash(element),
                              [&](std::uint32_t q) { return list[q] == element; }) >= 0;
}

bool Mind::AppendToListIfNew(ListKind kind, std::string_view element) {
    const std::size_t k = Index(kind);
    if (!listIndexBuilt_[k]) {
        BuildListIndex(kind);
    }
    std::vector<std::string_view>& list = MutableList(kind);
    const std::uint64_t hash = PositionIndex::Hash(element);
    const int found =
        listIndex_[k].FindOrStore(hash, static_cast<std::uint32_t>(list.size()),
                                  [&](std::uint32_t q) { return list[q] == element; });
    if (found != -1) {
        return false;
    }
    list.push_back(arena_.Keep(element));
    return true;
}

// The entries are those of MakeIndexEntry on each sentence that SplitSentences
// gives, in its order (last sentence first). The sentences are cut here in
// place, by the same rule, and kept as views of the cue in the arena, so
// loading makes no temporary list and no text per entry: a mind file holds
// hundreds of thousands of cues.
void Mind::AddIndexEntries(std::string_view cue, int pairNumber) {
    // Each sentence as the position of its first character and of its mark;
    // a cue seldom has more than a few, so they usually stay on the stack.
    struct Sentence {
        std::size_t begin;
        std::size_t mark;
    };
    Sentence onStack[16];
    std::vector<Sentence> onHeap;
    std::size_t count = 0;
    std::size_t start = 0;  // where the current sentence began
    for (std::size_t i = 0; i < cue.size(); ++i) {
        const char c = cue[i];
        if (c != '.' && c != '?' && c != '!') {
            continue;
        }
        std::size_t begin = start;
        while (begin < i && cue[begin] == ' ') {
            ++begin;
        }
        start = i + 1;
        if (i == begin) {
            continue;  // a mark alone is too short to be a sentence
        }
        if (count < std::size(onStack)) {
            onStack[count] = {begin, i};
        } else {
            if (onHeap.empty()) {
                onHeap.assign(onStack, onStack + count);
            }
            onHeap.push_back({begin, i});
        }
        ++count;
    }
    if (count == 0) {
        return;
    }
    const Sentence* sentences = onHeap.empty() ? onStack : onHeap.data();
    const std::string_view kept = arena_.Keep(cue);
    for (std::size_t n = count; n-- > 0;) {  // last sentence first
        const Sentence& s = sentences[n];
        m_sentenceIndex.entries_.push_back(
            {kept.data() + s.begin, static_cast<std::uint32_t>(s.mark + 1 - s.begin), pairNumber});
    }
}

std::string IndexEntryList::operator[](std::size_t i) const {
    return MakeIndexEntry(Sentence(i), entries_[i].number);
}

void Mind::Stir() {
    for (TextList* a : {&m_cues, &m_roundCues, &m_barCues, &m_braceCues, &m_squareCues, &m_answers,
                        &m_roundAnswers, &m_barAnswers, &m_braceAnswers, &m_squareAnswers,
                        &m_questions, &m_ignored, &m_escapes, &m_thoughts, &m_initials}) {
        StirInPlace(a->views());
    }
    InvalidateIndexes();
    ++rewrites_;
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
    char digits[16];
    const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, pairNumber);
    const std::string_view number(digits, static_cast<std::size_t>(last - digits));
    std::string entry;
    entry.reserve(sentence.size() + number.size() + 1);
    if (!sentence.empty()) {
        entry.append(sentence.substr(0, sentence.size() - 1));
    }
    entry.push_back(' ');
    entry.append(number);
    if (!sentence.empty()) {
        entry.push_back(sentence.back());
    }
    return entry;
}

int StirArray(const StringList& src, StringList& dst) {
    StringList copy = src;  // src may be dst itself
    StirInPlace(copy);
    dst = std::move(copy);
    return 1;
}

}  // namespace tn3
