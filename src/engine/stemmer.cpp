#include "engine/stemmer.h"

#if TN3_HAVE_STEMMER
#include <libstemmer.h>
#endif

#include <algorithm>

#include "text/cp1251.h"

namespace tn3 {

namespace {

// Far more than the words of a large knowledge base and a long session; when
// it is reached the remembered stems are forgotten and gathered again.
constexpr std::size_t kMaxRemembered = 200000;
// No Russian word is longer; a longer "word" is its own stem and is not remembered.
constexpr std::size_t kMaxWord = 64;

}  // namespace

#if TN3_HAVE_STEMMER

bool Stemmer::Available() {
    return true;
}

Stemmer::Stemmer() : stemmer_(sb_stemmer_new("russian", "UTF_8")) {}

Stemmer::~Stemmer() {
    if (stemmer_) {
        sb_stemmer_delete(stemmer_);
    }
}

namespace {

std::string SnowballStem(sb_stemmer* stemmer, std::string_view word) {
    const std::string utf8 = Cp1251ToUtf8(word);
    const sb_symbol* out = sb_stemmer_stem(stemmer, reinterpret_cast<const sb_symbol*>(utf8.data()),
                                           static_cast<int>(utf8.size()));
    if (!out) {
        return std::string(word);
    }
    return Utf8ToCp1251(std::string_view(reinterpret_cast<const char*>(out),
                                         static_cast<std::size_t>(sb_stemmer_length(stemmer))));
}

}  // namespace

#else  // no stemmer in this build: every word is its own stem

bool Stemmer::Available() {
    return false;
}

Stemmer::Stemmer() = default;
Stemmer::~Stemmer() = default;

namespace {

std::string SnowballStem(sb_stemmer*, std::string_view word) {
    return std::string(word);
}

}  // namespace

#endif

const std::string& Stemmer::Stem(std::string_view word) {
    // Snowball's Russian stemmer cuts endings only after the first Russian
    // vowel, so a word without a Cyrillic letter (a number, a Latin word) is
    // its own stem: it is neither stemmed nor remembered (a large knowledge
    // base has a number in every index entry).
    const bool cyrillic = std::any_of(word.begin(), word.end(),
                                      [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (word.size() > kMaxWord || !cyrillic) {
        overlong_.assign(word);
        return overlong_;
    }
    auto found = known_.find(std::string(word));
    if (found != known_.end()) {
        return found->second;
    }
    if (known_.size() >= kMaxRemembered) {
        known_.clear();
    }
    std::string stem(word);
    if (stemmer_ && !word.empty()) {
        stem = SnowballStem(stemmer_, word);
    }
    return known_.emplace(std::string(word), std::move(stem)).first->second;
}

}  // namespace tn3
