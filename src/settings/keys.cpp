// Reading and writing the keys of the settings file with their defaults, and
// the few values that are derived from them by fixed rules.
#include "settings/keys.h"

#include <algorithm>
#include <climits>

#include "text/cp1251.h"

namespace tn3 {

int Get(const SettingsStore& s, const IntKey& k) {
    return s.GetProfileInt(k.section, k.key, k.def);
}

// Any value other than exactly 1, such as 2 or -1, counts as off.
bool IsOn(const SettingsStore& s, const IntKey& k) {
    return Get(s, k) == 1;
}

std::string Get(const SettingsStore& s, const StringKey& k) {
    return s.GetProfileString(k.section, k.key, Cp(k.def));
}

std::string Get(const SettingsStore& s, const StringKey& k, const std::string& def_cp1251) {
    return s.GetProfileString(k.section, k.key, def_cp1251);
}

void Put(SettingsStore& s, const IntKey& k, int value) {
    s.WriteProfileInt(k.section, k.key, value);
}

void Put(SettingsStore& s, const StringKey& k, const std::string& value_cp1251) {
    s.WriteProfileString(k.section, k.key, value_cp1251);
}

// An empty stored value falls back to the default as well, not only a missing key; the
// Windows-1251 text then becomes a path through PathFromCp1251.
std::filesystem::path ExchangeFilePath(const SettingsStore& s) {
    std::string value = Get(s, keys::kExtFile);
    if (value.empty())
        value = Cp(keys::kExtFile.def);
    return PathFromCp1251(value);
}

std::string NotClearLine(const SettingsStore& s) {
    std::string line = Get(s, keys::kNotClear);
    if (line.empty())
        line = Cp(keys::kNotClear.def);
    return line;
}

// Every space ends an item, so "a  b" gives "a", "", "b", and an empty value gives one empty item.
std::vector<std::string> SplitSmiles(const std::string& value) {
    std::vector<std::string> items;
    std::string current;
    for (char c : value) {
        if (c == ' ') {
            items.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(c);
        }
    }
    items.push_back(std::move(current));
    return items;
}

// A stored value below 5000, such as 100, is raised to 5000.
int IdleTimerPeriodMs(const SettingsStore& s) {
    return std::max(Get(s, keys::kTimerSpan), 5000);
}

// Multiplying as long long keeps a large TimeOut from overflowing int: TimeOut 3000000 gives
// 3000000000 ms, which is clamped to INT_MAX, while 0 or a negative value gives 5.
int ExchangeTimerPeriodMs(const SettingsStore& s) {
    const long long ms = static_cast<long long>(Get(s, keys::kTimeOut)) * 1000;
    if (ms < 1)
        return 5;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace tn3
