/*
 * Stores a mind's texts as fifteen arrays of string views into one arena: a cue array and an
 * answer array for each of five pair kinds, plus five plain lists. Lookups go through per-kind
 * hash indexes of positions. An index is built lazily on the first find and then kept in step by
 * every append; ClearMind and Stir invalidate the indexes because positions change. A sentence
 * index holds views of the sentences of cues with their pair numbers, cut in place without
 * temporary strings. Copying re-copies every text into a fresh arena, so the copy owns its memory.
 */
#include "mind/mind.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace tn3 {

namespace {

// The enum value serves as the slot in the index arrays, which InvalidateIndexes walks as five
// slots.
std::size_t Index(PairKind kind) {
    return static_cast<std::size_t>(kind);
}
std::size_t Index(ListKind kind) {
    return static_cast<std::size_t>(kind);
}

// Where element j of an array of n elements comes from when stirred by the
// StirArray rule: the order before reversing is the even positions, then the
// odd ones, and stirred[j] = that order's element n - 1 - j.
std::size_t StirSource(std::size_t n, std::size_t j) {
    const std::size_t even = n - n / 2;  // how many even positions there are
    // Example n=5: even=3, and j=0..4 gives the sources 3,1,4,2,0, the reverse of 0,2,4,1,3.
    const std::size_t t = n - 1 - j;
    return t < even ? 2 * t : 2 * (t - even) + 1;
}

void StirInPlace(TextList& list) {
    const std::size_t n = list.size();
    // Rearrange receives the source of every position, so the whole array moves by one
    // permutation.
    list.Rearrange([n](std::size_t j) { return StirSource(n, j); });
}

// The same for strings, moving them instead of copying them.
void StirInPlace(StringList& array) {
    const std::size_t n = array.size();
    StringList stirred;
    stirred.reserve(n);
    for (std::size_t j = 0; j < n; ++j) {
        // StirSource gives each source index exactly once, so no string is read after it has been
        // moved; the moved-from shells leave with the old array in the swap.
        stirred.push_back(std::move(array[StirSource(n, j)]));
    }
    array.swap(stirred);
}

bool IsMark(char c) {
    return c == '.' || c == '?' || c == '!';
}

// The position of the first sentence mark at or after from, or text.size().
// Eight bytes are tested at a time: a cue is mostly words, its marks at the end.
std::size_t NextMark(std::string_view text, std::size_t from) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
    // Nonzero exactly when some byte of w is zero.
    const auto anyZero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHighs; };
    while (from + 8 <= text.size()) {
        std::uint64_t w;
        std::memcpy(&w, text.data() + from, 8);
        // XOR with the mark repeated in every byte turns a matching byte into zero, so a '.' at
        // any of the eight positions makes the first test nonzero; memcpy reads the eight bytes
        // whatever their alignment.
        if (anyZero(w ^ (kOnes * '.')) | anyZero(w ^ (kOnes * '?')) | anyZero(w ^ (kOnes * '!'))) {
            // The block holds a mark, and the byte loop below finds its exact position.
            break;
        }
        from += 8;
    }
    // This loop also covers the last fewer than eight bytes; e.g. for the 12-byte 'hello world.'
    // the block at 0 is passed over and this loop finds the mark at 11.
    while (from < text.size() && !IsMark(text[from])) {
        ++from;
    }
    return from;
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
    // Reached only for a value outside the listed enumerators, in which case the plain cues are
    // returned; the other two accessors do the same with their plain arrays.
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

TextList& Mind::MutableCues(PairKind kind) {
    // The arrays are non-const members, so writing through the cast reference changes them; one
    // switch serves both kinds of access.
    return const_cast<TextList&>(Cues(kind));
}
TextList& Mind::MutableAnswers(PairKind kind) {
    return const_cast<TextList&>(Answers(kind));
}
TextList& Mind::MutableList(ListKind kind) {
    return const_cast<TextList&>(List(kind));
}

Mind::Mind(const Mind& other) {
    *this = other;
}

