// What the two searches of the pair on the screen share, the next difference and the previous
// one: a walk of the pair from the windows' places under the search's rules that shows where it
// stands in the position fields, and the box of a closing message.
#pragma once

#include "windows/pair_context.h"
#include "windows/pair_walker.h"

// A walk of the pair from `start` under its rules and knobs, a waiting key stopping it and the
// position fields following it.
PairWalkRequest SearchWalk(const PairContext& pair, const PairStart& start);

// A search's closing message, in a box that waits for a key.
void ShowClosingMessage(const char* text);
