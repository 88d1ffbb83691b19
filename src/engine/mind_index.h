// MindIndex: the search indexes of one Mind, kept in its derived() slot.
//
// The index has three parts, each built on the first search that needs it,
// so a line answered by a whole-line cue waits for the cue chains only:
// kChains (plain and square cues by their text), kWords (the sentence-index
// entries, round cues and brace cues by word) and kBar (bar cues by stem).
// The question and ignored words are always kept.
//
// Of(mind, foldYo, parts) brings the asked parts in step with the mind and
// returns the index: elements appended since the last call are added, and
// everything is dropped after a change that is not an append (ClearMind,
// Stir), when the question words change (they decide the kind of every cue
// and entry) or when foldYo differs from the last call's (words and cues are
// kept as matching reads them: with ё as е when it is set). Loading pays
// nothing for it. The index stores positions into the Mind's arrays and word
// ids, never the arrays' text, and reads the Mind only through its public
// accessors (EntryPair and EntriesNumbered take the mind the index was built
// from, whose pair numbers it does not copy). Every list of positions it
// hands out is in ascending array order, so that the searches meet the
// candidates in the order of the plain scans. A part that was not asked for
// must not be read.
//
// Building: a whole build of a part (the first, or after many appends) cuts
// every text once and lays each kind of list out flat, counted first and then
// filled, so a list costs no heap block of its own. On a large mind it runs on
// two threads: the chains hash and sort two halves side by side and merge
// them; the entries are cut in two runs whose words are joined after, then
// filled beside the round and brace cues. Each thread writes only what it
// owns and reads the Mind only through const accessors that build nothing, so
// the result is that of a build on one thread. Elements appended after a
// whole build go to lists of their own: a list that grows is copied once and
// then appended to, so a lookup still gives one ascending span.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/vocabulary.h"
#include "mind/mind.h"
#include "mind/position_index.h"

namespace tn3 {

// Index of the sentence kinds 1, 2, 3, -1, -2, -3 into 0..5, and back.
inline std::size_t KindSlot(int kind) {
    return (kind < 0 ? 3 : 0) + static_cast<std::size_t>((kind < 0 ? -kind : kind) - 1);
}
inline constexpr std::size_t kKindSlots = 6;
inline int KindOfSlot(std::size_t slot) {
    return slot < 3 ? static_cast<int>(slot) + 1 : -static_cast<int>(slot - 2);
}

// Ascending lists of positions under 64-bit keys, only the non-empty ones
// kept: laid out at once from (key, position) pairs, then appended to with
// positions above every one a list holds.
class PostingLists {
  public:
    using Ids = std::span<const std::uint32_t>;
    struct Post {
        std::uint64_t key;
        std::uint32_t pos;
    };
    // Replaces everything by the lists of posts (sorted here).
    void Build(std::vector<Post>& posts);
    Ids Get(std::uint64_t key) const;
    // Appends pos to the key's list unless it ends with pos already.
    void Append(std::uint64_t key, std::uint32_t pos);

  private:
    std::vector<std::uint64_t> keys_;    // ascending
    std::vector<std::uint32_t> starts_;  // list i is positions_[starts_[i], starts_[i + 1])
    std::vector<std::uint32_t> positions_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grown_;  // lists appended to
};

class MindIndex : public Mind::Derived {
  public:
    using Ids = std::span<const std::uint32_t>;

    // The parts of the index, to be asked for together.
    enum Part : unsigned { kChains = 1, kWords = 2, kBar = 4, kAllParts = 7 };

    static MindIndex& Of(const Mind& mind, bool foldYo = false, unsigned parts = kAllParts);

    // From this many elements of a part on, its whole build runs on two
    // threads. Appends to a part are indexed one by one until they outnumber
    // both kAppendsBeforeRebuild and what the part's last whole build
    // indexed; then the part is built again at once.
    static constexpr std::size_t kTwoThreadsFrom = 5000;
    static constexpr std::size_t kAppendsBeforeRebuild = 4096;

