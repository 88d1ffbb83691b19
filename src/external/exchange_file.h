// The exchange file through which another program hands the bot a line.
//
// Reading takes the file's first line (empty for a file with no content). The
// file is shared without locking: a file that cannot be opened, or that another
// program holds at this moment, reads as absent. Something that is not a plain
// file (a directory, a pipe, a device) also reads as absent, so the bot never
// waits on it. Writing is done by the turn output (WriteFileTruncating).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "text/file_io.h"

namespace tn3 {

// The first line of the exchange file, or nullopt when it cannot be read.
std::optional<std::string> ReadExchangeLine(Env& env, const std::filesystem::path& path);

}  // namespace tn3
