// Fuzz target: the import of foreign dialog files.
#include "fuzz_file.h"
#include "mind/import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("dialogs.txt", data, size);
    tn3::Mind mind;
    tn3::ImportDialogs(mind, path, env);
    return 0;
}
