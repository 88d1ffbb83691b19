/*
 * Retypes a line typed in the wrong keyboard layout by passing each byte through a 256-entry table
 * built from two parallel key strings. Each direction gets its own table, built once on the first
 * call.
 */
#include "text/keyboard_layout.h"

#include <array>

#include "text/cp1251.h"

namespace tn3 {

namespace {

// A byte-to-byte map built once per direction; identity for bytes that are
// not keys of the source string.
using ByteMap = std::array<unsigned char, 256>;

ByteMap BuildMap(const std::string& from, const std::string& to) {
    ByteMap map{};
    for (int b = 0; b < 256; ++b)
        map[b] = static_cast<unsigned char>(b);
    // Stops at the shorter string; a byte listed twice in from takes its later position.
    for (std::size_t k = 0; k < from.size() && k < to.size(); ++k) {
        map[static_cast<unsigned char>(from[k])] = static_cast<unsigned char>(to[k]);
    }
    return map;
}

}  // namespace

const std::string& LatinKeys() {
    static const std::string keys =
        "`\\qwertyuiop[]"
        "asdfghjkl;'"
        "zxcvbnm,./"
        "~@#$^&|"
        "QWERTYUIOP{}"
        "ASDFGHJKL:\""
        "ZXCVBNM<>?";
    return keys;
}

const std::string& CyrillicKeys() {
    // Cp turns the UTF-8 literal into one Windows-1251 byte per letter, so positions match
    // LatinKeys byte for byte.
    return Cp(
        "ё\\йцукенгшщзхъ"
        "фывапролджэ"
        "ячсмитьбю."
        "Ё\"№;:?/"
        "ЙЦУКЕНГШЩЗХЪ"
        "ФЫВАПРОЛДЖЭ"
        "ЯЧСМИТЬБЮ,");
}

std::string RetypeLayout(std::string_view text, bool engToRus) {
    static const ByteMap toRus = BuildMap(LatinKeys(), CyrillicKeys());
    static const ByteMap toEng = BuildMap(CyrillicKeys(), LatinKeys());
    const ByteMap& map = engToRus ? toRus : toEng;
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return out;
}

}  // namespace tn3
