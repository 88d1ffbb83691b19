// TextArena and TextList: many texts kept in a few large blocks.
//
// A TextArena owns bytes: whole buffers handed to it (a file read into memory)
// and blocks it fills with copies. Texts in it never move and stay valid until
// Clear, which gives every block back at once, so freeing a million texts costs
// a few calls to free instead of a million.
//
// A TextList is an array of views of texts that live in a TextArena (or
// anywhere that outlives the list). It reads like a std::vector<std::string>
// that hands out std::string_view; only its owner changes it. Copying a
// TextList copies the views, not the texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tn3 {

class TextArena {
  public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;
    TextArena(TextArena&&) = default;
    TextArena& operator=(TextArena&&) = default;

    // Keeps the buffer, whose bytes then stay where they are; returns them.
    std::string_view Adopt(std::string buffer);
    // A copy of text in the arena (text may be anywhere, even in the arena).
    std::string_view Copy(std::string_view text);
    // text itself when its bytes lie in the arena, otherwise Copy(text).
    std::string_view Keep(std::string_view text);
    // True when all of text's bytes lie in one buffer or block of the arena.
    bool Holds(std::string_view text) const;

    // Gives every buffer and block back.
    void Clear();

  private:
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    std::vector<std::unique_ptr<std::string>> adopted_;
    std::vector<Block> blocks_;
    std::size_t used_ = 0;  // bytes used of the last block
};

class TextList {
  public:
    using value_type = std::string_view;
    using const_iterator = std::vector<std::string_view>::const_iterator;
    using iterator = const_iterator;

    // Explicit, so that a braced list always means a std::vector<std::string>.
    explicit TextList() = default;

    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    std::string_view operator[](std::size_t i) const { return items_[i]; }
    std::string_view front() const { return items_.front(); }
    std::string_view back() const { return items_.back(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }

    // Copies of the texts, for code that needs strings of its own.
    std::vector<std::string> ToStrings() const { return {items_.begin(), items_.end()}; }
    explicit operator std::vector<std::string>() const { return ToStrings(); }

    friend bool operator==(const TextList& a, const TextList& b) { return a.items_ == b.items_; }
    friend bool operator==(const TextList& a, const std::vector<std::string>& b) {
        return a.items_.size() == b.size() && std::equal(b.begin(), b.end(), a.items_.begin());
    }

    // For the owner: the views themselves.
    std::vector<std::string_view>& views() { return items_; }
    const std::vector<std::string_view>& views() const { return items_; }

  private:
    std::vector<std::string_view> items_;
};

}  // namespace tn3
