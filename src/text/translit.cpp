/*
 * Turns Latin-transliterated Windows-1251 text into Cyrillic in one left-to-right pass. At each
 * Latin letter or apostrophe, the special cases for word starts and word endings are tried before
 * the longest-first group table, and the Cyrillic text looked up through Cp replaces the letters
 * consumed. Any other byte is copied as it stands.
 */
#include "text/translit.h"

#include <cctype>

#include "text/cp1251.h"

namespace tn3 {

namespace {

struct Group {
    const char* latin;
    const char* cyrillic;  // UTF-8 here, Windows-1251 once looked up through Cp
};

// Longest first, so that "shch" wins over "sh" and "sh" over "s".
constexpr Group kGroups[] = {
    {"shch", "щ"}, {"sch", "щ"}, {"sh", "ш"}, {"ch", "ч"}, {"zh", "ж"}, {"kh", "х"}, {"ts", "ц"},
    {"yu", "ю"},   {"ju", "ю"},  {"ya", "я"}, {"ja", "я"}, {"yo", "ё"}, {"jo", "ё"}, {"e'", "э"},
    {"''", "ъ"},   {"a", "а"},   {"b", "б"},  {"v", "в"},  {"g", "г"},  {"d", "д"},  {"e", "е"},
    {"z", "з"},    {"i", "и"},   {"j", "й"},  {"k", "к"},  {"l", "л"},  {"m", "м"},  {"n", "н"},
    {"o", "о"},    {"p", "п"},   {"r", "р"},  {"s", "с"},  {"t", "т"},  {"u", "у"},  {"f", "ф"},
    {"h", "х"},    {"c", "ц"},   {"x", "кс"}, {"w", "в"},  {"q", "к"},  {"'", "ь"},
};

bool IsLatinLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsLatinVowel(char c) {
    const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u' || l == 'y';
}

// Windows-1251 upper case of a lower-case Cyrillic byte.
char UpperCyrillic(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes 0xE0..0xFF sit 0x20 above their capitals; ё (0xB8) and Ё (0xA8) do not, so they need
    // their own case.
    if (u >= 0xE0) {
        return static_cast<char>(u - 0x20);
    }
    if (u == 0xB8) {
        return static_cast<char>(0xA8);
    }
    return c;
}

// Whether `text` at `pos` starts with the lower-case group `latin`.
bool StartsWith(std::string_view text, std::size_t pos, std::string_view latin) {
    if (text.size() - pos < latin.size()) {
        return false;
    }
    for (std::size_t k = 0; k < latin.size(); ++k) {
        if (std::tolower(static_cast<unsigned char>(text[pos + k])) != latin[k]) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::string TranslitToCyrillic(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (!IsLatinLetter(c) && c != '\'') {
            out += c;
            ++pos;
            continue;
        }
        // A word starts where the previous byte is not a Latin letter, so here an apostrophe
        // before counts as a break, unlike in endsAfter.
        const bool wordStart = pos == 0 || !IsLatinLetter(text[pos - 1]);
        std::string cyr;
        std::size_t used = 1;
        // Whether the word ends n letters on (an apostrophe is a soft sign, part of it).
        auto endsAfter = [&](std::size_t n) {
            return pos + n >= text.size() ||
                   (!IsLatinLetter(text[pos + n]) && text[pos + n] != '\'');
        };
        // Only the "e" is consumed (used stays 1): "eto" gives э, and then "t" and "o" give "то".
        if (wordStart && StartsWith(text, pos, "et")) {
            cyr = Cp("э");
        } else if ((StartsWith(text, pos, "esh") || StartsWith(text, pos, "ish")) && endsAfter(3)) {
            // The verb ending of "ты": "delaesh" is "делаешь", "govorish" "говоришь".
            cyr = Cp(StartsWith(text, pos, "e") ? "ешь" : "ишь");
            used = 3;
        } else if (StartsWith(text, pos, "tsya") && endsAfter(4)) {
            cyr = Cp("тся");  // "nravitsya" is "нравится"
            used = 4;
        } else if (StartsWith(text, pos, "y") && !wordStart && IsLatinVowel(text[pos - 1]) &&
                   !StartsWith(text, pos, "yu") && !StartsWith(text, pos, "ya") &&
                   !StartsWith(text, pos, "yo")) {
            cyr = Cp("й");
        } else if (StartsWith(text, pos, "y") && !StartsWith(text, pos, "yu") &&
                   !StartsWith(text, pos, "ya") && !StartsWith(text, pos, "yo")) {
            cyr = Cp("ы");
        } else {
            for (const Group& g : kGroups) {
                const std::string_view latin(g.latin);
                if (StartsWith(text, pos, latin)) {
                    cyr = Cp(g.cyrillic);
                    used = latin.size();
                    break;
                }
            }
        }
        // Only the first Cyrillic letter is raised, and StartsWith compares lower-cased, so "Shch"
        // and "SHCH" both give "Щ", while "X" gives "Кс".
        if (std::isupper(static_cast<unsigned char>(c)) && !cyr.empty()) {
            cyr[0] = UpperCyrillic(cyr[0]);
        }
        out += cyr;
        pos += used;
    }
    return out;
}

}  // namespace tn3
