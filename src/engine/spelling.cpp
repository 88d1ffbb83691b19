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
    words_.Clear();
    counts_.clear();
    std::vector<Slot>().swap(deletions_);
    deletionCount_ = 0;
    shift_ = 0;
}

std::size_t NearWords::Home(std::uint32_t tag) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) << shift_) >> 32);
}

void NearWords::AddDeletion(std::uint64_t hash, std::uint32_t id) {
    if ((deletionCount_ + 1) * 2 > deletions_.size()) {
        // Twice the slots; the tags alone tell where each goes.
        std::vector<Slot> old(deletions_.empty() ? 64 : deletions_.size() * 2);
        old.swap(deletions_);
        shift_ = 0;
        while ((std::size_t{1} << shift_) < deletions_.size()) {
            ++shift_;
        }
        const std::size_t mask = deletions_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.idPlus1 != 0) {
                std::size_t i = Home(slot.tag);
                while (deletions_[i].idPlus1 != 0) {
                    i = (i + 1) & mask;
                }
                deletions_[i] = slot;
            }
        }
    }
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = deletions_.size() - 1;
    std::size_t i = Home(tag);
    while (deletions_[i].idPlus1 != 0) {
        i = (i + 1) & mask;
    }
    deletions_[i] = Slot{tag, id + 1};
    ++deletionCount_;
}

// Calls visit(id) for every word stored under the hash (and perhaps a few
// more whose hash shares its tag: the caller checks each word itself).
template <class Visit>
void NearWords::ForDeletion(std::uint64_t hash, Visit visit) const {
    if (deletions_.empty()) {
        return;
    }
    const auto tag = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = deletions_.size() - 1;
    for (std::size_t i = Home(tag); deletions_[i].idPlus1 != 0; i = (i + 1) & mask) {
        if (deletions_[i].tag == tag) {
            visit(deletions_[i].idPlus1 - 1);
        }
    }
}

void NearWords::Add(std::string_view word) {
    bool added = false;
    const std::uint32_t id = words_.Intern(word, &added);
    if (!added) {
        ++counts_[id];
        return;
    }
    counts_.push_back(1);
    std::string shorter;
    for (std::size_t i = 0; i < word.size(); ++i) {
        // The same deletion from a doubled letter names the word once.
        if (i > 0 && word[i] == word[i - 1]) {
            continue;
        }
        shorter.assign(word.substr(0, i)).append(word.substr(i + 1));
        AddDeletion(PositionIndex::Hash(shorter), id);
    }
}

bool NearWords::Holds(std::string_view word) const {
    return words_.Find(word) != Vocabulary::kNone;
}

std::string NearWords::Nearest(std::string_view word) const {
    std::uint32_t best = Vocabulary::kNone;
    auto consider = [&](std::uint32_t id) {
        if (id == Vocabulary::kNone || !OneEditApart(words_[id], word)) {
            return;
        }
        if (best == Vocabulary::kNone || counts_[id] > counts_[best] ||
            (counts_[id] == counts_[best] && id < best)) {
            best = id;
        }
    };
    // A held word with one letter more, replaced or swapped shares a deletion
    // with the word or is the word with one letter deleted.
    ForDeletion(PositionIndex::Hash(word), consider);
    std::string shorter;
    for (std::size_t i = 0; i < word.size(); ++i) {
        shorter.assign(word.substr(0, i)).append(word.substr(i + 1));
        const std::uint64_t hash = PositionIndex::Hash(shorter);
        consider(words_.Find(shorter));
        ForDeletion(hash, consider);
    }
    return best == Vocabulary::kNone ? std::string() : std::string(words_[best]);
}

std::size_t NearWords::MemoryUsage() const {
    return words_.MemoryUsage() + counts_.capacity() * sizeof(std::uint32_t) +
           deletions_.capacity() * sizeof(Slot);
}

}  // namespace tn3
