// The exchange file through which another program hands the bot a line.
//
// Reading takes the file's first line (empty for a file with no content), and
// reads no more than the first kExchangeReadLimit bytes, however large the
// file another program wrote: a longer first line is cut there. The
// file is shared without locking: a file that cannot be opened, or that another
// program holds at this moment, reads as absent. Something that is not a plain
// file (a directory, a pipe, a device) also reads as absent, so the bot never
// waits on it. Writing, done by the turn output, replaces the whole content
// with the answer; it leaves alone what is not a plain file, for the same reason.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "text/file_io.h"

namespace tn3 {

inline constexpr std::size_t kExchangeReadLimit = 64 * 1024;

// The first line of the exchange file, or nullopt when it cannot be read.
std::optional<std::string> ReadExchangeLine(Env& env, const std::filesystem::path& path);

// Makes the answer, without a line end, the whole content of the exchange
// file (created or truncated). False when it was not written.
bool WriteExchangeFile(Env& env, const std::filesystem::path& path, std::string_view answer);

}  // namespace tn3
