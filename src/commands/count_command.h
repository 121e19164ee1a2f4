// "#": the count and map of the differences of the pair as it stands aligned.
#pragma once
#include "windows/pair_context.h"

// Counts the differences of the pair from its current rows back to the top of the file further
// back, shows the totals and the map, and on Enter lands both windows on a difference.
void CountCommand(const PairContext& pair);
