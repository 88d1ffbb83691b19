// Text conversions for tests, named by their direction: the core keeps
// Windows-1251, tests write their texts in UTF-8.
#pragma once

#include <string>
#include <string_view>

#include "text/cp1251.h"

namespace tn3::testing {

inline std::string Utf8ToCp(std::string_view utf8) {
    return Utf8ToCp1251(utf8);
}
inline std::string CpToUtf8(std::string_view cp1251) {
    return Cp1251ToUtf8(cp1251);
}

}  // namespace tn3::testing
