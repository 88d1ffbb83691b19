// Fuzz target: the settings file, read and then written through the
// profile rules (a key replaced, a key added, a section added).
#include "fuzz_file.h"
#include "settings/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("tn3.ini", data, size);
    tn3::SettingsStore store(path, env);
    store.GetProfileString("Basic", "MindFile", "mind.dat");
    store.GetProfileInt("Memory", "TimerSpan", 5000);
    store.WriteProfileString("Basic", "MindFile", "x.dat");
    store.WriteProfileInt("Memory", "WordsMin", 3);
    store.WriteProfileInt("New section", "Key", 1);
    if (store.GetProfileInt("Memory", "WordsMin", 0) != 3)
        __builtin_trap();
    return 0;
}