    // Whether the mind's question or ignored list holds the word (a word as
    // the searches cut it: folded when the index is).
    bool ListContains(const Mind& mind, ListKind kind, std::string_view word) const;
    // SplitWords of text against the mind's question words, looked up here
    // instead of scanned: the same words (folded when the index is) and kind.
    int SplitWords(const Mind& mind, std::string_view text, StringList& words) const;
    // Whether the index reads ё as е.
    bool foldYo() const { return foldYo_; }

    // Positions of an array of cues (plain or square) by their text.
    class Chain {
      public:
        // The positions holding one text (compared as SameForMatching does),
        // ascending, one by one.
        class Walk {
          public:
            bool Next(std::uint32_t& pos);

          private:
            friend class Chain;
            const Chain* chain_ = nullptr;
            const TextList* cues_ = nullptr;
            std::string_view text_;
            bool foldYo_ = false;
            std::size_t at_ = 0, end_ = 0;  // the run of order_ with text's tag
            std::uint32_t grown_ = kEnd;    // the next appended position
        };
        Walk Equal(const TextList& cues, std::string_view text, bool foldYo) const;

        // Indexes positions 0 .. count-1 at once, on two threads when two is set.
        void Build(const TextList& cues, std::size_t count, bool foldYo, bool two);
        // Adds the next position.
        void Add(const TextList& cues, std::uint32_t pos, bool foldYo);
        static constexpr std::uint32_t kEnd = 0xFFFFFFFF;

      private:
        // Positions built at once, by the top half of their text's hash, then
        // ascending.
        std::vector<std::uint32_t> order_;
        // Positions added one by one (from built_ on): the first of each text
        // in head_, each one's next in next_ and, at a first, the last in tail_.
        std::uint32_t built_ = 0;
        PositionIndex head_;
        std::vector<std::uint32_t> next_;
        std::vector<std::uint32_t> tail_;
    };
    const Chain& plainCues() const {
        assert(built_ & kChains);
        return plainChain_;
    }
    const Chain& squareCues() const {
        assert(built_ & kChains);
        return squareChain_;
    }

    // Sentence-index entries of a kind holding a word other than their pair
    // number (a word id from words()), ascending.
    Ids EntriesWith(std::uint32_t word, int kind) const;
    // Entries of a kind whose last word is exactly the decimal text of number.
    std::vector<std::uint32_t> EntriesNumbered(const Mind& mind, int number, int kind) const;
    // The number of entries and the kind of each.
    std::size_t EntryCount() const { return entryFlags_.size(); }
    int EntryKind(std::uint32_t entry) const { return KindOfSlot(entryFlags_[entry] & kSlotBits); }
    // The pair number of an entry (its last word as atoi reads it), or
    // kNoWords when the entry has no word.
    static constexpr int kNoWords = -2147483647 - 1;
    int EntryPair(const Mind& mind, std::uint32_t entry) const;

    // Round cues of a kind posted under a word (each cue under one of its
    // words), and those with no word; the words of a round cue.
    Ids RoundWith(std::uint32_t word, int kind) const;
    Ids RoundWithoutWords(int kind) const { return roundNoWords_[KindSlot(kind)]; }
    Ids RoundWords(std::uint32_t cue) const;

    // Brace cues of a kind holding a word, ascending.
    Ids BraceWith(std::uint32_t word, int kind) const;

    // Bar cues posted under a stem (a stem id from stems()), those with no
    // stem, and the stems of a bar cue; the lengths any stem has, ascending.
    Ids BarWith(std::uint32_t stem) const { return barWith_.Get(stem); }
    Ids BarWithoutStems() const { return barNoStems_; }
    Ids BarStems(std::uint32_t cue) const;
    const std::vector<std::size_t>& stemLengths() const { return stemLengths_; }

    const Vocabulary& words() const {
        assert(built_ & kWords);
        return words_;
    }
    const Vocabulary& stems() const {
        assert(built_ & kBar);
        return stems_;
    }

