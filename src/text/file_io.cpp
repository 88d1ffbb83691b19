/*
 * Converts between Windows-1251 path text and filesystem paths, going through UTF-8 both ways.
 */
#include "text/file_io.h"

#include "text/cp1251.h"

namespace tn3 {

std::filesystem::path PathFromCp1251(std::string_view cp1251) {
    return PathFromUtf8(Cp1251ToUtf8(cp1251));
}

std::string PathToCp1251(const std::filesystem::path& path) {
    return Utf8ToCp1251(PathToUtf8(path));
}

}  // namespace tn3
