#include "engine/spelling.h"

#if TN3_HAVE_HUNSPELL
#include <hunspell/hunspell.hxx>
#else
class Hunspell {};  // never made: a build without Hunspell has no dictionary
#endif

#include <algorithm>

#include "platform/env.h"
#include "text/cp1251.h"

namespace tn3 {

namespace {

// The optimal string alignment distance is 1: one byte replaced, inserted or
// deleted, or two neighbours swapped.
bool OneEditApart(std::string_view a, std::string_view b) {
    if (a.size() > b.size()) {
        std::swap(a, b);
    }
    if (b.size() - a.size() > 1) {
        return false;
    }
    std::size_t i = 0;
    while (i < a.size() && a[i] == b[i]) {
        ++i;
    }
    if (a.size() == b.size()) {
        if (i == a.size()) {
            return false;  // equal
        }
        if (a.substr(i + 1) == b.substr(i + 1)) {
            return true;  // replaced
        }
        return i + 1 < a.size() && a[i] == b[i + 1] && a[i + 1] == b[i] &&
               a.substr(i + 2) == b.substr(i + 2);  // swapped
    }
    return a.substr(i) == b.substr(i + 1);  // one more byte in b
}

}  // namespace

SpellDictionary::SpellDictionary(std::filesystem::path aff, std::filesystem::path dic)
    : aff_(std::move(aff)), dic_(std::move(dic)) {}

SpellDictionary::~SpellDictionary() = default;

SpellDictionary& SpellDictionary::Default() {
    static SpellDictionary dictionary("/usr/share/hunspell/ru_RU.aff",
                                      "/usr/share/hunspell/ru_RU.dic");
    return dictionary;
}

#if TN3_HAVE_HUNSPELL

bool SpellDictionary::Available() {
    if (!tried_) {
        tried_ = true;
        if (Env::Default().IsRegularFile(aff_) && Env::Default().IsRegularFile(dic_)) {
            hunspell_ = std::make_unique<Hunspell>(aff_.c_str(), dic_.c_str());
        }
    }
    return hunspell_ != nullptr;
}

bool SpellDictionary::Knows(std::string_view word) {
    return Available() && hunspell_->spell(Cp1251ToUtf8(word));
}

#else  // no Hunspell in this build: no dictionary, so no word is ever fixed

bool SpellDictionary::Available() {
    return false;
}

bool SpellDictionary::Knows(std::string_view) {
    return false;
}

#endif

void NearWords::Clear() {
    words_.clear();
    counts_.clear();
    ids_.clear();
    deletions_.clear();
}

void NearWords::Add(std::string_view word) {
    const std::string w(word);
    auto [it, added] = ids_.emplace(w, static_cast<std::uint32_t>(words_.size()));
    if (!added) {
        ++counts_[it->second];
        return;
    }
    words_.push_back(w);
    counts_.push_back(1);
    for (std::size_t i = 0; i < w.size(); ++i) {
        std::vector<std::uint32_t>& ids = deletions_[w.substr(0, i) + w.substr(i + 1)];
        // The same deletion from a doubled letter names the word once.
        if (ids.empty() || ids.back() != it->second) {
            ids.push_back(it->second);
        }
    }
}

bool NearWords::Holds(std::string_view word) const {
    return ids_.count(std::string(word)) != 0;
}

std::string NearWords::Nearest(std::string_view word) const {
    const std::string w(word);
    int best = -1;
    auto consider = [&](std::uint32_t id) {
        if (!OneEditApart(words_[id], w)) {
            return;
        }
        if (best < 0 || counts_[id] > counts_[static_cast<std::size_t>(best)] ||
            (counts_[id] == counts_[static_cast<std::size_t>(best)] &&
             id < static_cast<std::uint32_t>(best))) {
            best = static_cast<int>(id);
        }
    };
    // A held word with one letter more, replaced or swapped shares a deletion
    // with the word or is the word with one letter deleted.
    auto fromDeletions = [&](const std::string& key) {
        auto found = deletions_.find(key);
        if (found != deletions_.end()) {
            for (std::uint32_t id : found->second) {
                consider(id);
            }
        }
    };
    fromDeletions(w);
    for (std::size_t i = 0; i < w.size(); ++i) {
        const std::string shorter = w.substr(0, i) + w.substr(i + 1);
        auto held = ids_.find(shorter);
        if (held != ids_.end()) {
            consider(held->second);
        }
        fromDeletions(shorter);
    }
    return best < 0 ? std::string() : words_[static_cast<std::size_t>(best)];
}

}  // namespace tn3
