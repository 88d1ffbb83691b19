// The search index cuts words as SplitWords does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "cp_text.h"
#include "engine/mind_index.h"
#include "mind/mind.h"
#include "text/matching.h"

namespace tn3::testing {
namespace {

// Random texts of letters of both cases (ё and Ё among them), digits, the
// word marks "-" and "'", separators and sentence marks: the index gives the
// words and kind SplitWords gives against the same question words, with ё
// read as е and not.
TEST(MindIndexWords, CutAsSplitWordsDoes) {
    Mind mind;
    for (const char* q : {"что", "ёж", "Где", "кто-то"}) {
        mind.AppendToList(ListKind::Questions, Utf8ToCp(q));
    }
    const std::string alphabet = Utf8ToCp("аАеЕёЁжЖнНzZ09-' ,.?!\t") + std::string("\xFF\x80", 2);
    const std::vector<std::string> pieces = {Utf8ToCp("не"),
                                             Utf8ToCp("Не"),
                                             Utf8ToCp("что"),
                                             Utf8ToCp("ЕЖ"),
                                             Utf8ToCp("кто-то"),
                                             "'",
                                             "-",
                                             "?"};
    std::mt19937 rng(11);
    for (bool foldYo : {false, true}) {
        const MindIndex& index = MindIndex::Of(mind, foldYo);
        for (int n = 0; n < 3000; ++n) {
            std::string text;
            for (std::size_t i = rng() % 14; i > 0; --i) {
                if (rng() % 4 == 0) {
                    text += pieces[rng() % pieces.size()];
                } else {
                    text += alphabet[rng() % alphabet.size()];
                }
            }
            StringList expected;
            const int expectedKind = SplitWords(text, expected, mind.questions(), foldYo);
            StringList got;
            const int gotKind = index.SplitWords(mind, text, got);
            ASSERT_EQ(got, expected) << Cp1251ToUtf8(text) << " foldYo " << foldYo;
            ASSERT_EQ(gotKind, expectedKind) << Cp1251ToUtf8(text) << " foldYo " << foldYo;
        }
    }
}

}  // namespace
}  // namespace tn3::testing
