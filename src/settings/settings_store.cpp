// The settings file: our own reader and writer of INI text with the rules of
// the Windows profile functions, so files move between the two unchanged.
//
// Every call reads the file afresh and scans it once; nothing is cached.
#include "settings/settings_store.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "text/cp1251.h"
#include "text/number.h"

namespace tn3 {
namespace {

constexpr std::size_t kMaxValueLength = 4095;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// The text of a settings file is Windows-1251, as the Windows profile
// functions write it, or UTF-8 as a Linux editor saves it: with a byte order
// mark, or without one when the file is well-formed UTF-8 holding non-ASCII
// bytes (Windows-1251 Cyrillic is practically never well-formed UTF-8).
// Callers always get and give Windows-1251; a UTF-8 file stays UTF-8.
enum class Encoding { kCp1251, kUtf8 };

// Eight bytes at a step: the file is scanned at every call, and may be large.
bool HasNonAscii(std::string_view s) {
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0)
            return true;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return true;
    }
    return false;
}

Encoding DetectEncoding(std::string_view content) {
    if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        return Encoding::kUtf8;
    return HasNonAscii(content) && IsValidUtf8(content) ? Encoding::kUtf8 : Encoding::kCp1251;
}

// Text of the caller (Windows-1251) in the file's encoding.
std::string ToFile(std::string_view cp1251, Encoding enc) {
    return enc == Encoding::kUtf8 ? Cp1251ToUtf8(cp1251) : std::string(cp1251);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Names are compared by the Windows-1251 letter case, so Cyrillic names match
// without regard to case as well.
bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerCp1251(a[i]) != LowerCp1251(b[i]))
            return false;
    }
    return true;
}

// A name or value to be written ends at its first line break or NUL: the rest
// would otherwise become lines of its own (a forged section or key).
std::string_view OneLine(std::string_view s) {
    const std::size_t cut = s.find_first_of(std::string_view("\r\n\0", 3));
    return cut == std::string_view::npos ? s : s.substr(0, cut);
}

// One line of the file: its text is [begin, end), its line end [end, next).
// CR LF, LF and a lone CR each end a line.
struct LineSpan {
    std::size_t begin;
    std::size_t end;
    std::size_t next;
    bool terminated() const { return next > end; }
};

LineSpan LineAt(std::string_view s, std::size_t begin) {
    std::size_t i = begin;
    while (i < s.size() && s[i] != '\n' && s[i] != '\r')
        ++i;
    if (i == s.size())
        return {begin, i, i};
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
        return {begin, i, i + 2};
    return {begin, i, i + 1};
}

enum class LineKind { kOther, kSection, kKey };

struct Parsed {
    LineKind kind = LineKind::kOther;
    std::string_view name;   // section or key name, blanks removed
    std::string_view value;  // key lines: the value, blanks removed
    bool blank = true;       // nothing but blanks on the line
};

Parsed ParseLine(std::string_view line) {
    Parsed p;
    const std::string_view text = Trim(line);
    if (text.empty())
        return p;
    p.blank = false;
    if (text.front() == '[') {
        // The name runs to the last "]" of the line; without one, the line
        // may still be a key line.
        const std::size_t close = text.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            p.kind = LineKind::kSection;
            p.name = Trim(text.substr(1, close - 1));
            return p;
        }
    }
    const std::size_t eq = text.find('=');
    if (eq != std::string_view::npos) {
        p.kind = LineKind::kKey;
        p.name = Trim(text.substr(0, eq));
        p.value = Trim(text.substr(eq + 1));
    }
    return p;
}

// Where a key stands in the file, or where it would be written.
struct Location {
    bool section_found = false;
    bool key_found = false;
    LineSpan key_line{};        // when key_found
    std::string_view key_name;  // the key's name as the file spells it
    std::string_view value;     // the key's raw value (blanks removed)
    LineSpan last_line{};       // the section's last non-blank line (its header at least)
};

// A name as the file spells it against a wanted Windows-1251 name.
bool NameMatches(std::string_view inFile, std::string_view wanted, Encoding enc) {
    if (enc == Encoding::kUtf8)
        return SameName(Utf8ToCp1251(inFile), wanted);
    return SameName(inFile, wanted);
}

// section and key are Windows-1251; the content is in the given encoding.
Location Locate(std::string_view content, std::string_view section, std::string_view key,
                Encoding enc) {
    Location loc;
    std::size_t pos = 0;
    // A UTF-8 byte order mark left by an editor does not hide the first line.
    if (content.substr(0, kUtf8Bom.size()) == kUtf8Bom)
        pos = kUtf8Bom.size();
    bool in_section = false;
    while (pos < content.size()) {
        const LineSpan line = LineAt(content, pos);
        pos = line.next;
        const Parsed p = ParseLine(content.substr(line.begin, line.end - line.begin));
        if (p.kind == LineKind::kSection) {
            if (in_section)
                break;  // the first section of that name has ended
            if (NameMatches(p.name, section, enc)) {
                in_section = true;
                loc.section_found = true;
                loc.last_line = line;
            }
            continue;
        }
        if (!in_section)
            continue;
        if (p.kind == LineKind::kKey && NameMatches(p.name, key, enc)) {
            loc.key_found = true;
            loc.key_line = line;
            loc.key_name = p.name;
            loc.value = p.value;
            break;  // the first of equal keys wins
        }
        if (!p.blank)
            loc.last_line = line;
    }
    return loc;
}

