// Fuzz target: the exchange file another program writes.
#include "external/exchange_file.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("external.tmp", data, size);
    const auto line = tn3::ReadExchangeLine(env, path);
    if (!line || line->size() > tn3::kExchangeReadLimit)
        __builtin_trap();
    return 0;
}
