// PositionIndex: a compact hash table from keys to array positions, used by
// Mind to answer "where is this pair / element" without scanning.
//
// The table stores no key text: each slot holds a 32-bit hash tag and a
// position into the arrays the caller owns. A lookup compares tags first and
// then asks the caller whether the element at a candidate position really
// equals the key, so hash collisions never give a wrong answer. Storing an
// element whose key is already present replaces the stored position, so a
// table filled in array order holds the last position of every distinct key.
// Memory: 8 bytes per slot, at most twice as many slots as keys (plus growth).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace tn3 {

class PositionIndex {
  public:
    // Hash of one text; Combine mixes two of them for a key of two texts.
    static std::uint64_t Hash(std::string_view text);
    static std::uint64_t Combine(std::uint64_t a, std::uint64_t b);

    // Last stored position whose key has this hash and for which equal(pos)
    // holds, or -1.
    template <class Equal>
    int Find(std::uint64_t hash, Equal equal) const {
        if (slots_.empty()) {
            return -1;
        }
        const std::uint32_t tag = Tag(hash);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Home(tag); slots_[i].posPlus1 != 0; i = (i + 1) & mask) {
            if (slots_[i].tag == tag && equal(slots_[i].posPlus1 - 1)) {
                return static_cast<int>(slots_[i].posPlus1 - 1);
            }
        }
        return -1;
    }

    // Records pos for the key; when a stored position q has the same key
    // (equal(q) holds), pos replaces it.
    template <class Equal>
    void Store(std::uint64_t hash, std::uint32_t pos, Equal equal) {
        Slot& slot = ProbeForStore(hash, equal);
        if (slot.posPlus1 == 0) {
            slot.tag = Tag(hash);
            ++count_;
        }
        slot.posPlus1 = pos + 1;
    }

    // When a stored position q has the key (equal(q) holds), returns q and
    // changes nothing; otherwise records pos for the key and returns -1.
    template <class Equal>
    int FindOrStore(std::uint64_t hash, std::uint32_t pos, Equal equal) {
        Slot& slot = ProbeForStore(hash, equal);
        if (slot.posPlus1 != 0) {
            return static_cast<int>(slot.posPlus1 - 1);
        }
        slot = Slot{Tag(hash), pos + 1};
        ++count_;
        return -1;
    }

    // Starts loading the slot a lookup of this hash begins at, so that work
    // done before the lookup hides the memory latency.
    void Prefetch(std::uint64_t hash) const {
        if (!slots_.empty()) {
            __builtin_prefetch(&slots_[Home(Tag(hash))]);
        }
    }

    // Makes room for n keys without growing.
    void Reserve(std::size_t n);
    // Forgets everything and gives the memory back.
    void Clear();
    std::size_t size() const { return count_; }

  private:
    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t posPlus1 = 0;  // 0: the slot is free
    };

    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    // The slot a tag starts probing at: its top bits, so that growing the table
    // needs only the tags, not the keys.
    std::size_t Home(std::uint32_t tag) const {
        return static_cast<std::size_t>((static_cast<std::uint64_t>(tag) << shift_) >> 32);
    }
    void Grow();
    void Rehash(std::size_t newSize);

    // Grows when needed, then returns the slot holding the key (equal holds
    // for its position) or, when the key is absent, the free slot it goes in.
    template <class Equal>
    Slot& ProbeForStore(std::uint64_t hash, Equal equal) {
        if ((count_ + 1) * 4 > slots_.size() * 3) {
            Grow();
        }
        const std::uint32_t tag = Tag(hash);
        const std::size_t mask = slots_.size() - 1;
        std::size_t i = Home(tag);
        while (slots_[i].posPlus1 != 0 &&
               !(slots_[i].tag == tag && equal(slots_[i].posPlus1 - 1))) {
            i = (i + 1) & mask;
        }
        return slots_[i];
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
    int shift_ = 0;  // log2 of the slot count
};

}  // namespace tn3
