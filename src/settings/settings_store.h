// SettingsStore: the INI settings file ("tn3.ini") and its four profile
// operations, read and written by section and key.
//
// Contract (compatible with files written by the Windows profile functions):
// - Section and key names match without regard to case; the first of two equal
//   section names or key names wins, for reading and for writing.
// - A value loses the blanks around it; one matching pair of double or single
//   quotes around it is removed on reading; at most 4095 characters are returned.
// - A line that is neither "[section]" nor holds "=" is ignored but kept on writing;
//   a section name runs to the last "]" of its line; CR LF, LF and a lone CR end lines.
// - GetProfileInt: default when file, section or key is absent or the value is
//   empty; else optional blanks, optional "-" or "+", decimal digits up to the
//   first other character; no digits gives 0.
// - The file is Windows-1251, or UTF-8 when it starts with a UTF-8 byte order
//   mark or is well-formed UTF-8 holding non-ASCII bytes. Callers always see
//   Windows-1251; a write keeps the file in the encoding it was read in.
// - A write replaces the key's line in place, or adds the key at the end of its
//   section, or adds the section at the end of the file; every other line
//   survives; the file is created by the first write and replaced atomically.
// The file is read afresh at every call, so edits by hand take effect at once.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "text/file_io.h"

namespace tn3 {

class SettingsStore {
  public:
    // The path is fixed for the life of the store.
    explicit SettingsStore(std::filesystem::path file, Env& env = Env::Default());

    const std::filesystem::path& file() const { return file_; }

    int GetProfileInt(std::string_view section, std::string_view key, int def) const;
    // Strings are Windows-1251 bytes, as in the file.
    std::string GetProfileString(std::string_view section, std::string_view key,
                                 std::string_view def) const;
    // Both return false when the file could not be written; callers of the
    // system ignore it, as a failed write is not reported.
    bool WriteProfileInt(std::string_view section, std::string_view key, int value);
    bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value);

  private:
    std::filesystem::path file_;
    Env* env_;
};

}  // namespace tn3
