// The next-mismatch search of the two-pane view.
#pragma once
#include <cstdint>

// Largest read the search makes at once from each file while it runs over equal stretches
// (at most SearchChunkLimit; smaller values only make it read more often).
constexpr int64_t SearchChunkLimit = 256 * 1024;
extern int64_t SearchChunkBytes;

// Moves both windows forward until their rows (bytes) differ, a file ends or a key waits.
void NextMismatch();