  private:
    void Sync(const Mind& mind, bool foldYo, unsigned parts);
    // Whole builds of a part from the mind's arrays as they are now.
    void BuildChains(const Mind& mind);
    void BuildWords(const Mind& mind);
    void BuildBar(const Mind& mind);
    struct EntryRun;
    // Cuts entries [from, to) with their words interned in vocabulary.
    void CutEntries(const Mind& mind, std::size_t from, std::size_t to, Vocabulary& vocabulary,
                    EntryRun& run);
    // Joins the second run's words to words_ and lays out entryPosts_.
    void LayOutEntries(EntryRun& first, EntryRun& second, const Vocabulary& secondWords);
    // Fills entryPosts_ from the runs' ids, freeing them as it reads.
    void FillEntries(EntryRun& first, EntryRun& second);
    void BuildRound(const Mind& mind);
    void BuildBrace(const Mind& mind);
    void AddEntry(const Mind& mind, std::uint32_t e);
    void AddRound(const Mind& mind, std::uint32_t j);
    void AddBrace(const Mind& mind, std::uint32_t j);
    void AddBar(const Mind& mind, std::uint32_t j);
    void NoteStemLength(std::size_t length);
    // Entries under a word, all kinds, as laid out by the whole build; of one kind.
    std::size_t BuiltEntryCount(std::uint32_t word) const;
    Ids BuiltEntriesWith(std::uint32_t word, std::size_t slot) const;

    // What the index holds: the mind's rewrites() and array sizes it has seen.
    std::uint64_t rewrites_ = ~std::uint64_t{0};
    bool foldYo_ = false;
    std::size_t questions_ = 0, ignored_ = 0;
    // The question and ignored words as the searches cut words (folded with foldYo_).
    Vocabulary questionWords_;
    Vocabulary ignoredWords_;
    std::size_t entries_ = 0, cues_ = 0, square_ = 0, round_ = 0, bar_ = 0, brace_ = 0;
    unsigned built_ = 0;  // the parts built
    // Elements each part's last whole build indexed.
    std::size_t chainsBuilt_ = 0, wordsBuilt_ = 0, barBuilt_ = 0;

    Vocabulary words_;
    Vocabulary stems_;
    Chain plainChain_;
    Chain squareChain_;

    // Entries by word as the whole build laid them out: word w's entries are
    // entryPosts_[entryWordStart_[w], entryWordStart_[w + 1]), by kind slot and
    // then ascending. Lists grown since, under word * kKindSlots + slot.
    std::vector<std::uint32_t> entryWordStart_{0};
    std::vector<std::uint32_t> entryPosts_;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> grownEntries_;
    // The pair numbers of the entries whose words give another number than the
    // mind keeps for them (none, as the mind makes its entries), by entry.
    std::vector<std::pair<std::uint32_t, int>> otherPairs_;
    // Per entry: its kind slot, kNumbered when its last word is the canonical
    // decimal of the pair, and kMindsPair when that pair is the number the
    // mind keeps for the entry (IndexEntryList::PairNumber).
    static constexpr std::uint8_t kSlotBits = 7, kNumbered = 8, kMindsPair = 16;
    std::uint8_t EntryFlags(const Mind& mind, std::size_t e, int kind, bool numbered, int pair,
                            std::vector<std::pair<std::uint32_t, int>>& others) const;
    std::vector<std::uint8_t> entryFlags_;
    bool pairsAscending_ = true;  // EntryPair never decreases (entries of cues in order)
    int lastPair_ = kNoWords;     // EntryPair of the last entry
    mutable std::vector<std::uint32_t> byPair_;  // entries by (pair, position) when not ascending

    PostingLists roundWith_;  // under word * kKindSlots + slot
    std::vector<std::uint32_t> roundNoWords_[kKindSlots];
    std::vector<std::uint32_t> roundWordStart_{0};
    std::vector<std::uint32_t> roundWords_;

    PostingLists braceWith_;  // under word * kKindSlots + slot

    PostingLists barWith_;  // under stem
    std::vector<std::uint32_t> barNoStems_;
    std::vector<std::uint32_t> barStemStart_{0};
    std::vector<std::uint32_t> barStems_;
    std::vector<std::size_t> stemLengths_;
};

}  // namespace tn3
