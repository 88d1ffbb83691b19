// Windows-1251 text: case folding and conversion to and from UTF-8.
//
// All text inside the core is std::string holding Windows-1251 bytes. These
// functions are the only place where that encoding meets Unicode: the console
// and the window convert at their edges with them, so both front-ends agree.
#pragma once

#include <string>
#include <string_view>

namespace tn3 {

// Lower-cases one byte by the Windows-1251 letter case: "A".."Z" -> "a".."z",
// 0xC0..0xDF -> 0xE0..0xFF, 0xA8 (Ё) -> 0xB8 (ё). Every other byte is returned unchanged.
char LowerCp1251(char c);

// Lower-cases a copy of the whole text byte by byte with LowerCp1251.
std::string LowerCp1251(std::string_view text);

// Converts Windows-1251 bytes to UTF-8 over the full code page (0x80..0xFF
// included). The one unassigned byte (0x98) becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view cp1251);

// Converts UTF-8 to Windows-1251. A character that has no Windows-1251 byte
// becomes "?"; an ill-formed UTF-8 sequence becomes one "?" per bad byte.
std::string Utf8ToCp1251(std::string_view utf8);

// True when the text is well-formed UTF-8 (ASCII alone included).
bool IsValidUtf8(std::string_view text);
// Converts a line the user typed (terminal, input field) to Windows-1251.
// Common emoji smileys become their text smileys ("🙂" -> ":)", "😀" -> ":D",
// "😢" -> ":(", ...); any other character without a Windows-1251 byte, and
// every byte of ill-formed UTF-8, is dropped rather than turned into "?"
// (which would make the line a question). *dropped (when given) is set when
// something was dropped. Not for file names: those keep Utf8ToCp1251.
std::string UserLineToCp1251(std::string_view utf8, bool* dropped = nullptr);

// A Windows-1251 literal written in UTF-8 source text: converts once, keeps the
// result for the life of the process. Use for the system's own Russian texts:
//   const std::string& kMsg = Cp("Не понял.");
const std::string& Cp(const char* utf8_literal);

}  // namespace tn3
