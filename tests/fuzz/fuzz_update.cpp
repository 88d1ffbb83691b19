// Fuzz target: an update file merged into a knowledge base that already
// holds records, with the duplicate check, as the update command does.
#include "fuzz_file.h"
#include "mind/mind_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("update.bup", data, size);
    tn3::Mind mind;
    tn3::LoadMindFromContent(mind, "Hello.\r\nHi!\r\n (cat)\r\nMeow.\r\n <ESCAPE>\r\nWell.\r\n",
                             /*dupCheck=*/true);
    tn3::LoadMind(mind, path, /*dupCheck=*/true, env);
    tn3::LoadMind(mind, path, /*dupCheck=*/true, env);  // twice: nothing new the second time
    return 0;
}
