// Stemmer: the stem of a Russian word form, so that "собаку" and "собакой"
// (both "собак") or "работа" and "работе" meet.
//
// Words are Windows-1251, lower-cased as SplitWords gives them; the stem is
// Windows-1251 too. Snowball's Russian stemmer does the work (it takes UTF-8,
// so each word is converted there and back with the core's own tables); it
// also reads "ё" as "е". A word the stemmer cannot take (no stemmer in the
// library or in the build, or longer than any real word) is its own stem, and
// so is a word without a Cyrillic letter. Stems are
// remembered, so a word is stemmed once; the memory is bounded. One thread only.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

struct sb_stemmer;

namespace tn3 {

class Stemmer {
  public:
    Stemmer();
    ~Stemmer();
    Stemmer(const Stemmer&) = delete;
    Stemmer& operator=(const Stemmer&) = delete;

    // False in a build without Snowball's stemmer: every word is then its own
    // stem, and the word-form retry is left out.
    static bool Available();

    // The stem of a lower-case Windows-1251 word; valid until the next call.
    const std::string& Stem(std::string_view word);

  private:
    sb_stemmer* stemmer_ = nullptr;
    std::unordered_map<std::string, std::string> known_;
    std::string overlong_;
};

}  // namespace tn3
