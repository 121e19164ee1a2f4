// What counts as equal when two files are compared, and how they are cut into pairs: the one
// record of these rules. It is filled once from the settings and handed to every walk of the
// pair (the next-mismatch search, the count, the report, the realignment).
#pragma once
#include <cstdint>

#include "base/char_set.h"

struct CompareRules {
  bool text = false;              // rows split by the row splitter; otherwise bytes
  bool ignoreChars = false;       // text: tabs and blanks left out of every row; hex: the bytes
                                  // of ignoreSet passed over in each file on its own
  bool blankRowsIgnored = false;  // text: rows of nothing but tabs and blanks passed over
  CharSet ignoreSet;              // the codes the comparison may skip (hex with ignoreChars)
  // Text: two rows with other line ends differ (LF, CR LF, a lone CR, none, or the line going on
  // in the next row), so that every byte in which the files differ lies in a differing pair. The
  // report turns it on when nothing is ignored; the screen compares what it shows.
  bool lineEnds = false;
};

// The rules as the settings stand now: the view, the ignore switch and its set.
CompareRules RulesFromSettings();

// Whether the comparison passes over byte c (hex).
inline bool PassedOver(const CompareRules& rules, uint8_t c) {
  return rules.ignoreChars && rules.ignoreSet[c];
}

// Whether two text rows are equal (their characters alone; tabs and blanks left out when
// ignoreChars).
bool RowsAlike(const CompareRules& rules, const uint8_t* a, int64_t lengthA, const uint8_t* b,
               int64_t lengthB);

// A row of nothing but tabs and blanks.
bool IsBlankRow(const uint8_t* data, int64_t length);

// Whether a row is left out of the comparison.
inline bool RowPassedOver(const CompareRules& rules, const uint8_t* data, int64_t length) {
  return rules.blankRowsIgnored && IsBlankRow(data, length);
}
