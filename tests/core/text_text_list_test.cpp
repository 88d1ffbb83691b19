// TextList: packed references that read like an array of std::string_view.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_list.h"

namespace tn3 {
namespace {

static_assert(std::random_access_iterator<TextList::const_iterator>);
static_assert(std::ranges::random_access_range<const TextList>);

// Texts of every length class: empty, short, just below the length field's
// limit, at it and beyond it (those are kept apart and must read back whole).
std::vector<std::string> MixedTexts() {
    return {"",
            "a",
            std::string(65534, 'x'),
            std::string(65535, 'y'),
            "bc",
            std::string(200000, 'z'),
            std::string("nul\0inside", 10)};
}

TEST(TextList, ReadsBackEveryTextWholeWhateverItsLength) {
    const std::vector<std::string> texts = MixedTexts();
    TextList list;
    for (const std::string& t : texts) {
        list.push_back(t);
    }
    ASSERT_EQ(list.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(list[i].size(), texts[i].size()) << i;
        EXPECT_EQ(list[i].data(), texts[i].data()) << i;  // a reference, never a copy
    }
    EXPECT_EQ(list.front(), texts.front());
    EXPECT_EQ(list.back(), texts.back());
    EXPECT_EQ(list, texts);
    EXPECT_EQ(list.ToStrings(), texts);

    // A copy refers to the same texts, the long ones included.
    const TextList copy = list;
    EXPECT_EQ(copy, list);
    EXPECT_EQ(copy[5].data(), texts[5].data());

    list.Release();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(copy, texts);
}

TEST(TextList, IteratorsWorkWithStandardAlgorithms) {
    const std::vector<std::string> texts = {"d", "b", std::string(70000, 'q'), "a", "c"};
    TextList list;
    for (const std::string& t : texts) {
        list.push_back(t);
    }
    EXPECT_EQ(std::distance(list.begin(), list.end()), 5);
    EXPECT_EQ(std::find(list.begin(), list.end(), "a") - list.begin(), 3);
    EXPECT_EQ(
        std::count_if(list.begin(), list.end(), [](std::string_view t) { return t.size() == 1; }),
        4);
    EXPECT_EQ(list.begin()[2].size(), 70000U);
    EXPECT_EQ((list.end() - 1)->size(), 1U);
    std::vector<std::string_view> reversed(list.begin(), list.end());
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_TRUE(
        std::equal(reversed.begin(), reversed.end(), std::make_reverse_iterator(list.end())));
    std::vector<std::string> seen;
    for (std::string_view t : list) {
        seen.emplace_back(t);
    }
    EXPECT_EQ(seen, texts);
    std::vector<std::string_view> sorted(list.begin(), list.end());
    std::ranges::sort(sorted);
    EXPECT_TRUE(std::ranges::binary_search(sorted, "c"));
}

TEST(TextList, RearrangeMovesReferencesLongTextsIncluded) {
    const std::vector<std::string> texts = MixedTexts();
    TextList list;
    for (const std::string& t : texts) {
        list.push_back(t);
    }
    const std::size_t n = texts.size();
    list.Rearrange([n](std::size_t j) { return n - 1 - j; });
    std::vector<std::string> expected(texts.rbegin(), texts.rend());
    EXPECT_EQ(list, expected);
    // Appending after a reorder keeps earlier long texts where they were.
    const std::string longer(100000, 'w');
    list.push_back(longer);
    expected.push_back(longer);
    EXPECT_EQ(list, expected);
}

}  // namespace
}  // namespace tn3
