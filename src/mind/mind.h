// Mind: everything the bot knows, as sixteen arrays of Windows-1251 texts.
//
// Five kinds of pair (a cue array and a parallel answer array of equal size),
// five tagged lists, and the sentence index of the plain cues. Arrays are read
// through const accessors; they change only through Mind's own operations, so
// the hash indexes that make the duplicate check fast stay in step with them.
// The texts live in the Mind's own TextArena (a loaded file is kept whole and
// sliced, learned texts are copied in); the arrays hold 8-byte references, so
// Stir moves references and ClearMind gives the arena back in a few large blocks. A view read
// from the Mind stays valid until ClearMind or the Mind's destruction.
// Contract:
// - Every operation adds to a cue array and its answer array together.
// - FindPair gives the last position holding exactly that pair, or -1.
// - ClearMind empties all sixteen arrays (and the indexes) together.
// - Stir reorders the fifteen arrays other than the sentence index by StirArray.
// - Lookups give exactly what a linear scan of the arrays would give. They
//   build their index at first use, so even a const Mind must stay on one thread.
// - Epoch() changes whenever the arrays may have changed other than by
//   appending (ClearMind, Stir, a copy or move into the object); appends keep
//   it, so an index kept outside can add the new elements and otherwise start again.
// - Changes other than appends (ClearMind, Stir) move rewrites(); a structure
//   derived from the arrays follows appends by the array sizes and rebuilds
//   when rewrites() moves. derived() is where a higher layer keeps such a
//   structure; it is never copied with the Mind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mind/position_index.h"
#include "text/matching.h"
#include "text/text_list.h"

namespace tn3 {

enum class PairKind { Plain, Round, Bar, Brace, Square };
enum class ListKind { Questions, Ignored, Escapes, Thoughts, Initials };

// The sentence index. Each entry is kept as the sentence of its cue (a
// reference into the cue, mark included) and the pair number, 12 bytes in all;
// its text, MakeIndexEntry of the two, is made when read, so the index costs
// no text of its own.
class IndexEntryList {
  public:
    using value_type = std::string;
    using const_iterator = IndexIterator<IndexEntryList, std::string>;
    using iterator = const_iterator;

    std::size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    std::string operator[](std::size_t i) const;
    // The sentence (mark included) and the pair number of entry i.
    std::string_view Sentence(std::size_t i) const { return sentences_[i]; }
    int PairNumber(std::size_t i) const { return numbers_[i]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, numbers_.size()}; }

    std::vector<std::string> ToStrings() const { return {begin(), end()}; }
    explicit operator std::vector<std::string>() const { return ToStrings(); }
    friend bool operator==(const IndexEntryList& a, const IndexEntryList& b) {
        return a.ToStrings() == b.ToStrings();
    }
    friend bool operator==(const IndexEntryList& a, const std::vector<std::string>& b) {
        return a.ToStrings() == b;
    }

  private:
    friend class Mind;
    TextList sentences_;
    std::vector<std::int32_t> numbers_;
};

// The sentences of a cue as AddIndexEntries cuts them: the positions of the
// first character and of the mark of each, first to last. Up to kMax of them;
// fits is false for a cue with more (or not cut at all), which is then cut
// again where the entries are added.
struct CueSentences {
    static constexpr std::size_t kMax = 4;
    struct Sentence {
        std::uint32_t begin;
        std::uint32_t mark;
    };
    std::array<Sentence, kMax> at{};
    std::uint8_t count = 0;
    bool fits = false;
};

class Mind {
  public:
    Mind() = default;
    // A copy has its own arena holding copies of the texts.
    Mind(const Mind& other);
    Mind& operator=(const Mind& other);
    Mind(Mind&&) = default;
    Mind& operator=(Mind&&) = default;

    // The arrays, by the names the rest of the system uses.
    const TextList& questions() const { return m_questions; }
    const IndexEntryList& sentenceIndex() const { return m_sentenceIndex; }
    const TextList& cues() const { return m_cues; }
    const TextList& answers() const { return m_answers; }
    const TextList& escapes() const { return m_escapes; }
    const TextList& initials() const { return m_initials; }
    const TextList& ignored() const { return m_ignored; }
    const TextList& thoughts() const { return m_thoughts; }
    const TextList& roundCues() const { return m_roundCues; }
    const TextList& roundAnswers() const { return m_roundAnswers; }
    const TextList& squareCues() const { return m_squareCues; }
    const TextList& squareAnswers() const { return m_squareAnswers; }
    const TextList& barCues() const { return m_barCues; }
    const TextList& barAnswers() const { return m_barAnswers; }
    const TextList& braceCues() const { return m_braceCues; }
    const TextList& braceAnswers() const { return m_braceAnswers; }

    const TextList& Cues(PairKind kind) const;
    const TextList& Answers(PairKind kind) const;
    const TextList& List(ListKind kind) const;

    // Empties all sixteen arrays.
    void ClearMind();

    // Keeps a buffer of text (a file read whole) in the Mind's arena and
    // returns it: appending slices of it then copies nothing.
    std::string_view AdoptText(std::string buffer);

    // Appends a pair without looking for duplicates and without index entries.
    void AppendPair(PairKind kind, std::string_view cue, std::string_view answer);
    // Last position of the pair in that kind's arrays, or -1 (hash lookup).
    int FindPair(PairKind kind, std::string_view cue, std::string_view answer) const;

