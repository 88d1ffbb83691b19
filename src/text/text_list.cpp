#include "text/text_list.h"

#include <cstring>
#include <functional>
#include <utility>

namespace tn3 {

namespace {

// Blocks grow from small (a session that learns a few lines) to large (an
// import of many records), so both waste little.
constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

bool Within(std::string_view text, const char* begin, std::size_t size) {
    // Compared as addresses in one total order: text may lie anywhere.
    const std::less_equal<const char*> le;
    return le(begin, text.data()) && le(text.data() + text.size(), begin + size);
}

}  // namespace

std::string_view TextArena::Adopt(std::string buffer) {
    adopted_.push_back(std::make_unique<std::string>(std::move(buffer)));
    return *adopted_.back();
}

std::string_view TextArena::Copy(std::string_view text) {
    if (text.empty()) {
        return {};
    }
    if (blocks_.empty() || blocks_.back().size - used_ < text.size()) {
        const std::size_t last = blocks_.empty() ? kFirstBlock / 2 : blocks_.back().size;
        const std::size_t size = std::max(std::min(last * 2, kLargestBlock), text.size());
        blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size), size});
        used_ = 0;
    }
    char* at = blocks_.back().bytes.get() + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return {at, text.size()};
}

std::string_view TextArena::Keep(std::string_view text) {
    return text.empty() || Holds(text) ? text : Copy(text);
}

bool TextArena::Holds(std::string_view text) const {
    // Newest first: a load slices the buffer it adopted last, learning
    // reads what it copied last.
    for (auto it = adopted_.rbegin(); it != adopted_.rend(); ++it) {
        if (Within(text, (*it)->data(), (*it)->size())) {
            return true;
        }
    }
    for (auto it = blocks_.rbegin(); it != blocks_.rend(); ++it) {
        if (Within(text, it->bytes.get(), it->size)) {
            return true;
        }
    }
    return false;
}

void TextArena::Clear() {
    adopted_.clear();
    adopted_.shrink_to_fit();
    blocks_.clear();
    blocks_.shrink_to_fit();
    used_ = 0;
}

void TextList::Release() {
    std::vector<Ref>().swap(refs_);
    std::vector<std::string_view>().swap(wide_);
}

}  // namespace tn3
