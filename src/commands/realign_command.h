// "R": after an insertion or a deletion, moves both files on to where they agree again.
#pragma once
#include "windows/pair_context.h"

// Looks ahead of both current rows (bytes) for the nearest place where the files agree again and
// makes it the current row (byte) of both, so that the next-mismatch search goes on in step from
// there. Beeps when they agree already, in the zoomed view and with one file; says so when the
// look-ahead holds no such place. A waiting key stops the search and nothing moves.
void RealignCommand(const PairContext& pair);
