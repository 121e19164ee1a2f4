// "#": the count and map of the differences of the pair as it stands aligned.
#pragma once
#include <cstdint>

#include "windows/pair_context.h"
#include "windows/pair_walker.h"

// Counts the differences of the pair from its current rows back to the top of the file further
// back, shows the totals and the map, and on Enter lands both windows on a difference.
void CountCommand(const PairContext& pair);

// Makes a differing pair the current rows of both windows (the bytes under the cursors in the hex
// view), as a walk from the files' starts would bring them there, and marks it as "*" marks what
// it finds: the count's Enter and the list's.
void LandOnDifference(const PairContext& pair, const PairPlace& found);

// The position fields of both frames while a walk of the pair runs (a PairWatch progress).
void ShowWalkPosition(void* context, int64_t offset1, int64_t line1, int64_t offset2,
                      int64_t line2);