Mind& Mind::operator=(const Mind& other) {
    // Self-assignment returns early instead of recopying its own texts.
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
        TextList copy;
        copy.reserve((other.*a).size());
        for (std::string_view v : other.*a) {
            copy.push_back(arena.Copy(v));
        }
        this->*a = std::move(copy);
    }
    // Each sentence on its own: they are parts of cues, some of them overlapping.
    TextList sentences;
    sentences.reserve(other.m_sentenceIndex.size());
    for (std::string_view v : other.m_sentenceIndex.sentences_) {
        sentences.push_back(arena.Copy(v));
    }
    m_sentenceIndex.sentences_ = std::move(sentences);
    // Pair numbers and the index tables hold positions and hashes, not views, so they are copied
    // as they are and stay valid because the arrays keep their order.
    m_sentenceIndex.numbers_ = other.m_sentenceIndex.numbers_;
    pairIndex_ = other.pairIndex_;
    pairIndexBuilt_ = other.pairIndexBuilt_;
    listIndex_ = other.listIndex_;
    listIndexBuilt_ = other.listIndexBuilt_;
    rewrites_ = other.rewrites_;
    // Derived data is not copied; it is dropped here.
    derived_.ptr.reset();
    // The old arena is released only now, after every view has been pointed at the new one.
    arena_ = std::move(arena);
    return *this;
}

std::string_view Mind::AdoptText(std::string buffer) {
    // The arena takes the buffer over, and the returned view lasts until ClearMind clears the
    // arena or an assignment replaces it.
    return arena_.Adopt(std::move(buffer));
}

void Mind::ClearMind() {
    for (TextList* a : {&m_questions, &m_cues, &m_answers, &m_escapes, &m_initials, &m_ignored,
                        &m_thoughts, &m_roundAnswers, &m_squareAnswers, &m_barAnswers,
                        &m_braceAnswers, &m_roundCues, &m_squareCues, &m_barCues, &m_braceCues}) {
        a->Release();  // give the memory back too
    }
    m_sentenceIndex.sentences_.Release();
    // Swapping with an empty vector frees the capacity that clear() would keep.
    std::vector<std::int32_t>().swap(m_sentenceIndex.numbers_);
    InvalidateIndexes();
    // rewrites_ counts each wholesale change of contents; Stir raises it as well.
    ++rewrites_;
    derived_.ptr.reset();  // its memory goes back with the arrays'
    arena_.Clear();        // every text at once, in a few large blocks
}

std::uint64_t Mind::EpochNumber::Next() {
    // One counter serves every Mind, so a number returned here is never returned again in this
    // process, whichever Mind asks.
    static std::uint64_t last = 0;
    return ++last;
}

void Mind::InvalidateIndexes() {
    epoch_.Renew();
    // Both indexes of each of the five kinds are emptied and marked unbuilt, so the next lookup
    // rebuilds them from the arrays.
    for (std::size_t k = 0; k < 5; ++k) {
        pairIndex_[k].Clear();
        pairIndexBuilt_[k] = false;
        listIndex_[k].Clear();
        listIndexBuilt_[k] = false;
    }
}

void Mind::AppendPair(PairKind kind, std::string_view cue, std::string_view answer) {
    TextList& cues = MutableCues(kind);
    TextList& answers = MutableAnswers(kind);
    const std::size_t k = Index(kind);
    // The position is taken before the push, so it names the new element.
    const std::uint32_t pos = static_cast<std::uint32_t>(cues.size());
    // There is no duplicate check here; AppendPairIfNew makes one.
    cues.push_back(arena_.Keep(cue));
    answers.push_back(arena_.Keep(answer));
    // An index that is not yet built needs no update, because building it later reads the arrays.
    if (pairIndexBuilt_[k]) {
        const std::string_view c = cues.back();
        const std::string_view a = answers.back();
        pairIndex_[k].Store(PairKey(c, a), pos,
                            [&](std::uint32_t q) { return cues[q] == c && answers[q] == a; });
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
        // The callback compares the texts at a stored position, which lets the index tell equal
        // pairs from hash collisions.
        index.Store(PairKey(c, a), static_cast<std::uint32_t>(p),
                    [&](std::uint32_t q) { return cues[q] == c && answers[q] == a; });
    }
    pairIndexBuilt_[Index(kind)] = true;
}

// Returns the pair's position, or a negative value when the pair is absent (callers test for -1 or
// >= 0); the index is built on first use.
int Mind::FindPair(PairKind kind, std::string_view cue, std::string_view answer) const {
    const std::size_t k = Index(kind);
    if (!pairIndexBuilt_[k]) {
        BuildPairIndex(kind);
    }
    const TextList& cues = Cues(kind);
    const TextList& answers = Answers(kind);
    return pairIndex_[k].Find(PairKey(cue, answer), [&](std::uint32_t q) {
        return cues[q] == cue && answers[q] == answer;
    });
}

