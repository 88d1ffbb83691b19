// The running program as the operating system sees it: where its executable
// lies and what its command line says. Both front-ends and the authoring tool
// find their settings and knowledge base beside the executable.
//
// process_posix.cpp and process_win.cpp implement this; CMake builds the one
// of the target system.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tn3 {

// The folder of the running executable; the current directory when the
// system does not say.
std::filesystem::path ExecutableDir();

// Whether this process may create files in the folder (POSIX: write and
// search permission; Windows: a file can be made there).
bool IsWritableFolder(const std::filesystem::path& dir);

// The command-line arguments after the program name, as UTF-8. On Windows
// they are taken from the wide command line (the narrow argv has lost every
// character outside the code page); elsewhere argv is UTF-8 already.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// An environment variable as UTF-8; nullopt when it is not set. On Windows it
// is read from the wide environment (the narrow one has lost every character
// outside the code page).
std::optional<std::string> Utf8EnvironmentVariable(const char* name);

// Makes standard output and error carry the bytes as written: on Windows they
// would otherwise turn every "\n" into CR LF, and a console would show the
// UTF-8 in its own code page. Nothing to do elsewhere.
void UseBinaryStandardOutput();

}  // namespace tn3
