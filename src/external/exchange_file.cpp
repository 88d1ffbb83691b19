#include "external/exchange_file.h"

#include "text/lines.h"

namespace tn3 {

std::optional<std::string> ReadExchangeLine(Env& env, const std::filesystem::path& path) {
    // A pipe without a writer would block the open, and a device may never end:
    // only a plain file is read (nothing there reads as absent).
    if (env.IsOtherThanRegularFile(path))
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
    if (env.IsOtherThanRegularFile(path))
        return false;
    return WriteFileTruncating(env, path, answer);
}

}  // namespace tn3
