// Where the first difference of two text rows is, for the marker.
#pragma once
#include <cstdint>

#include "windows/compare_rules.h"

// Sets MarkOffset and both windows' cursorColumn for the first differing characters of two rows
// that differ under `rules`.
void FirstDifference(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                     int lengthB);
