// Every key of the settings file with its default, in one place, so that no
// caller repeats a default. Read through Get(); a few keys have a second
// default used by one command (noted beside them).
#pragma once

#include <string>
#include <vector>

#include "settings/settings_store.h"

namespace tn3 {

struct IntKey {
    const char* section;
    const char* key;
    int def;
};

// String defaults are written in UTF-8 here and handed out in Windows-1251.
struct StringKey {
    const char* section;
    const char* key;
    const char* def;
};

namespace keys {
// [Search]
inline constexpr StringKey kSmiles{"Search", "Smiles", ":) :-) ;) ;-) :( :-("};
inline constexpr IntKey kUseSmiles{"Search", "UseSmiles", 1};
inline constexpr IntKey kEntires{"Search", "Entires", 1};
inline constexpr IntKey kSentences{"Search", "Sentences", 0};
inline constexpr IntKey kMainWords{"Search", "MainWords", 1};
inline constexpr IntKey kKeyWords{"Search", "KeyWords", 1};
inline constexpr IntKey kStems{"Search", "Stems", 0};
inline constexpr IntKey kSpecWords{"Search", "SpecWords", 1};
inline constexpr IntKey kEscapes{"Search", "Escapes", 1};
inline constexpr IntKey kInitials{"Search", "Initials", 1};
inline constexpr StringKey kNotClear{"Search", "NotClear", "Не понял."};
// The retries before the escapes: wrong keyboard layout and transliteration,
// word forms, typos.
inline constexpr IntKey kFixLayout{"Search", "FixLayout", 1};
inline constexpr IntKey kMorphology{"Search", "Morphology", 1};
inline constexpr IntKey kSpelling{"Search", "Spelling", 1};
// ё and е as one letter when lines are compared with the knowledge base.
inline constexpr IntKey kFoldYo{"Search", "FoldYo", 1};
// [Training]
inline constexpr IntKey kTrainingOn{"Training", "On", 1};
inline constexpr IntKey kUseNow{"Training", "UseNow", 1};
inline constexpr IntKey kTrainingOnForUndo{"Training", "On", 0};  // the undo command's default
inline constexpr IntKey kUseNowForUndo{"Training", "UseNow", 0};  // the undo command's default
// [Dialog]
inline constexpr IntKey kAutoEnd{"Dialog", "AutoEnd", 1};
inline constexpr IntKey kPunctuation{"Dialog", "Punctuation", 1};
inline constexpr IntKey kAddToMem{"Dialog", "AddToMem", 1};
inline constexpr IntKey kSaveToFile{"Dialog", "SaveToFile", 0};
inline constexpr IntKey kSelfTalk{"Dialog", "SelfTalk", 0};
// [Basic]; the two file defaults are file names to put after the executable's directory.
inline constexpr StringKey kMindFile{"Basic", "MindFile", "mind.dat"};
inline constexpr StringKey kChatLogFile{"Basic", "ChatLogFile", "dialogs.txt"};
inline constexpr IntKey kDupCheck{"Basic", "DupCheck", 1};
inline constexpr StringKey kMail{"Basic", "Mail", ""};  // the mail command's address
// [Memory]
inline constexpr IntKey kTimerSpan{"Memory", "TimerSpan", 5000};
inline constexpr IntKey kThoughtsFreq{"Memory", "ThoughtsFreq", 6};
inline constexpr IntKey kWordsMin{"Memory", "WordsMin", 2};
inline constexpr IntKey kThoughtsOn{"Memory", "ThoughtsOn", 1};
// [External]
inline constexpr IntKey kRead{"External", "Read", 0};
inline constexpr IntKey kMethod{"External", "Method", 0};
inline constexpr IntKey kTimeOut{"External", "TimeOut", 5};
inline constexpr IntKey kNoEnter{"External", "NoEnter", 1};
inline constexpr IntKey kWrite{"External", "Write", 0};
inline constexpr StringKey kExtFile{"External", "ExtFile", "external.tmp"};
// [Colors]
inline constexpr IntKey kUserColor{"Colors", "User", 0};
inline constexpr IntKey kBotColor{"Colors", "Bot", 16711680};
// [WindowMetrics]
inline constexpr IntKey kLeft{"WindowMetrics", "Left", 0};
inline constexpr IntKey kTop{"WindowMetrics", "Top", 0};
inline constexpr IntKey kRight{"WindowMetrics", "Right", 0};
inline constexpr IntKey kBottom{"WindowMetrics", "Bottom", 0};
inline constexpr IntKey kShowCmd{"WindowMetrics", "ShowCmd", 0};
}  // namespace keys

// The file name of the settings file beside the executable.
inline constexpr const char* kSettingsFileName = "tn3.ini";

int Get(const SettingsStore& s, const IntKey& k);
// A switch is on only when its value is exactly 1.
bool IsOn(const SettingsStore& s, const IntKey& k);
// The value in Windows-1251, with the key's own default.
std::string Get(const SettingsStore& s, const StringKey& k);
// The same with a default given by the caller (MindFile, ChatLogFile: the
// executable's directory followed by the key's file name).
std::string Get(const SettingsStore& s, const StringKey& k, const std::string& def_cp1251);
void Put(SettingsStore& s, const IntKey& k, int value);
void Put(SettingsStore& s, const StringKey& k, const std::string& value_cp1251);

// [External] ExtFile read afresh; an empty value means "external.tmp". A
// relative path resolves against the current directory.
std::filesystem::path ExchangeFilePath(const SettingsStore& s);

// The fallback line: [Search] NotClear, or "Не понял." when empty.
std::string NotClearLine(const SettingsStore& s);

// Splits the [Search] Smiles value: every space ends an item (even an empty
// one); the text after the last space is the last item.
std::vector<std::string> SplitSmiles(const std::string& value);

// Periods of the two timers by their rules: timer 1 at least 5000 ms; timer 2
// TimeOut * 1000 ms at start (a product below 1 gives 5 ms, so a hand-edited
// TimeOut of 0 never makes a timer that fires without pause).
int IdleTimerPeriodMs(const SettingsStore& s);
int ExchangeTimerPeriodMs(const SettingsStore& s);

}  // namespace tn3
