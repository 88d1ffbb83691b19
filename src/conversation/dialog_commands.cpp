/*
 * Turns a finished transcript and the dialog's taught pairs into knowledge-base entries, and takes
 * back the last exchange. AddDialogToMind and AppendTaughtPairs only read the dialog and write to
 * the Mind; the first skips entries already present and the second does not. UndoLastExchange
 * changes only the Dialog, keeping its answer history and taught pairs in step with the lines it
 * drops.
 */
#include "conversation/dialog_commands.h"

#include <algorithm>
#include <string>

#include "text/matching.h"

namespace tn3 {

void AddDialogToMind(Mind& mind, const Transcript& transcript) {
    const int count = transcript.GetCount();
    if (count >= 1 && !mind.ListContains(ListKind::Initials, transcript.GetText(0))) {
        mind.AppendToList(ListKind::Initials, transcript.GetText(0));
    }
    // Example: with 5 lines, i takes 2 and 4, adding (1, 2) and (3, 4); with 4 lines the last bot
    // line has no user line after it and is not paired.
    for (int i = 2; i < count; i += 2) {
        const std::string& cue = transcript.GetText(i - 1);
        const std::string& answer = transcript.GetText(i);
        if (mind.FindPair(PairKind::Plain, cue, answer) == -1) {
            mind.AppendPair(PairKind::Plain, cue, answer);
        }
    }
}

void AppendTaughtPairs(Mind& mind, const Dialog& dialog) {
    // The two arrays are kept parallel; a stray extra element has no partner.
    const std::size_t n = std::min(dialog.m_trainCues.size(), dialog.m_trainAnswers.size());
    for (std::size_t i = 0; i < n; ++i) {
        mind.AppendPair(PairKind::Plain, dialog.m_trainCues[i], dialog.m_trainAnswers[i]);
    }
}

bool UndoLastExchange(Dialog& dialog, bool dropTaughtPair) {
    Transcript& t = dialog.m_transcript;
    const int count = t.GetCount();
    if (count < 2)
        return false;

    const std::string botLine = t.GetText(count - 1);
    const int k = FindExact(botLine, dialog.m_replyHistory);
    if (k != -1)
        dialog.m_replyHistory.erase(dialog.m_replyHistory.begin() + k);

    if (dropTaughtPair) {
        const std::string& userLine = t.GetText(count - 2);
        const int d = FindPair(userLine, botLine, dialog.m_trainCues, dialog.m_trainAnswers);
        if (d != -1) {
            dialog.m_trainCues.erase(dialog.m_trainCues.begin() + d);
            dialog.m_trainAnswers.erase(dialog.m_trainAnswers.begin() + d);
        }
    }

    // The later line goes first, so count - 2 still names the user line.
    t.DeleteLine(count - 1);
    t.DeleteLine(count - 2);
    t.SetCurSel(t.GetCount() - 1);
    return true;
}

}  // namespace tn3
