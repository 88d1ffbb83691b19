// TextArena and TextList: many texts kept in a few large blocks.
//
// A TextArena owns bytes: whole buffers handed to it (a file read into memory)
// and blocks it fills with copies. Texts in it never move and stay valid until
// Clear, which gives every block back at once, so freeing a million texts costs
// a few calls to free instead of a million.
//
// A TextList is an array of texts that live in a TextArena (or anywhere that
// outlives the list). It reads like a std::vector<std::string> that hands out
// std::string_view; only its owner changes it. Each element costs 8 bytes (a
// packed address and length; see Pack). Copying a TextList copies the
// references, not the texts.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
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

// A random-access iterator over a list whose operator[](std::size_t) gives
// its elements by value (a list that makes them when read).
template <class List, class Value>
class IndexIterator {
  public:
    using iterator_concept = std::random_access_iterator_tag;
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Value;
    using difference_type = std::ptrdiff_t;
    using reference = Value;
    struct pointer {
        Value value;
        const Value* operator->() const { return &value; }
    };

    IndexIterator() = default;
    IndexIterator(const List* list, std::size_t i) : list_(list), i_(i) {}

    Value operator*() const { return (*list_)[i_]; }
    pointer operator->() const { return {**this}; }
    Value operator[](difference_type n) const { return *(*this + n); }

    IndexIterator& operator++() { return *this += 1; }
    IndexIterator operator++(int) {
        IndexIterator old = *this;
        *this += 1;
        return old;
    }
    IndexIterator& operator--() { return *this -= 1; }
    IndexIterator operator--(int) {
        IndexIterator old = *this;
        *this -= 1;
        return old;
    }
    IndexIterator& operator+=(difference_type n) {
        i_ += static_cast<std::size_t>(n);
        return *this;
    }
    IndexIterator& operator-=(difference_type n) {
        i_ -= static_cast<std::size_t>(n);
        return *this;
    }
    friend IndexIterator operator+(IndexIterator it, difference_type n) { return it += n; }
    friend IndexIterator operator+(difference_type n, IndexIterator it) { return it += n; }
    friend IndexIterator operator-(IndexIterator it, difference_type n) { return it -= n; }
    friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
        return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }
    friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) {
        return a.i_ <=> b.i_;
    }

  private:
    const List* list_ = nullptr;
    std::size_t i_ = 0;
};

class TextList {
  public:
    using value_type = std::string_view;

    // Yields the texts as std::string_view, by value: the list stores packed
    // references, not views.
    using const_iterator = IndexIterator<TextList, std::string_view>;
    using iterator = const_iterator;

    // Explicit, so that a braced list always means a std::vector<std::string>.
    explicit TextList() = default;

    std::size_t size() const { return refs_.size(); }
    bool empty() const { return refs_.empty(); }
    std::string_view operator[](std::size_t i) const { return Unpack(refs_[i]); }
    std::string_view front() const { return Unpack(refs_.front()); }
    std::string_view back() const { return Unpack(refs_.back()); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, refs_.size()}; }

    // Copies of the texts, for code that needs strings of its own.
    std::vector<std::string> ToStrings() const { return {begin(), end()}; }
    explicit operator std::vector<std::string>() const { return ToStrings(); }

    friend bool operator==(const TextList& a, const TextList& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }
    friend bool operator==(const TextList& a, const std::vector<std::string>& b) {
        return a.size() == b.size() && std::equal(b.begin(), b.end(), a.begin());
    }

    // For the owner. The text must stay where it is while the list refers to it.
    void push_back(std::string_view text) { refs_.push_back(Pack(text)); }
    void reserve(std::size_t n) { refs_.reserve(n); }
    // Empties the list and gives its memory back.
    void Release();
    // Reorders the list: element j becomes the one that was at from(j), for
    // every j below size(); from must be a permutation.
    template <class From>
    void Rearrange(From from) {
        std::vector<Ref> next;
        next.reserve(refs_.size());
        for (std::size_t j = 0; j < refs_.size(); ++j) {
            next.push_back(refs_[from(j)]);
        }
        refs_.swap(next);
    }

  private:
    // A text in 8 bytes: the address in the low 48 bits, the length in the
    // high 16. User-space addresses of the platforms we build for fit in 48
    // bits, but that is checked on every push: a text whose address does not
    // fit (tagged pointers), or whose length is kEscape or more, is kept as a
    // whole view in wide_, and its reference holds the view's number there
    // with the length field set to kEscape. Reordering moves references only,
    // so a number in wide_ stays right.
    using Ref = std::uint64_t;
    static constexpr int kAddressBits = 48;
    static constexpr Ref kAddressMask = (Ref{1} << kAddressBits) - 1;
    static constexpr Ref kEscape = 0xFFFF;

    Ref Pack(std::string_view text) {
        const auto address = static_cast<Ref>(reinterpret_cast<std::uintptr_t>(text.data()));
        if (text.size() < kEscape && (address & ~kAddressMask) == 0) [[likely]] {
            return address | static_cast<Ref>(text.size()) << kAddressBits;
        }
        wide_.push_back(text);
        return static_cast<Ref>(wide_.size() - 1) | kEscape << kAddressBits;
    }
    std::string_view Unpack(Ref ref) const {
        const Ref length = ref >> kAddressBits;
        if (length != kEscape) [[likely]] {
            return {reinterpret_cast<const char*>(static_cast<std::uintptr_t>(ref & kAddressMask)),
                    static_cast<std::size_t>(length)};
        }
        return wide_[static_cast<std::size_t>(ref & kAddressMask)];
    }

    std::vector<Ref> refs_;
    std::vector<std::string_view> wide_;  // the escaped texts; see Pack
};

}  // namespace tn3
