// MindIndex: the search indexes of one Mind, kept in its derived() slot.
//
// Of(mind, foldYo) brings the index in step with the mind and returns it:
// elements appended since the last call are added, and everything is rebuilt
// after a change that is not an append (ClearMind, Stir), when the question
// words change (they decide the kind of every cue and entry) or when foldYo
// differs from the last call's (words and cues are kept as matching reads
// them: with ё as е when it is set). The first call builds
// it all, so loading pays nothing for it. The index stores positions into the
// Mind's arrays and word ids, never the arrays' text, and reads the Mind only
// through its public accessors. Every list of positions it hands out is in
// ascending array order, so that the searches meet the candidates in the order
// of the plain scans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mind/mind.h"
#include "mind/position_index.h"

namespace tn3 {

// Distinct texts (words or stems), each with a small number: the texts in
// one array, found through an open-addressing table of their hashes.
class Vocabulary {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    std::uint32_t Find(std::string_view text) const;
    std::uint32_t Intern(std::string_view text);
    std::size_t size() const { return texts_.size(); }

  private:
    std::vector<std::string> texts_;
    PositionIndex ids_;
};

// Index of the sentence kinds 1, 2, 3, -1, -2, -3 into 0..5.
inline std::size_t KindSlot(int kind) {
    return (kind < 0 ? 3 : 0) + static_cast<std::size_t>((kind < 0 ? -kind : kind) - 1);
}
inline constexpr std::size_t kKindSlots = 6;

class MindIndex : public Mind::Derived {
  public:
    using Ids = std::span<const std::uint32_t>;

    static MindIndex& Of(const Mind& mind, bool foldYo = false);

    // Whether the mind's question or ignored list holds the word (a word as
    // the searches cut it: folded when the index is).
    bool ListContains(const Mind& mind, ListKind kind, std::string_view word) const;
    // SplitWords of text against the mind's question words, looked up here
    // instead of scanned: the same words (folded when the index is) and kind.
    int SplitWords(const Mind& mind, std::string_view text, StringList& words) const;
    // Whether the index reads ё as е.
    bool foldYo() const { return foldYo_; }

    // Positions of an array of cues (plain or square) equal to text, ascending.
    class Chain {
      public:
        void Add(const TextList& cues, std::uint32_t pos, bool foldYo);
        // The first position holding text (compared as SameForMatching does),
        // or kEnd; Next walks on.
        std::uint32_t First(const TextList& cues, std::string_view text, bool foldYo) const;
        std::uint32_t Next(std::uint32_t pos) const { return next_[pos]; }
        static constexpr std::uint32_t kEnd = 0xFFFFFFFF;

      private:
        PositionIndex head_;  // text -> its first position
        std::vector<std::uint32_t> next_;
        std::vector<std::uint32_t> tail_;  // at a first position: the last one
    };
    const Chain& plainCues() const { return plainChain_; }
    const Chain& squareCues() const { return squareChain_; }

    // Sentence-index entries of a kind holding a word other than their pair
    // number (a word id from words()), ascending.
    Ids EntriesWith(std::uint32_t word, int kind) const;
    // Entries of a kind whose last word is exactly the decimal text of number.
    std::vector<std::uint32_t> EntriesNumbered(int number, int kind) const;
    // Entries of a kind, ascending (for a WordsMin of 0 or less).
    Ids EntriesOfKind(int kind) const;
    // The pair number of an entry (its last word as atoi reads it), or
    // kNoWords when the entry has no word.
    static constexpr int kNoWords = -2147483647 - 1;
    int EntryPair(std::uint32_t entry) const { return entryPair_[entry]; }

    // Round cues of a kind posted under a word (each cue under one of its
    // words), and those with no word; the words of a round cue.
    Ids RoundWith(std::uint32_t word, int kind) const;
    Ids RoundWithoutWords(int kind) const { return roundNoWords_[KindSlot(kind)]; }
    Ids RoundWords(std::uint32_t cue) const;

    // Brace cues of a kind holding a word, ascending.
    Ids BraceWith(std::uint32_t word, int kind) const;

    // Bar cues posted under a stem (a stem id from stems()), those with no
    // stem, and the stems of a bar cue; the lengths any stem has, ascending.
    Ids BarWith(std::uint32_t stem) const;
    Ids BarWithoutStems() const { return barNoStems_; }
    Ids BarStems(std::uint32_t cue) const;
    const std::vector<std::size_t>& stemLengths() const { return stemLengths_; }

    const Vocabulary& words() const { return words_; }
    const Vocabulary& stems() const { return stems_; }

  private:
    void Sync(const Mind& mind, bool foldYo);
    void Reset();
    void AddEntry(const Mind& mind, std::uint32_t e);
    void AddRound(const Mind& mind, std::uint32_t j);
    void AddBrace(const Mind& mind, std::uint32_t j);
    void AddBar(const Mind& mind, std::uint32_t j);

    // What the index holds: the mind's rewrites() and array sizes it has seen.
    std::uint64_t rewrites_ = ~std::uint64_t{0};
    bool foldYo_ = false;
    std::size_t ignored_ = 0;
    // With foldYo_: the question and ignored words, folded.
    Vocabulary foldedQuestions_;
    Vocabulary foldedIgnored_;
    std::size_t questions_ = 0, entries_ = 0, cues_ = 0, square_ = 0, round_ = 0, bar_ = 0,
                brace_ = 0;

    Vocabulary words_;
    Vocabulary stems_;
    Chain plainChain_;
    Chain squareChain_;

    // Lists per (word, kind): slot word * kKindSlots + KindSlot(kind).
    std::vector<std::vector<std::uint32_t>> entriesWith_;
    std::vector<std::uint32_t> entriesOfKind_[kKindSlots];
    std::vector<int> entryPair_;
    std::vector<std::int8_t> entryKind_;
    std::vector<bool> entryNumbered_;  // the last word is the canonical decimal of the pair
    bool pairsAscending_ = true;       // entryPair_ never decreases (entries of cues in order)
    mutable std::vector<std::uint32_t> byPair_;  // entries by (pair, position) when not ascending

    std::vector<std::vector<std::uint32_t>> roundWith_;
    std::vector<std::uint32_t> roundNoWords_[kKindSlots];
    std::vector<std::uint32_t> roundWordStart_{0};
    std::vector<std::uint32_t> roundWords_;

    std::vector<std::vector<std::uint32_t>> braceWith_;

    std::vector<std::vector<std::uint32_t>> barWith_;
    std::vector<std::uint32_t> barNoStems_;
    std::vector<std::uint32_t> barStemStart_{0};
    std::vector<std::uint32_t> barStems_;
    std::vector<std::size_t> stemLengths_;
};

}  // namespace tn3
