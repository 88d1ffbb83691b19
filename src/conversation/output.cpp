#include "conversation/output.h"

namespace tn3 {

namespace {

// Books the pair (cue, reply) taught by a correction. The corrected bot line
// is gone from the transcript, so its last line is the cue.
void BookTaughtPair(Dialog& d, const std::string& reply) {
    Transcript& t = d.m_transcript;
    const int count = t.GetCount();
    if (count == 0)
        return;  // no cue: nothing can be taught
    const std::string cue = t.GetText(count - 1);
    if (FindPair(cue, reply, d.m_trainCues, d.m_trainAnswers) == -1) {
        if (count == d.m_lastTrainCount) {
            // Correcting the correction just made: the new pair replaces it.
            if (!d.m_trainCues.empty() && !d.m_trainAnswers.empty()) {
                d.m_trainCues.pop_back();
                d.m_trainAnswers.pop_back();
            }
        } else if (!d.m_replyHistory.empty()) {
            // The corrected answer may be given again.
            d.m_replyHistory.pop_back();
        }
        d.m_trainCues.push_back(cue);
        d.m_trainAnswers.push_back(reply);
    }
    d.m_lastTrainCount = count;
}

}  // namespace

void ShowExchange(Dialog& d, const std::string& userLine, std::string reply, bool corrected) {
    if (!d.m_smile.empty() && !d.m_selfTalk)
        reply += d.m_smile;
    if (!corrected) {
        d.m_transcript.AddLine(userLine, d.ColourForNextLine());
        d.m_replyHistory.push_back(reply);
    } else {
        BookTaughtPair(d, reply);
    }
    d.m_transcript.AddLine(reply, d.ColourForNextLine());
    d.m_transcript.SetCurSel(d.m_transcript.GetCount() - 1);
}

void RecolorLines(Transcript& t, Colour colour, int parity) {
    if (t.GetCount() == 0)
        return;
    for (int i = parity != 0 ? 1 : 0; i < t.GetCount(); i += 2) {
        std::string text = t.GetText(i);
        t.DeleteLine(i);
        t.InsertLine(i, std::move(text), colour);
    }
    t.SetCurSel(t.GetCount() - 1);
}

}  // namespace tn3
