// WordTable: distinct words, each with a small number (its id, in the order
// the words were first added), for the indexes the retries build over a
// whole knowledge base.
//
// The words are kept one after another in one block of text and found
// through an open-addressing table of their hashes (PositionIndex), so a
// table of hundreds of thousands of words costs a few large allocations and
// no node per word. Ids stay valid until Clear. A view handed out by
// operator[] is valid until the next Intern or Clear. One thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mind/position_index.h"

namespace tn3 {

class WordTable {
  public:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;

    // The id of the word, or kNone.
    std::uint32_t Find(std::string_view word) const;
    // The id of the word, added when new (then `added`, when given, is set).
    std::uint32_t Intern(std::string_view word, bool* added = nullptr);
    std::string_view operator[](std::uint32_t id) const {
        return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
    }
    std::size_t size() const { return starts_.size() - 1; }
    void Clear();
    // Bytes of memory held.
    std::size_t MemoryUsage() const;

  private:
    std::string bytes_;
    std::vector<std::uint32_t> starts_{0};  // word id -> its first byte; one more at the end
    PositionIndex ids_;
};

}  // namespace tn3
