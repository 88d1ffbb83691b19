// Typos: which words the Russian spelling dictionary knows, and which word of
// the knowledge base a misspelt word was meant to be.
//
// SpellDictionary opens Hunspell's Russian dictionary (UTF-8 files) at the
// first question, not before, since opening costs a noticeable fraction of a
// second; when the files are missing or unreadable it is simply unavailable.
// NearWords holds the words of the knowledge base and finds, for a word, the
// held words one edit away (a letter wrong, missing or extra, or two
// neighbours swapped). Hunspell's own suggestions are not used: they take
// tens of milliseconds per word, and only a word the knowledge base holds can
// help the search anyway. The held words are kept flat (Vocabulary) with a
// table of their one-letter deletions, so holding the words of a large
// knowledge base costs a few large blocks. All words are lower-case
// Windows-1251. One thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vocabulary.h"

class Hunspell;

namespace tn3 {

class SpellDictionary {
  public:
    SpellDictionary(std::filesystem::path aff, std::filesystem::path dic);
    ~SpellDictionary();
    SpellDictionary(const SpellDictionary&) = delete;
    SpellDictionary& operator=(const SpellDictionary&) = delete;

    // The system's Russian dictionary, /usr/share/hunspell/ru_RU.{aff,dic}.
    static SpellDictionary& Default();

    // Whether the dictionary is there; opens it on the first call.
    bool Available();
    // True when the dictionary spells the word this way (false when unavailable).
    bool Knows(std::string_view word);

  private:
    std::filesystem::path aff_;
    std::filesystem::path dic_;
    std::unique_ptr<Hunspell> hunspell_;
    bool tried_ = false;
};

class NearWords {
  public:
    void Clear();
    // Adds one occurrence of a word (more occurrences make it preferred).
    void Add(std::string_view word);
    bool Holds(std::string_view word) const;
    // The held word one edit away from `word` that occurs most often (the one
    // added first among equals), or empty when there is none.
    std::string Nearest(std::string_view word) const;
    // Bytes of memory held.
    std::size_t MemoryUsage() const;

  private:
    // A slot of the deletion table: the top half of a hash and a word id + 1
    // (0: free). A hash may fill several slots, one per word.
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t idPlus1 = 0;
    };
    void AddDeletion(std::uint64_t hash, std::uint32_t id);
    std::size_t Home(std::uint32_t tag) const;
    template <class Visit>
    void ForDeletion(std::uint64_t hash, Visit visit) const;

    Vocabulary words_;
    std::vector<std::uint32_t> counts_;  // by word id
    // Every held word with one letter deleted, by the hash of what is left:
    // open addressing, twice as many slots as deletions at most.
    std::vector<Slot> deletions_;
    std::size_t deletionCount_ = 0;
    int shift_ = 0;  // log2 of the slot count
};

}  // namespace tn3
