// The previous-difference search of the two-pane view: the next-mismatch search going back.
#pragma once

#include "windows/pair_context.h"

// Moves both windows of the pair back to the nearest pair before the current one that differs
// under its rules, and marks it as the next-mismatch search marks what it finds. With none back
// to the first row of either file it says so and nothing moves; a waiting key stops it where it
// has come to, nothing marked.
void PreviousMismatch(const PairContext& pair);
