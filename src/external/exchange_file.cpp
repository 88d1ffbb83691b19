#include "external/exchange_file.h"

#include <system_error>

#include "text/lines.h"

namespace tn3 {

std::optional<std::string> ReadExchangeLine(Env& env, const std::filesystem::path& path) {
    // A pipe without a writer would block the open, and a device may never end:
    // only a plain file (or nothing on the real disk, for a test's Env) is read.
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::nullopt;
    }
    std::string content;
    if (!env.ReadFile(path, &content))
        return std::nullopt;
    return FirstLine(content);
}

}  // namespace tn3
