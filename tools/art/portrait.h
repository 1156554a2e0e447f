// Dialogue portraits: a bust framed for the speaker window, where the two text
// lines run across the lower part of the picture.
#pragma once

#include "tools/art/figure.h"

namespace art {

// Paints the bust into a portrait cell: the face in the upper third, clear of the
// text lines, the shoulders below veiled dark so white text reads over them, and
// nothing cut at the cell's edges (hats push the figure down, wings and tails
// fade out before the sides).
void PaintDialoguePortrait(Canvas& c, const Look& look, const Pose& pose, bool mirror);

}  // namespace art
