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
// help the search anyway. All words are lower-case Windows-1251. One thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  private:
    std::vector<std::string> words_;
    std::vector<int> counts_;
    std::unordered_map<std::string, std::uint32_t> ids_;
    // Every held word with one letter deleted -> the ids of those words.
    std::unordered_map<std::string, std::vector<std::uint32_t>> deletions_;
};

}  // namespace tn3
