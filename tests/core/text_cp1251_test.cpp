#include "text/cp1251.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace tn3 {
namespace {

TEST(TextCp1251, LowerFoldsOnlyLatinCyrillicAndYo) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        int expected = b;
        if (b >= 'A' && b <= 'Z')
            expected = b + 32;
        if (b >= 0xC0 && b <= 0xDF)
            expected = b + 32;
        if (b == 0xA8)
            expected = 0xB8;
        EXPECT_EQ(static_cast<unsigned char>(LowerCp1251(c)), expected) << "byte " << b;
    }
    EXPECT_EQ(LowerCp1251(Cp("ПРИВЕТ, Ёжик! OK")), Cp("привет, ёжик! ok"));
    // Other Cyrillic capitals of the upper half (Ђ, Ў, І) are left alone.
    EXPECT_EQ(LowerCp1251(std::string("\x80\xA1\xB2")), std::string("\x80\xA1\xB2"));
}

TEST(TextCp1251, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = Cp1251ToUtf8(all);
    std::string back = Utf8ToCp1251(utf8);
    ASSERT_EQ(back.size(), 256u);
    EXPECT_EQ(back[0x98], '?');  // the unassigned byte went out as U+FFFD
    back[0x98] = all[0x98];
    EXPECT_EQ(back, all);
}

TEST(TextCp1251, KnownCharacters) {
    struct Case {
        std::string cp1251;
        std::string utf8;
    };
    const std::vector<Case> cases = {
        {"\xC0\xDF\xE0\xFF", "АЯая"},
        {"\xA8\xB8", "Ёё"},
        {"\x80\x88\x96\x97\xB9", "Ђ€–—№"},
        {"\xAB\xBB\xA0", "«»\u00A0"},
        {"\x98", "\uFFFD"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8);
        if (c.cp1251 != "\x98") {
            EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251);
        }
    }
}

TEST(TextCp1251, UnmappableAndIllFormedUtf8BecomeQuestionMarks) {
    struct Case {
        std::string utf8;
        std::string cp1251;
    };
    const std::vector<Case> cases = {
        {"日本", "??"},               // no Windows-1251 byte: one "?" per character
        {"\xF0\x9F\x98\x80!", "?!"},  // a character beyond the basic plane
        {"\xFF\xFE", "??"},           // bytes that never start a sequence
        {"\xD0", "?"},                // cut short at the end
        {"\xD0\x41", "?A"},           // lead byte without its continuation
        {"\xC0\xAF", "??"},           // overlong "/"
        {"\xED\xA0\x80", "???"},      // a surrogate
        {"\x80\xBF", "??"},           // stray continuation bytes
        {"\xE2\x82", "??"},           // three-byte form cut short
        {"\xD0\x9F\xD1\x80\xD0\xB8", "\xCF\xF0\xE8"},  // "При"
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1251(c.utf8), c.cp1251) << c.utf8;
}

TEST(TextCp1251, CpConvertsOnceAndKeepsTheResult) {
    const std::string& a = Cp("Не понял.");
    EXPECT_EQ(a, "\xCD\xE5 \xEF\xEE\xED\xFF\xEB.");
    EXPECT_EQ(&Cp("Не понял."), &a);
    // A buffer reused for other text is not mistaken for the first text.
    char buffer[16] = "да";
    const std::string first = Cp(buffer);
    std::snprintf(buffer, sizeof buffer, "%s", "нет");
    EXPECT_EQ(first, "\xE4\xE0");
    EXPECT_EQ(Cp(buffer), "\xED\xE5\xF2");
    EXPECT_EQ(Cp(nullptr), "");

    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i)
                ASSERT_EQ(Cp("Привет"), "\xCF\xF0\xE8\xE2\xE5\xF2");
        });
    }
    for (auto& t : threads)
        t.join();
}

}  // namespace
TEST(TextCp1251, UserLinesTurnSmileysToTextAndDropWhatHasNoByte) {
    struct Case {
        const char* utf8;
        const char* cp1251_as_utf8;
        bool dropped;
    };
    const Case cases[] = {
        {"Привет 🙂", "Привет :)", false},
        {"Ура 😀!", "Ура :D!", false},
        {"Жаль 😢", "Жаль :(", false},
        {"Подмигну 😉", "Подмигну ;)", false},
        {"Люблю ❤️", "Люблю <3", false},  // the presentation selector goes silently
        {"☺ и ☹", ":) и :(", false},
        {"Кот 🐈 спит.", "Кот  спит.", true},  // no smiley for it: dropped, not "?"
        {"日本", "", true},
        {"bad \xff\xfe bytes", "bad  bytes", true},
        {"cut \xd0", "cut ", true},
        {"Ёж — «ёлка» №1 €", "Ёж — «ёлка» №1 €", false},
        {"", "", false},
    };
    for (const auto& c : cases) {
        bool dropped = !c.dropped;
        const std::string got = UserLineToCp1251(c.utf8, &dropped);
        EXPECT_EQ(Cp1251ToUtf8(got), c.cp1251_as_utf8) << c.utf8;
        EXPECT_EQ(dropped, c.dropped) << c.utf8;
        EXPECT_EQ(got.find('?'), std::string::npos) << c.utf8;
    }
    // File names keep the old conversion.
    EXPECT_EQ(Utf8ToCp1251("a🙂b"), "a?b");
}

}  // namespace tn3
