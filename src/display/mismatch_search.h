// The next-mismatch search of the two-pane view.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"

extern bool CompareStarted;      // the pair on row 0 has been compared since the last load
extern bool HexDifferenceFound;  // the last hex search stopped on a differing byte

// Moves both windows forward until their rows (bytes) differ, a file ends or a key waits. The
// knobs of its scans are the program's own unless a test or benchmark turns them.
void NextMismatch(const std::string& name1, const std::string& name2,
                  const ScanKnobs& knobs = ScanKnobs{});
