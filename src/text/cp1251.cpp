// Windows-1251 case folding and conversion to and from UTF-8, on a table of
// our own (the upper half of the code page), so no locale or iconv is needed.
#include "text/cp1251.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tn3 {
namespace {

// Unicode code points of the bytes 0x80..0xBF. 0x98 has no character.
constexpr std::array<char32_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  //
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  //
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  //
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  //
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  //
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

char32_t ToUnicode(unsigned char b) {
    if (b < 0x80)
        return b;
    if (b >= 0xC0)
        return 0x0410 + (b - 0xC0);  // А..я in one run
    return kUpperHalf[b - 0x80];
}

// The Windows-1251 byte of a code point, or -1 when the code page has none.
int FromUnicode(char32_t cp) {
    if (cp < 0x80)
        return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F)
        return static_cast<int>(0xC0 + (cp - 0x0410));
    if (cp == 0xFFFD)
        return -1;  // stands for the unassigned byte; not a character of ours
    for (std::size_t i = 0; i < kUpperHalf.size(); ++i) {
        if (kUpperHalf[i] == cp)
            return static_cast<int>(0x80 + i);
    }
    return -1;
}

void AppendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {  // the table holds nothing above the basic plane
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Decodes one well-formed UTF-8 sequence at s[i]. Returns its length and sets
// *cp, or returns 0 when the bytes there are not a well-formed sequence
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut short).
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t* cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t value;
    char32_t min;
    if (b0 < 0x80) {
        *cp = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, value = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, value = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, value = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len)
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (b & 0x3F);
    }
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *cp = value;
    return len;
}

}  // namespace

char LowerCp1251(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + ('a' - 'A'));
    if (b >= 0xC0 && b <= 0xDF)
        return static_cast<char>(b + 0x20);
    if (b == 0xA8)
        return static_cast<char>(0xB8);
    return c;
}

std::string LowerCp1251(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = LowerCp1251(c);
    return out;
}

std::string Cp1251ToUtf8(std::string_view cp1251) {
    std::string out;
    out.reserve(cp1251.size() * 2);
    for (char c : cp1251)
        AppendUtf8(ToUnicode(static_cast<unsigned char>(c)), out);
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {  // one "?" per bad byte
            out.push_back('?');
            ++i;
            continue;
        }
        const int b = FromUnicode(cp);
        out.push_back(b < 0 ? '?' : static_cast<char>(b));
        i += len;
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(text, i, &cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

namespace {

struct Smiley {
    char32_t emoji;
    const char* text;
};

// The emoji people type for the text smileys of a chat.
constexpr Smiley kSmileys[] = {
    {U'\U0001F642', ":)"},  {U'\U0001F60A', ":)"},  {U'\u263A', ":)"},      {U'\U0001F600', ":D"},
    {U'\U0001F603', ":D"},  {U'\U0001F604', ":D"},  {U'\U0001F601', ":D"},  {U'\U0001F606', ":D"},
    {U'\U0001F602', ":D"},  {U'\U0001F923', ":D"},  {U'\U0001F609', ";)"},  {U'\U0001F622', ":("},
    {U'\U0001F641', ":("},  {U'\u2639', ":("},      {U'\U0001F61E', ":("},  {U'\U0001F614', ":("},
    {U'\U0001F62D', ":'("}, {U'\U0001F61B', ":P"},  {U'\U0001F61C', ";P"},  {U'\U0001F61D', ":P"},
    {U'\U0001F62E', ":O"},  {U'\U0001F632', ":O"},  {U'\U0001F610', ":|"},  {U'\U0001F615', ":/"},
    {U'\U0001F618', ":*"},  {U'\U0001F620', ">:("}, {U'\U0001F621', ">:("}, {U'\u2764', "<3"},
    {U'\U0001F60E', "8)"},
};

}  // namespace

std::string UserLineToCp1251(std::string_view utf8, bool* dropped) {
    std::string out;
    out.reserve(utf8.size());
    bool lost = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        const std::size_t len = DecodeUtf8(utf8, i, &cp);
        if (len == 0) {
            lost = true;
            ++i;
            continue;
        }
        i += len;
        const int b = FromUnicode(cp);
        if (b >= 0) {
            out.push_back(static_cast<char>(b));
            continue;
        }
        // The emoji presentation selector after a heart or a smiley says
        // nothing of its own.
        if (cp == U'\uFE0F' || cp == U'\uFE0E')
            continue;
        const auto it = std::find_if(std::begin(kSmileys), std::end(kSmileys),
                                     [cp](const Smiley& s) { return s.emoji == cp; });
        if (it != std::end(kSmileys)) {
            out.append(it->text);
        } else {
            lost = true;
        }
    }
    if (dropped)
        *dropped = lost;
    return out;
}

const std::string& Cp(const char* utf8_literal) {
    // Keyed by content, so a pointer that is reused for other text can never
    // return a stale conversion. Nodes of the map never move, so the returned
    // references stay valid for the life of the process.
    static std::mutex mutex;
    static auto* cache = new std::unordered_map<std::string, std::string>();
    if (utf8_literal == nullptr)
        utf8_literal = "";
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache->find(utf8_literal);
    if (it == cache->end()) {
        it = cache->emplace(utf8_literal, Utf8ToCp1251(utf8_literal)).first;
    }
    return it->second;
}

}  // namespace tn3
