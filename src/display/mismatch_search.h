// The next-mismatch search of the two-pane view.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"

// Moves both windows forward until their rows (bytes) differ, a file ends or a key waits. The
// knobs of its scans are the program's own unless a test or benchmark turns them.
void NextMismatch(const ScanKnobs& knobs = ScanKnobs{});