std::uint64_t Mind::PairKey(std::string_view cue, std::string_view answer) {
    // The key combines both hashes, so a caller can compute it once and pass it to PrefetchPair
    // and to the keyed AppendPairIfNew.
    return PositionIndex::Combine(PositionIndex::Hash(cue), PositionIndex::Hash(answer));
}

std::uint64_t Mind::ElementKey(std::string_view element) {
    return PositionIndex::Hash(element);
}

void Mind::PrefetchPair(PairKind kind, std::uint64_t key) const {
    // Prefetches the key's slot ahead of a later lookup with the same key.
    pairIndex_[Index(kind)].Prefetch(key);
}

void Mind::PrefetchListElement(ListKind kind, std::uint64_t key) const {
    listIndex_[Index(kind)].Prefetch(key);
}

bool Mind::AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer) {
    return AppendPairIfNew(kind, cue, answer, PairKey(cue, answer));
}

// The key must equal PairKey(cue, answer); any other value makes the lookup search the wrong slot.
bool Mind::AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer,
                           std::uint64_t key) {
    const std::size_t k = Index(kind);
    if (!pairIndexBuilt_[k]) {
        BuildPairIndex(kind);
    }
    TextList& cues = MutableCues(kind);
    TextList& answers = MutableAnswers(kind);
    // FindOrStore either reports an equal pair or records the position size() for the new one, so
    // the pushes below must fill that very position, cues and answers together.
    const int found = pairIndex_[k].FindOrStore(
        key, static_cast<std::uint32_t>(cues.size()),
        [&](std::uint32_t q) { return cues[q] == cue && answers[q] == answer; });
    // A duplicate leaves both the arrays and the index unchanged.
    if (found != -1) {
        return false;
    }
    cues.push_back(arena_.Keep(cue));
    answers.push_back(arena_.Keep(answer));
    return true;
}

void Mind::AppendToList(ListKind kind, std::string_view element) {
    TextList& list = MutableList(kind);
    const std::size_t k = Index(kind);
    const std::uint32_t pos = static_cast<std::uint32_t>(list.size());
    // As in AppendPair, the position is taken before the push and the index is updated only if it
    // is already built.
    list.push_back(arena_.Keep(element));
    if (listIndexBuilt_[k]) {
        const std::string_view e = list.back();
        listIndex_[k].Store(ElementKey(e), pos, [&](std::uint32_t q) { return list[q] == e; });
    }
}

void Mind::BuildListIndex(ListKind kind) const {
    const TextList& list = List(kind);
    PositionIndex& index = listIndex_[Index(kind)];
    index.Clear();
    index.Reserve(list.size());
    for (std::size_t p = 0; p < list.size(); ++p) {
        const std::string_view e = list[p];
        index.Store(ElementKey(e), static_cast<std::uint32_t>(p),
                    [&](std::uint32_t q) { return list[q] == e; });
    }
    listIndexBuilt_[Index(kind)] = true;
}

// The index is built on the first query, which is why this const method may fill the mutable index
// members.
bool Mind::ListContains(ListKind kind, std::string_view element) const {
    const std::size_t k = Index(kind);
    if (!listIndexBuilt_[k]) {
        BuildListIndex(kind);
    }
    const TextList& list = List(kind);
    return listIndex_[k].Find(ElementKey(element),
                              [&](std::uint32_t q) { return list[q] == element; }) >= 0;
}

bool Mind::AppendToListIfNew(ListKind kind, std::string_view element) {
    return AppendToListIfNew(kind, element, ElementKey(element));
}

