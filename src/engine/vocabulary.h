// Vocabulary: distinct texts (words or stems), each with a small number (its
// id, in the order the texts were first added).
//
// The texts are kept one after another in one block and found through an
// open-addressing table of their hashes (PositionIndex), so a vocabulary of
// hundreds of thousands of words costs a few large allocations and no node
// per word. Ids stay valid until Clear. A view handed out by operator[] is
// valid until the next Intern or Clear. The overloads taking a hash take
// Hash(text), computed once by a caller that looks a word up more than once.
// One thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mind/position_index.h"

namespace tn3 {

class Vocabulary {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // A hash of a short text, eight bytes at a step.
    static std::uint64_t Hash(std::string_view text);

    // The id of the text, or kNone.
    std::uint32_t Find(std::string_view text) const { return Find(text, Hash(text)); }
    std::uint32_t Find(std::string_view text, std::uint64_t hash) const;
    // The id of the text, added when new (then `added`, when given, is set).
    std::uint32_t Intern(std::string_view text, bool* added = nullptr) {
        return Intern(text, Hash(text), added);
    }
    std::uint32_t Intern(std::string_view text, std::uint64_t hash, bool* added = nullptr);
    // Starts loading what Find or Intern of this hash reads first.
    void Prefetch(std::uint64_t hash) const { ids_.Prefetch(hash); }
    std::size_t size() const { return starts_.size() - 1; }
    std::string_view operator[](std::uint32_t id) const {
        return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
    }
    // Forgets every text; the id table's memory is given back.
    void Clear();
    // Gives back the room the buffers grew into but do not use.
    void ShrinkToFit();
    // Bytes of memory held.
    std::size_t MemoryUsage() const;

  private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_{0};  // text id is bytes_[starts_[id], starts_[id + 1])
    PositionIndex ids_;
};

}  // namespace tn3
