// The dialog commands that work on the transcript and the knowledge base
// without any window: learning from a finished dialog and undoing the last
// exchange.
//
// Learning rule: the dialog's first line becomes an opening line; each bot
// line (odd position) becomes a cue whose answer is the user line after it.
// Lines are taken exactly as shown. Nothing already present is added again.
#pragma once

#include "conversation/dialog.h"
#include "conversation/transcript.h"
#include "mind/mind.h"

namespace tn3 {

// Adds line 0 to the opening lines when new, and every (line i-1, line i) for
// even i >= 2 to the plain pairs when new. The transcript is not changed.
void AddDialogToMind(Mind& mind, const Transcript& transcript);

// Appends all pairs taught by corrections to the plain pairs, in order and
// without looking for duplicates. The training arrays stay as they are.
void AppendTaughtPairs(Mind& mind, const Dialog& dialog);

// Removes the last two lines (the user's last line and the answer to it):
// the first history entry equal to the answer, and, when dropTaughtPair, the
// taught pair (user line, answer); then selects the last remaining line.
// Does nothing with fewer than 2 lines; returns whether lines were removed.
bool UndoLastExchange(Dialog& dialog, bool dropTaughtPair);

}  // namespace tn3