// The key must equal ElementKey(element), for the same reason as in the keyed AppendPairIfNew.
bool Mind::AppendToListIfNew(ListKind kind, std::string_view element, std::uint64_t key) {
    const std::size_t k = Index(kind);
    if (!listIndexBuilt_[k]) {
        BuildListIndex(kind);
    }
    TextList& list = MutableList(kind);
    const int found =
        listIndex_[k].FindOrStore(key, static_cast<std::uint32_t>(list.size()),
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
namespace {

// Calls each(begin, mark) for every sentence of the cue, first to last: the
// positions of its first character and of its mark.
template <class Each>
void ForEachSentence(std::string_view cue, Each each) {
    std::size_t start = 0;  // where the current sentence began
    for (std::size_t i = NextMark(cue, 0); i < cue.size(); i = NextMark(cue, i + 1)) {
        std::size_t begin = start;
        // Leading spaces are skipped, so a sentence starts at its first non-space character.
        while (begin < i && cue[begin] == ' ') {
            ++begin;
        }
        start = i + 1;
        if (i != begin) {  // a mark alone is too short to be a sentence
            // E.g. 'Hi. How?' gives (0,2) and (4,7). In 'Wow?!' the '!' directly follows the '?'
            // and is dropped as a lone mark. Text after the last mark forms no sentence.
            each(begin, i);
        }
    }
}

}  // namespace

CueSentences Mind::CutSentences(std::string_view cue) {
    CueSentences cut;
    // Positions are stored as 32-bit numbers, so a longer cue cannot use the fixed table.
    cut.fits = cue.size() <= UINT32_MAX;
    if (cut.fits) {
        ForEachSentence(cue, [&](std::size_t begin, std::size_t mark) {
            if (cut.count < CueSentences::kMax) {
                cut.at[cut.count] = {static_cast<std::uint32_t>(begin),
                                     static_cast<std::uint32_t>(mark)};
                ++cut.count;
            } else {
                // With more than kMax sentences the table is full and the caller must take the
                // slow path; count stays at kMax.
                cut.fits = false;
            }
        });
    }
    return cut;
}

void Mind::AddIndexEntries(std::string_view cue, int pairNumber) {
    const CueSentences cut = CutSentences(cue);
    if (cut.fits) {
        AddIndexEntries(cue, pairNumber, cut);
        return;
    }
    std::vector<std::pair<std::size_t, std::size_t>> sentences;  // a cue of many sentences
    ForEachSentence(
        cue, [&](std::size_t begin, std::size_t mark) { sentences.emplace_back(begin, mark); });
    // The cue is kept once, and every sentence is a view into this copy.
    const std::string_view kept = arena_.Keep(cue);
    for (auto s = sentences.rbegin(); s != sentences.rend(); ++s) {  // last sentence first
        // The length runs through the mark: begin 4 and mark 7 give four characters, 'How?'.
        m_sentenceIndex.sentences_.push_back(kept.substr(s->first, s->second + 1 - s->first));
        m_sentenceIndex.numbers_.push_back(pairNumber);
    }
}

void Mind::AddIndexEntries(std::string_view cue, int pairNumber, const CueSentences& cut) {
    // A cut that did not fit goes to the two-argument form, which calls back here only with a cut
    // that fits, so the two never loop.
    if (!cut.fits) {
        AddIndexEntries(cue, pairNumber);
        return;
    }
    if (cut.count == 0) {
        // A cue without sentences adds no entry and keeps no text.
        return;
    }
    const std::string_view kept = arena_.Keep(cue);
    for (std::size_t n = cut.count; n-- > 0;) {  // last sentence first
        const CueSentences::Sentence& s = cut.at[n];
        m_sentenceIndex.sentences_.push_back(kept.substr(s.begin, s.mark + 1 - s.begin));
        m_sentenceIndex.numbers_.push_back(pairNumber);
    }
}

std::string IndexEntryList::operator[](std::size_t i) const {
    // Each call builds a new string from the sentence view and its pair number; the entry is never
    // stored.
    return MakeIndexEntry(Sentence(i), numbers_[i]);
}

void Mind::Stir() {
    // The cues and answers of each kind take the same permutation, so when both arrays have n
    // elements every pair stays together.
    for (TextList* a : {&m_cues, &m_roundCues, &m_barCues, &m_braceCues, &m_squareCues, &m_answers,
                        &m_roundAnswers, &m_barAnswers, &m_braceAnswers, &m_squareAnswers,
                        &m_questions, &m_ignored, &m_escapes, &m_thoughts, &m_initials}) {
        StirInPlace(*a);
    }
    // Every position has moved, so all indexes are dropped.
    InvalidateIndexes();
    ++rewrites_;
}

std::size_t Mind::RecordCount() const {
    std::size_t n = 0;
    for (PairKind kind :
         {PairKind::Plain, PairKind::Round, PairKind::Bar, PairKind::Brace, PairKind::Square}) {
        // A kind counts only the positions that hold both a cue and an answer; e.g. 5 cues and 4
        // answers count 4.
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
    // 16 bytes hold any int, which takes at most 11 characters with its sign.
    const auto [last, ec] = std::to_chars(digits, digits + sizeof digits, pairNumber);
    const std::string_view number(digits, static_cast<std::size_t>(last - digits));
    std::string entry;
    entry.reserve(sentence.size() + number.size() + 1);
    if (!sentence.empty()) {
        // The number goes before the sentence's last character: 'How?' and 12 give 'How 12?', and
        // an empty sentence gives ' 12'.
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
    // The result is 1 whatever the sizes.
    return 1;
}

}  // namespace tn3
