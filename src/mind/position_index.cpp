/*
 * Implements PositionIndex's hashing and table sizing. Hash and Combine pass every key through
 * Mix. Reserve and Grow pick a power-of-two slot count. Rehash moves the stored slots into the new
 * table by tag alone.
 */
#include "mind/position_index.h"

#include <functional>

namespace tn3 {

namespace {

// The finaliser of SplitMix64: spreads every input bit over the whole word.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

}  // namespace

std::uint64_t PositionIndex::Hash(std::string_view text) {
    return Mix(static_cast<std::uint64_t>(std::hash<std::string_view>{}(text)));
}

std::uint64_t PositionIndex::Combine(std::uint64_t a, std::uint64_t b) {
    return Mix(a * 0x9e3779b97f4a7c15ULL + b);
}

void PositionIndex::Reserve(std::size_t n) {
    std::size_t size = 16;
    // Keeps the load at three quarters or less. For n = 13, 52 > 48 doubles 16 to 32, and 52 > 96
    // fails, so 32 slots.
    while (n * 4 > size * 3) {
        size *= 2;
    }
    if (size > slots_.size()) {
        Rehash(size);
    }
}

void PositionIndex::Clear() {
    std::vector<Slot>().swap(slots_);
    count_ = 0;
    shift_ = 0;
}

void PositionIndex::Grow() {
    Rehash(slots_.empty() ? 16 : slots_.size() * 2);
}

void PositionIndex::Rehash(std::size_t newSize) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(newSize, Slot{});
    shift_ = 0;
    // shift_ becomes log2 of newSize, which Home uses. Reserve and Grow only pass powers of two,
    // so the mask below wraps probes correctly.
    while ((std::size_t{1} << shift_) < newSize) {
        ++shift_;
    }
    const std::size_t mask = newSize - 1;
    for (const Slot& s : old) {
        if (s.posPlus1 == 0) {
            continue;
        }
        // Slots are placed with no equality test, because the keys in the old table are already
        // distinct.
        std::size_t i = Home(s.tag);
        while (slots_[i].posPlus1 != 0) {
            i = (i + 1) & mask;
        }
        slots_[i] = s;
    }
}

}  // namespace tn3
