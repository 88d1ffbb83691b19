// Fuzz target: a line the user typed, from UTF-8 to Windows-1251.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/cp1251.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool dropped = false;
    const std::string line = tn3::UserLineToCp1251(
        std::string_view(reinterpret_cast<const char*>(data), size), &dropped);
    if (line.size() > size * 2)  // a smiley is at most 3 bytes for an emoji of 3 or 4
        __builtin_trap();
    return 0;
}
