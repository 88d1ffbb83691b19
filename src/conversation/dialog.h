// Dialog: the state of the current conversation that the turn output, the
// dialog commands and self-talk share: the transcript, the input field's text,
// the last answer and smile, the answer history and the taught pairs.
#pragma once

#include <string>

#include "conversation/transcript.h"
#include "text/matching.h"

namespace tn3 {

struct Dialog {
    Transcript m_transcript;
    std::string m_input;        // the input field's text as last exchanged
    std::string m_reply;        // the last answer (never holds the smile)
    std::string m_smile;        // smile found in the last user line
    StringList m_replyHistory;  // bot lines of this dialog, as shown
    StringList m_trainCues;     // pairs taught by "**" corrections since start
    StringList m_trainAnswers;
    int m_lastTrainCount = -1;  // line count at the last correction
    bool m_selfTalk = false;    // a self-talk step is running the pipeline
    Colour m_userColor = 0;
    Colour m_botColor = 0xFF0000;

    // The colour a line inserted now takes: user colour at an even count, bot at odd.
    Colour ColourForNextLine() const {
        return m_transcript.GetCount() % 2 == 0 ? m_userColor : m_botColor;
    }
};

}  // namespace tn3
