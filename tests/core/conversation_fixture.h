// Helpers shared by the dialog tests: a transcript made of plain lines and
// its texts read back, beside the shared scratch directory, faulty Env and
// whole-file byte reads and writes.
#pragma once

#include "conversation/transcript.h"
#include "fault_env.h"
#include "file_bytes.h"
#include "scratch_dir.h"
#include "text/matching.h"

namespace tn3::dialogtest {

using testing::FaultEnv;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// A transcript of the lines, each added with colour 0.
inline Transcript MakeTranscript(const StringList& lines) {
    Transcript t;
    for (const auto& l : lines)
        t.AddLine(l, 0);
    return t;
}

inline StringList Texts(const Transcript& t) {
    StringList out;
    for (const auto& l : t.lines())
        out.push_back(l.text);
    return out;
}

}  // namespace tn3::dialogtest
