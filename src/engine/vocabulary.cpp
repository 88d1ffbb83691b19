/*
 * Keeps each distinct text once, back to back in bytes_, with starts_ holding offsets so that id i
 * spans starts_[i] to starts_[i+1]. The texts are mapped to ids through ids_, whose matcher checks
 * a candidate by comparing its stored text. Intern offers the next id to the table first and
 * appends the bytes only when the table did not find a match, so ids and slices stay in step.
 */
#include "engine/vocabulary.h"

#include <cstring>

namespace tn3 {

std::uint64_t Vocabulary::Hash(std::string_view text) {
    const char* p = text.data();
    const std::size_t n = text.size();
    // The tail is packed with leading zero bytes vanishing, so "\0a" and "a" give the same tail
    // value; seeding with the length keeps them apart.
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v;
        // memcpy reads eight bytes without an alignment requirement, in the host's byte order.
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 29;
    }
    if (i < n) {
        std::uint64_t v = 0;
        for (std::size_t j = i; j < n; ++j) {
            // A tail of bytes b1, b2 gives (b1 << 8) | b2, the first byte ending highest.
            v = (v << 8) | static_cast<unsigned char>(p[j]);
        }
        h = (h ^ v) * 0x94d049bb133111ebULL;
    }
    // Mixed so that every bit reaches the top ones, which the table reads first.
    return PositionIndex::Combine(h, 0);
}

std::uint32_t Vocabulary::Find(std::string_view text, std::uint64_t hash) const {
    const int id = ids_.Find(hash, [&](std::uint32_t q) { return (*this)[q] == text; });
    return id < 0 ? kNone : static_cast<std::uint32_t>(id);
}

std::uint32_t Vocabulary::Intern(std::string_view text, std::uint64_t hash, bool* added) {
    const auto next = static_cast<std::uint32_t>(size());
    const int id =
        ids_.FindOrStore(hash, next, [&](std::uint32_t q) { return (*this)[q] == text; });
    // Only a negative result means no stored text matched, so `next` became the new text's id.
    if (id >= 0) {
        return static_cast<std::uint32_t>(id);
    }
    bytes_.append(text);
    // The new end offset makes size() one larger, equal to next + 1.
    starts_.push_back(static_cast<std::uint32_t>(bytes_.size()));
    if (added) {
        *added = true;
    }
    return next;
}

void Vocabulary::Clear() {
    bytes_.clear();
    // The single 0 entry is what size() subtracts, so it reads 0 again.
    starts_.assign(1, 0);
    ids_.Clear();
}

void Vocabulary::ShrinkToFit() {
    bytes_.shrink_to_fit();
    starts_.shrink_to_fit();
}

std::size_t Vocabulary::MemoryUsage() const {
    // PositionIndex: 8 bytes a slot, at most 4 slots for 3 texts, in powers of two.
    std::size_t slots = 16;
    // 12 texts give 48 > 48, false, so 16 slots; 13 give 52 > 48, so 32 slots, 256 bytes.
    while (ids_.size() * 4 > slots * 3) {
        slots *= 2;
    }
    return bytes_.capacity() + starts_.capacity() * sizeof(std::uint32_t) +
           (ids_.size() == 0 ? 0 : slots * 8);
}

}  // namespace tn3
