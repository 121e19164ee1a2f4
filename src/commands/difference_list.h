// L: a box that lists the differences from the current rows on, a page at a time.
#pragma once

#include "windows/pair_context.h"

void DifferenceListCommand(const PairContext& pair);
