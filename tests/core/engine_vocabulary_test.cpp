// Vocabulary: distinct texts numbered in the order they were first added.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/vocabulary.h"

namespace tn3 {
namespace {

// Repeats, the empty text, a prefix of another text, a text with a NUL and
// texts longer than one eight-byte step of the hash: each keeps the id it got
// when first added, and `added` is set only then.
TEST(Vocabulary, IdsInFirstAddedOrder) {
    struct Case {
        std::string text;
        std::uint32_t id;
        bool added;
    };
    const std::vector<Case> cases = {
        {"кот", 0, true},  {"котёнок", 1, true},
        {"кот", 0, false}, {"", 2, true},
        {"ко", 3, true},   {std::string("a\0b", 3), 4, true},
        {"a", 5, true},    {"длинное слово, больше восьми байт", 6, true},
        {"", 2, false},    {"длинное слово, больше восьми байт", 6, false},
    };
    Vocabulary vocabulary;
    for (const Case& c : cases) {
        bool added = false;
        EXPECT_EQ(vocabulary.Intern(c.text, &added), c.id) << c.text;
        EXPECT_EQ(added, c.added) << c.text;
    }
    ASSERT_EQ(vocabulary.size(), 7u);
    for (const Case& c : cases) {
        EXPECT_EQ(vocabulary[c.id], c.text);
        EXPECT_EQ(vocabulary.Find(c.text), c.id) << c.text;
        EXPECT_EQ(vocabulary.Find(c.text, Vocabulary::Hash(c.text)), c.id) << c.text;
    }
    EXPECT_EQ(vocabulary.Find("k"), Vocabulary::kNone);
    EXPECT_EQ(vocabulary.Find("кошка"), Vocabulary::kNone);
}

// Enough texts for the id table to grow many times, then cleared and filled
// again with other texts: ids start over and nothing cleared is found.
TEST(Vocabulary, GrowsAndClears) {
    Vocabulary vocabulary;
    auto text = [](int i, const char* first) {
        std::string t(first);
        t += std::to_string(i);
        return t;
    };
    for (int round = 0; round < 2; ++round) {
        const char* first = round == 0 ? "w" : "v";
        for (int i = 0; i < 5000; ++i) {
            ASSERT_EQ(vocabulary.Intern(text(i, first)), static_cast<std::uint32_t>(i));
        }
        for (int i = 0; i < 5000; i += 7) {
            EXPECT_EQ(vocabulary.Find(text(i, first)), static_cast<std::uint32_t>(i)) << i;
            EXPECT_EQ(vocabulary.Find(text(i, round == 0 ? "v" : "w")), Vocabulary::kNone) << i;
        }
        vocabulary.Clear();
        EXPECT_EQ(vocabulary.size(), 0u);
        EXPECT_EQ(vocabulary.Find(text(0, first)), Vocabulary::kNone);
    }
}

}  // namespace
}  // namespace tn3
