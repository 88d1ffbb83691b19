// Fuzz target: the mind file reader, and the writer on what it read (what is
// written must read back as the same knowledge base).
#include <cstdlib>

#include "fuzz_file.h"
#include "mind/mind_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("mind.dat", data, size);
    tn3::Mind mind;
    if (!tn3::LoadMind(mind, path, /*dupCheck=*/size % 2 == 0, env))
        std::abort();
    const std::string written = tn3::SerializeMind(mind);
    tn3::Mind again;
    tn3::LoadMindFromContent(again, written, /*dupCheck=*/false);
    if (tn3::SerializeMind(again) != written)
        std::abort();
    return 0;
}
