// The next-mismatch search of the two-pane view.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"

// Moves both windows forward until their rows (bytes) differ, a file ends or a key waits. The
// knobs of its scans are the program's own unless a test or benchmark turns them.
void NextMismatch(const ScanKnobs& knobs = ScanKnobs{});

// The message when a comparison ended with every pair alike: both files ended ("Files are
// identical..." from the start of both, else "... files are alike...") or one of them.
const char* ClosingMessage(bool end1, bool end2, bool fromStart);
