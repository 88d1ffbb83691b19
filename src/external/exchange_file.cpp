#include "external/exchange_file.h"

#include <system_error>

#include "text/lines.h"

namespace tn3 {

namespace {

// True when something other than a plain file stands at the path (a folder,
// a pipe, a device); nothing at all, or a test's Env, counts as plain.
bool NotAPlainFile(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

std::optional<std::string> ReadExchangeLine(Env& env, const std::filesystem::path& path) {
    // A pipe without a writer would block the open, and a device may never end:
    // only a plain file (or nothing on the real disk, for a test's Env) is read.
    if (NotAPlainFile(path))
        return std::nullopt;
    std::string content;
    if (env.ReadRegularFile(path, 0, kExchangeReadLimit, /*whole=*/false, &content) !=
        ReadResult::kOk)
        return std::nullopt;
    return FirstLine(content);
}

bool WriteExchangeFile(Env& env, const std::filesystem::path& path, std::string_view answer) {
    // Opening a pipe without a reader for writing would stop the bot until
    // one comes; such a file is not written, as it is not read.
    if (NotAPlainFile(path))
        return false;
    return WriteFileTruncating(env, path, answer);
}

}  // namespace tn3
