// Where the first difference of two text rows is, for the marker.
#pragma once
#include <cstdint>

#include "windows/compare_rules.h"

// Where the mark of the first differing characters of two rows goes: the mark offset and both
// rows' cursor columns, the characters at columnA + markOffset - 1 and columnB + markOffset - 1.
struct FirstColumns {
  int markOffset = 1;
  int columnA = 0;
  int columnB = 0;
};
// The place of the mark for two rows that differ under `rules`.
FirstColumns FirstDifferingColumns(const CompareRules& rules, const uint8_t* a, int lengthA,
                                   const uint8_t* b, int lengthB);

// Sets MarkOffset and both windows' cursorColumn for the first differing characters of two rows
// that differ under `rules`.
void FirstDifference(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                     int lengthB);
