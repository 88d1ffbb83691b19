// Turn output on the dialog alone: how one exchange enters the transcript and
// the short-term memories, and how lines are recoloured.
//
// ShowExchange is the part of a turn's output that needs no window and no
// file: the smile echo, the user line (unless the turn is a correction), the
// bookkeeping of taught pairs and of the answer history, the answer line in
// the colour of its position, and the selection of the last line. Writing the
// exchange file and clearing the input field are left to the caller.
#pragma once

#include <string>

#include "conversation/dialog.h"

namespace tn3 {

// userLine: the user's line as the pipeline normalised it; reply: the answer
// without the smile; corrected: the turn is a "**" correction whose corrected
// bot line the pipeline has already removed from the transcript.
// A correction that finds no line left to serve as its cue teaches nothing and
// leaves the history alone; the taught line is still shown.
void ShowExchange(Dialog& dialog, const std::string& userLine, std::string reply, bool corrected);

// Gives every line at even positions (parity 0) or odd positions (parity != 0)
// the colour, then selects the last line. Nothing happens on an empty transcript.
void RecolorLines(Transcript& transcript, Colour colour, int parity);

}  // namespace tn3