    // Appends the pair unless that kind's arrays already hold it (FindPair
    // and AppendPair in one hash lookup); true when it was appended.
    bool AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer);
    // The same with the pair's key, PairKey(cue, answer), computed beforehand
    // (a loader computes it once for the prefetch and the check, maybe on
    // another thread).
    bool AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer,
                         std::uint64_t key);

    // The hash keys of the duplicate check of a pair and of a list element.
    static std::uint64_t PairKey(std::string_view cue, std::string_view answer);
    static std::uint64_t ElementKey(std::string_view element);

    // Start fetching the hash slot that the duplicate check of a pair (or
    // element) with this key will read, so that a loader reading a few records
    // ahead hides the memory latency of a large table. They change nothing.
    void PrefetchPair(PairKind kind, std::uint64_t key) const;
    void PrefetchListElement(ListKind kind, std::uint64_t key) const;

    // Appends an element to a tagged list without looking.
    void AppendToList(ListKind kind, std::string_view element);
    // True when the list holds the element (hash lookup).
    bool ListContains(ListKind kind, std::string_view element) const;

    // Appends the element unless the list holds it already; true when appended.
    bool AppendToListIfNew(ListKind kind, std::string_view element);
    // The same with the element's key, ElementKey(element), computed beforehand.
    bool AppendToListIfNew(ListKind kind, std::string_view element, std::uint64_t key);

    // Appends the index entries of a plain cue with its pair number: one
    // MakeIndexEntry per sentence of SplitSentences, in the order returned.
    void AddIndexEntries(std::string_view cue, int pairNumber);
    // The same with the sentences cut beforehand by CutSentences from a cue of
    // the same bytes (a loader cuts them on its parsing thread).
    void AddIndexEntries(std::string_view cue, int pairNumber, const CueSentences& cut);
    static CueSentences CutSentences(std::string_view cue);

    // Reorders the fifteen arrays other than the sentence index by StirArray.
    void Stir();

    // Total number of records (pairs plus list elements), for statistics.
    std::size_t RecordCount() const;

    // A number no other state of any Mind in this process had; see the contract.
    std::uint64_t Epoch() const { return epoch_.value(); }
    // How many times the arrays changed other than by appending.
    std::uint64_t rewrites() const { return rewrites_; }

    // A structure a higher layer derives from the arrays (the search indexes).
    struct Derived {
        virtual ~Derived() = default;
    };
    // The slot holding it: empty in a new or copied Mind, moved with the Mind.
    class DerivedSlot {
      public:
        DerivedSlot() = default;
        DerivedSlot(const DerivedSlot&) {}
        DerivedSlot& operator=(const DerivedSlot&) {
            ptr.reset();
            return *this;
        }
        DerivedSlot(DerivedSlot&&) = default;
        DerivedSlot& operator=(DerivedSlot&&) = default;
        std::unique_ptr<Derived> ptr;
    };
    DerivedSlot& derived() const { return derived_; }

  private:
    // A fresh number on construction, copy, move and Renew.
    class EpochNumber {
      public:
        EpochNumber() : value_(Next()) {}
        EpochNumber(const EpochNumber&) : value_(Next()) {}
        EpochNumber& operator=(const EpochNumber&) {
            value_ = Next();
            return *this;
        }
        void Renew() { value_ = Next(); }
        std::uint64_t value() const { return value_; }

      private:
        static std::uint64_t Next();
        std::uint64_t value_;
    };

    TextList& MutableCues(PairKind kind);
    TextList& MutableAnswers(PairKind kind);
    TextList& MutableList(ListKind kind);
    void InvalidateIndexes();

    TextList m_questions;
    IndexEntryList m_sentenceIndex;
    TextList m_cues;
    TextList m_answers;
    TextList m_escapes;
    TextList m_initials;
    TextList m_ignored;
    TextList m_thoughts;
    TextList m_roundAnswers;
    TextList m_squareAnswers;
    TextList m_barAnswers;
    TextList m_braceAnswers;
    TextList m_roundCues;
    TextList m_squareCues;
    TextList m_barCues;
    TextList m_braceCues;

    // Hash indexes of FindPair and ListContains, one per kind, holding for
    // every distinct pair (element) its last position. An index is built at the
    // first lookup of its kind and from then on kept in step by every append;
    // Stir and ClearMind drop them all, and the next lookup rebuilds from the
    // arrays. So a load without the duplicate check never pays for them.
    void BuildPairIndex(PairKind kind) const;
    void BuildListIndex(ListKind kind) const;
    mutable std::array<PositionIndex, 5> pairIndex_;
    mutable std::array<bool, 5> pairIndexBuilt_{};
    mutable std::array<PositionIndex, 5> listIndex_;
    mutable std::array<bool, 5> listIndexBuilt_{};
    EpochNumber epoch_;

    std::uint64_t rewrites_ = 0;
    mutable DerivedSlot derived_;
    TextArena arena_;  // the bytes every view above points into
};

// The sentence with " " and then the decimal pair number inserted before its last character.
std::string MakeIndexEntry(std::string_view sentence, int pairNumber);

// Empties dst, then fills it from src: one element is copied; otherwise the
// elements at even positions in order followed by those at odd positions in
// order, appended from last to first. "1 2 3 4 5" -> "4 2 5 3 1". Returns 1.
int StirArray(const StringList& src, StringList& dst);

}  // namespace tn3
