// Reading a line written in Latin transliteration as Cyrillic ("privet, kak
// dela?" -> "привет, как дела?").
//
// Letter groups are taken longest first: "shch" and "sch" (щ), "sh" (ш), "ch"
// (ч), "zh" (ж), "kh" (х), "ts" (ц), "yu"/"ju" (ю), "ya"/"ja" (я), "yo"/"jo"
// (ё), "e'" (э), "''" (ъ); then single letters, with "y" as й after a vowel
// and ы elsewhere, "'" as ь, "x" as кс, "w" as в, "q" as к, "h" as х, "c" as
// ц, and "e" as э at the start of a word before "t" ("eto" -> "это"). At the
// end of a word "esh"/"ish" give "ешь"/"ишь" and "tsya" gives "тся", as chat
// spelling drops the soft sign of verbs ("delaesh", "nravitsya"). A
// capital gives a capital. Every other byte (blanks, marks, digits,
// Cyrillic) passes through unchanged. Text is Windows-1251.
#pragma once

#include <string>
#include <string_view>

namespace tn3 {

std::string TranslitToCyrillic(std::string_view text);

}  // namespace tn3
