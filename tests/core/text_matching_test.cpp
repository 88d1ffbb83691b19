/*
 * Tests the Windows-1251 matching helpers: exact and paired lookup in lists, sentence and word
 * splitting, the set of word bytes, and comparisons between word lists. Most inputs are UTF-8
 * literals converted by Utf8ToCp1251 or Cp before the call, so the functions under test see
 * single-byte code-page text. Each table test checks both the list that is produced and the count
 * or kind that is returned, and it streams the input text so a failure names its case.
 */
#include "text/matching.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/cp1251.h"

namespace tn3 {
namespace {

// Builds a list of Windows-1251 strings from UTF-8 literals.
StringList L(std::initializer_list<const char*> utf8) {
    StringList out;
    // Each literal is converted separately, so the list keeps the initializer's order and any
    // duplicates.
    for (const char* s : utf8)
        out.push_back(Utf8ToCp1251(s));
    return out;
}

TEST(TextMatching, FindExactAndFindPair) {
    // The lookup is case-sensitive and takes the first equal element, so "да" at 0 does not match
    // and the second "Да" at 2 is never reached.
    EXPECT_EQ(FindExact(Cp("Да"), L({"да", "Да", "Да"})), 1);
    EXPECT_EQ(FindExact("", {}), -1);
    EXPECT_EQ(FindExact("", {"a", ""}), 1);
    EXPECT_EQ(FindExact("a", {"a "}), -1);
    // Comparison uses the full length, so the embedded NUL keeps "a" from matching "a\0b".
    EXPECT_EQ(FindExact(std::string("a\0b", 3), {"a", std::string("a\0b", 3)}), 1);

    const StringList cues = {"q", "q", "x", "q"};
    const StringList answers = {"a", "b", "a", "a"};
    // A pair matches only when the cue and the answer are equal at the same index.
    EXPECT_EQ(FindPair("q", "a", cues, answers), 3);  // the later of two equal pairs
    EXPECT_EQ(FindPair("q", "b", cues, answers), 1);
    EXPECT_EQ(FindPair("x", "b", cues, answers), -1);
    EXPECT_EQ(FindPair("q", "a", {}, {}), -1);
    EXPECT_EQ(FindPair("q", "a", cues, {"a"}), 0);  // positions past answers' end never match
}

TEST(TextMatching, SplitSentencesTable) {
    struct Case {
        const char* text;
        std::vector<const char*> sentences;
    };
    // In these cases the sentences come out last first, and each keeps one end mark ("Ну..." gives
    // "Ну.", "?!" gives "?"). Text after the last mark, or a text with no mark at all, yields
    // nothing, and leading blanks are dropped.
    const std::vector<Case> cases = {
        {"Привет. Как дела?", {"Как дела?", "Привет."}},
        {"Ну...", {"Ну."}},
        {"Да", {}},
        {"", {}},
        {"Что?! Нет.", {"Нет.", "Что?"}},
        {"Ты кто ?", {"Ты кто ?"}},
        {"   Да!  хвост", {"Да!"}},
        {". ? !", {}},
        {"  .", {}},
        {"a. b.", {"b.", "a."}},
        {"\tДа.", {"\tДа."}},  // only 0x20 blanks are removed
    };
    for (const auto& c : cases) {
        StringList got;
        // The list starts empty, so the returned count equals the number of sentences found.
        const int n = SplitSentences(Utf8ToCp1251(c.text), got);
        StringList want;
        for (const char* s : c.sentences)
            want.push_back(Utf8ToCp1251(s));
        EXPECT_EQ(got, want) << c.text;
        EXPECT_EQ(n, static_cast<int>(want.size())) << c.text;
    }
}

TEST(TextMatching, SplitSentencesInsertsInFrontOfWhatIsThere) {
    StringList list = {"old"};
    // The return value is the list's size after the call: the 2 new sentences plus "old" give 3,
    // and a text with no sentence leaves it at 3.
    EXPECT_EQ(SplitSentences("One. Two!", list), 3);
    EXPECT_EQ(list, (StringList{"Two!", "One.", "old"}));
    EXPECT_EQ(SplitSentences("none", list), 3);
}

TEST(TextMatching, IsWordChar) {
    std::string word_bytes;
    for (int b = 0; b < 256; ++b) {
        if (IsWordChar(static_cast<char>(b)))
            word_bytes.push_back(static_cast<char>(b));
    }
    // Apostrophe, hyphen, digits, lower-case Latin letters, bytes 0xA8 and 0xB8, then 0xE0 to
    // 0xFF. Capital Latin letters are not word bytes.
    std::string expected = "'-0123456789abcdefghijklmnopqrstuvwxyz\xA8\xB8";
    for (int b = 0xE0; b < 256; ++b)
        expected.push_back(static_cast<char>(b));
    EXPECT_EQ(word_bytes, expected);
}

TEST(TextMatching, SplitWordsTable) {
    struct Case {
        const char* text;
        StringList questions;
        std::vector<const char*> words;
        int kind;
    };
    // In these cases a final '?' gives kind 2, raised to 3 when a word is in the questions list,
    // and texts that contain the word "не" come out negative. A word that runs to the very end of
    // the text is not emitted ("как дела" keeps only "как").
    const std::vector<Case> cases = {
        {"Кто-то пришёл, а ты не рад?", {}, {"кто-то", "пришёл", "а", "ты", "не", "рад"}, -2},
        {"Кто-то пришёл, а ты не рад?",
         L({"кто-то"}),
         {"кто-то", "пришёл", "а", "ты", "не", "рад"},
         -3},
        {"Как дела?", L({"как"}), {"как", "дела"}, 3},
        {"Как дела?", L({"Как"}), {"как", "дела"}, 2},  // capitals in the list never match
        {"как дела", {}, {"как"}, 1},
        {"как дела|", {}, {"как", "дела"}, 1},
        {"- ' -да.", {}, {"-да"}, 1},
        {"Ok!", {}, {"ok"}, 1},
        {"", {}, {}, 1},
        {"?", {}, {}, 2},
        {"Не знаю.", {}, {"не", "знаю"}, -1},
        {"Нет?", {}, {"нет"}, 2},
        {"дела,как ", {}, {"дела", "как"}, 1},
        {"ЁЛКА Ёлка!", {}, {"ёлка", "ёлка"}, 1},
        {"Как дела? ", {}, {"как", "дела"}, 1},  // kind looks at the very last character
        {"x2 don't -то.", {}, {"x2", "don't", "-то"}, 1},
        {"Ђђ№ abc.", {}, {"abc"}, 1},  // other letters of the code page separate
    };
    for (const auto& c : cases) {
        StringList got;
        const int kind = SplitWords(Utf8ToCp1251(c.text), got, c.questions);
        StringList want;
        for (const char* w : c.words)
            want.push_back(Utf8ToCp1251(w));
        EXPECT_EQ(got, want) << c.text;
        EXPECT_EQ(kind, c.kind) << c.text;
    }
}

TEST(TextMatching, SplitWordsAppendsAndJudgesOnlyItsOwnText) {
    StringList words = L({"не", "кто"});
    // The kind is 2, not 3: "кто" is already in the list, but only the newly split "да" is checked
    // against the questions.
    EXPECT_EQ(SplitWords(Cp("Да?"), words, L({"кто"})), 2);
    EXPECT_EQ(words, L({"не", "кто", "да"}));
}

TEST(TextMatching, ContainsAllAndCountCommon) {
    // This is true when every element of the first list occurs in the second, so an empty first
    // list always passes.
    EXPECT_TRUE(ContainsAll({}, {}));
    EXPECT_TRUE(ContainsAll({}, {"a"}));
    EXPECT_TRUE(ContainsAll(L({"да", "да"}), L({"да"})));
    // Each occurrence in the first list is counted, so the duplicate "да" counts twice.
    EXPECT_EQ(CountCommon(L({"да", "да"}), L({"да"})), 2);
    EXPECT_FALSE(ContainsAll({"a", "b"}, {"a"}));
    EXPECT_EQ(CountCommon({"a", "b", "c"}, {"c", "a"}), 2);
    EXPECT_EQ(CountCommon({"a"}, {}), 0);
}

TEST(TextMatching, SplitIgnoredKeepsOrderAndAppends) {
    StringList main_words = {"m0"};
    StringList ignored_words;
    // Words in the ignore list go to ignored_words, and the rest are appended to main_words, both
    // in input order.
    SplitIgnored({"a", "x", "b", "x"}, main_words, ignored_words, {"x", "y"});
    EXPECT_EQ(main_words, (StringList{"m0", "a", "b"}));
    EXPECT_EQ(ignored_words, (StringList{"x", "x"}));
}

}  // namespace
}  // namespace tn3
