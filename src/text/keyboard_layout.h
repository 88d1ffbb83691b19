// The keyboard layout table and the re-typing of a line typed in the wrong
// layout (Latin <-> Cyrillic).
//
// Position k of LatinKeys() and position k of CyrillicKeys() are the same key
// of a US and a Russian keyboard; both strings hold 75 characters (Windows-1251)
// and no character twice. RetypeLayout looks every character up once, in the
// source string only, and replaces it once; characters not in the source
// string pass through unchanged.
#pragma once

#include <string>
#include <string_view>

namespace tn3 {

const std::string& LatinKeys();
const std::string& CyrillicKeys();

// engToRus: Latin -> Cyrillic (F7); otherwise Cyrillic -> Latin (F8).
std::string RetypeLayout(std::string_view text, bool engToRus);

}  // namespace tn3
