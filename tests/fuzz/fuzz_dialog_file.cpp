// Fuzz target: a dialog file read into the transcript, and written back.
#include "conversation/dialog_files.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static tn3::fuzz::MemEnv env;
    const auto path = env.Put("dialog.txt", data, size);
    tn3::StringList lines;
    if (!tn3::ReadDialogFile(env, path, &lines))
        return 0;
    tn3::Dialog dialog;
    tn3::FillDialog(dialog, lines);
    tn3::SerializeDialogFile(dialog.m_transcript);
    tn3::ChatLogRecord(dialog.m_transcript);
    return 0;
}
