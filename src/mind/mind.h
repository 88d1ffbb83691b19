// Mind: everything the bot knows, as sixteen arrays of Windows-1251 strings.
//
// Five kinds of pair (a cue array and a parallel answer array of equal size),
// five tagged lists, and the sentence index of the plain cues. Arrays are read
// through const accessors; they change only through Mind's own operations, so
// the hash indexes that make the duplicate check fast stay in step with them.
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
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mind/position_index.h"
#include "text/matching.h"

namespace tn3 {

enum class PairKind { Plain, Round, Bar, Brace, Square };
enum class ListKind { Questions, Ignored, Escapes, Thoughts, Initials };

class Mind {
  public:
    Mind() = default;

    // The arrays, by the names the rest of the system uses.
    const StringList& questions() const { return m_questions; }
    const StringList& sentenceIndex() const { return m_sentenceIndex; }
    const StringList& cues() const { return m_cues; }
    const StringList& answers() const { return m_answers; }
    const StringList& escapes() const { return m_escapes; }
    const StringList& initials() const { return m_initials; }
    const StringList& ignored() const { return m_ignored; }
    const StringList& thoughts() const { return m_thoughts; }
    const StringList& roundCues() const { return m_roundCues; }
    const StringList& roundAnswers() const { return m_roundAnswers; }
    const StringList& squareCues() const { return m_squareCues; }
    const StringList& squareAnswers() const { return m_squareAnswers; }
    const StringList& barCues() const { return m_barCues; }
    const StringList& barAnswers() const { return m_barAnswers; }
    const StringList& braceCues() const { return m_braceCues; }
    const StringList& braceAnswers() const { return m_braceAnswers; }

    const StringList& Cues(PairKind kind) const;
    const StringList& Answers(PairKind kind) const;
    const StringList& List(ListKind kind) const;

    // Empties all sixteen arrays.
    void ClearMind();

    // Appends a pair without looking for duplicates and without index entries.
    void AppendPair(PairKind kind, std::string cue, std::string answer);
    // Last position of the pair in that kind's arrays, or -1 (hash lookup).
    int FindPair(PairKind kind, std::string_view cue, std::string_view answer) const;

    // Appends the pair unless that kind's arrays already hold it (FindPair
    // and AppendPair in one hash lookup); true when it was appended.
    bool AppendPairIfNew(PairKind kind, std::string_view cue, std::string_view answer);

    // Appends an element to a tagged list without looking.
    void AppendToList(ListKind kind, std::string element);
    // True when the list holds the element (hash lookup).
    bool ListContains(ListKind kind, std::string_view element) const;

    // Appends the element unless the list holds it already; true when appended.
    bool AppendToListIfNew(ListKind kind, std::string_view element);

    // Appends the index entries of a plain cue with its pair number: one
    // MakeIndexEntry per sentence of SplitSentences, in the order returned.
    void AddIndexEntries(std::string_view cue, int pairNumber);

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

    StringList& MutableCues(PairKind kind);
    StringList& MutableAnswers(PairKind kind);
    StringList& MutableList(ListKind kind);
    void InvalidateIndexes();

    StringList m_questions;
    StringList m_sentenceIndex;
    StringList m_cues;
    StringList m_answers;
    StringList m_escapes;
    StringList m_initials;
    StringList m_ignored;
    StringList m_thoughts;
    StringList m_roundAnswers;
    StringList m_squareAnswers;
    StringList m_barAnswers;
    StringList m_braceAnswers;
    StringList m_roundCues;
    StringList m_squareCues;
    StringList m_barCues;
    StringList m_braceCues;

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
};

// The sentence with " " and then the decimal pair number inserted before its last character.
std::string MakeIndexEntry(std::string_view sentence, int pairNumber);

// Empties dst, then fills it from src: one element is copied; otherwise the
// elements at even positions in order followed by those at odd positions in
// order, appended from last to first. "1 2 3 4 5" -> "4 2 5 3 1". Returns 1.
int StirArray(const StringList& src, StringList& dst);

}  // namespace tn3
