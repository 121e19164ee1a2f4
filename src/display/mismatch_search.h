// The next-mismatch search of the two-pane view.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"
#include "windows/pair_context.h"

// Moves both windows of the pair forward until their rows (bytes) differ under its rules, a file
// ends or a key waits.
void NextMismatch(const PairContext& pair);
// The same for the comparison's windows under the rules the settings give now.
void NextMismatch(const ScanKnobs& knobs = ScanKnobs{});

// The message when a comparison ended with every pair alike: both files ended ("Files are
// identical..." from the start of both, else "... files are alike...") or one of them.
const char* ClosingMessage(bool end1, bool end2, bool fromStart);
