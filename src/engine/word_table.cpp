/*
 * Maps words to dense ids with one byte buffer, an offset vector and a PositionIndex; Find and
 * Intern hash each word with PositionIndex::Hash on every call, and the table confirms a candidate
 * by comparing the stored word.
 */
#include "engine/word_table.h"

namespace tn3 {

std::uint32_t WordTable::Find(std::string_view word) const {
    const int id =
        ids_.Find(PositionIndex::Hash(word), [&](std::uint32_t q) { return (*this)[q] == word; });
    return id < 0 ? kNone : static_cast<std::uint32_t>(id);
}

std::uint32_t WordTable::Intern(std::string_view word, bool* added) {
    // Read before appending, so it is the id the new word will get.
    const auto next = static_cast<std::uint32_t>(size());
    const int id = ids_.FindOrStore(PositionIndex::Hash(word), next,
                                    [&](std::uint32_t q) { return (*this)[q] == word; });
    if (id >= 0) {
        return static_cast<std::uint32_t>(id);
    }
    bytes_.append(word);
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    // On a hit `added` is left as it was, so the caller sets it false beforehand.
    if (added) {
        *added = true;
    }
    return next;
}

void WordTable::Clear() {
    bytes_.clear();
    starts_.assign(1, 0);
    ids_.Clear();
}

std::size_t WordTable::MemoryUsage() const {
    // PositionIndex: 8 bytes a slot, at most 4 slots for 3 words, in powers of two.
    std::size_t slots = 16;
    // 13 words give 52 > 48, so 32 slots of 8 bytes, 256 bytes.
    while (ids_.size() * 4 > slots * 3) {
        slots *= 2;
    }
    return bytes_.capacity() + starts_.capacity() * sizeof(std::uint32_t) +
           (ids_.size() == 0 ? 0 : slots * 8);
}

}  // namespace tn3