// The value as read, in Windows-1251: one pair of matching quotes removed,
// cut at a NUL (the text is a C string for the platform), at most 4095
// characters.
std::string ReadValue(std::string_view raw, Encoding enc) {
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') &&
        raw.back() == raw.front()) {
        raw = raw.substr(1, raw.size() - 2);
    }
    raw = raw.substr(0, raw.find('\0'));
    if (enc == Encoding::kCp1251)
        return std::string(raw.substr(0, kMaxValueLength));
    // A character takes at most four bytes of UTF-8 and one of Windows-1251.
    std::string value = Utf8ToCp1251(raw.substr(0, 4 * kMaxValueLength));
    if (value.size() > kMaxValueLength)
        value.resize(kMaxValueLength);
    return value;
}

bool LastLineBlank(std::string_view content) {
    bool blank = true;
    for (std::size_t pos = 0; pos < content.size();) {
        const LineSpan line = LineAt(content, pos);
        blank = Trim(content.substr(line.begin, line.end - line.begin)).empty();
        pos = line.next;
    }
    return blank;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file, Env& env)
    : file_(std::move(file)), env_(&env) {}

std::string SettingsStore::GetProfileString(std::string_view section, std::string_view key,
                                            std::string_view def) const {
    std::string content;
    if (env_->ReadFile(file_, &content)) {
        const Encoding enc = DetectEncoding(content);
        const Location loc = Locate(content, Trim(section), Trim(key), enc);
        if (loc.key_found)
            return ReadValue(loc.value, enc);
    }
    return std::string(def.substr(0, kMaxValueLength));
}

int SettingsStore::GetProfileInt(std::string_view section, std::string_view key, int def) const {
    std::string content;
    if (!env_->ReadFile(file_, &content))
        return def;
    const Encoding enc = DetectEncoding(content);
    const Location loc = Locate(content, Trim(section), Trim(key), enc);
    if (!loc.key_found)
        return def;
    const std::string value = ReadValue(loc.value, enc);
    return value.empty() ? def : ParseLeadingInt(value, kLineBlanks);
}

bool SettingsStore::WriteProfileInt(std::string_view section, std::string_view key, int value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool SettingsStore::WriteProfileString(std::string_view section, std::string_view key,
                                       std::string_view value) {
    section = Trim(OneLine(section));
    key = Trim(OneLine(key));
    value = OneLine(value);

    std::string content;
    if (!env_->ReadFile(file_, &content)) {
        // A file that is there but cannot be read is not replaced: its
        // settings would be lost.
        if (env_->FileExists(file_))
            return false;
        content.clear();
    }
    const std::string_view old(content);
    const Encoding enc = DetectEncoding(old);
    const Location loc = Locate(old, section, key, enc);
    // What is written goes in the file's own encoding; every other byte stays.
    const std::string sectionOut = ToFile(section, enc);
    const std::string keyOut = ToFile(key, enc);
    const std::string valueOut = ToFile(value, enc);

    std::string updated;
    updated.reserve(old.size() + sectionOut.size() + keyOut.size() + valueOut.size() + 8);
    if (loc.key_found) {
        // Replace the key's line in place; the file's spelling of the name and
        // the line's own line end stay.
        updated.append(old.substr(0, loc.key_line.begin));
        updated.append(loc.key_name).append("=").append(valueOut);
        updated.append(old.substr(loc.key_line.end));
    } else if (loc.section_found) {
        // Add the key after the last non-blank line of its section, with that
        // line's own line end (CR LF when it is the file's unterminated last line).
        const LineSpan& after = loc.last_line;
        const std::string_view eol = after.terminated()
                                         ? old.substr(after.end, after.next - after.end)
                                         : std::string_view("\r\n");
        updated.append(old.substr(0, after.next));
        if (!after.terminated())
            updated.append(eol);
        updated.append(keyOut).append("=").append(valueOut).append(eol);
        updated.append(old.substr(after.next));
    } else {
        // Add the section at the end of the file, after a blank line.
        updated.append(old);
        if (!old.empty()) {
            const char lastc = old.back();
            if (lastc != '\n' && lastc != '\r')
                updated.append("\r\n");
            if (!LastLineBlank(old))
                updated.append("\r\n");
        }
        updated.append("[").append(sectionOut).append("]\r\n");
        updated.append(keyOut).append("=").append(valueOut).append("\r\n");
    }

    if (updated == old && env_->FileExists(file_))
        return true;  // nothing changes
    return WriteFileAtomically(*env_, file_, updated);
}

}  // namespace tn3
