#include "display/row_compare.h"

#include <algorithm>

#include "windows/file_window.h"

namespace {

// Whether the character at `column` of a row of `length` is passed over where the mark is
// placed: matched by a pattern, or in the ignore set while ignoring is on (as without patterns,
// a row's last character is never passed over for that).
bool LeftOut(const CompareRules& rules, const uint8_t* row, const uint8_t* covered, int column,
             int length) {
  return covered[column] != 0 ||
         (rules.ignoreChars && column + 1 < length && rules.ignoreSet[row[column]]);
}

// The first differing characters of rows compared without their patterns' matches or their
// case: the columns of the first characters that differ once what is left out is passed over in
// each row (past the end of a row that runs out first).
FirstColumns ColumnsUnderRules(const CompareRules& rules, const uint8_t* a, int lengthA,
                               const uint8_t* b, int lengthB) {
  uint8_t coveredA[256] = {};
  uint8_t coveredB[256] = {};
  lengthA = std::min(lengthA, 256);
  lengthB = std::min(lengthB, 256);
  if (rules.patterns) {
    CoveredBytes(*rules.patterns, a, lengthA, coveredA);
    CoveredBytes(*rules.patterns, b, lengthB, coveredB);
  }
  FirstColumns c{1, 0, 0};
  for (;;) {
    while (c.columnA < lengthA && LeftOut(rules, a, coveredA, c.columnA, lengthA)) ++c.columnA;
    while (c.columnB < lengthB && LeftOut(rules, b, coveredB, c.columnB, lengthB)) ++c.columnB;
    if (c.columnA >= lengthA || c.columnB >= lengthB) break;
    if (!BytesAlike(rules, a[c.columnA], b[c.columnB])) break;
    ++c.columnA;
    ++c.columnB;
  }
  return c;
}

}  // namespace

FirstColumns FirstDifferingColumns(const CompareRules& rules, const uint8_t* a, int lengthA,
                                   const uint8_t* b, int lengthB) {
  if (rules.patterns || rules.ignoreCase) return ColumnsUnderRules(rules, a, lengthA, b, lengthB);
  FirstColumns c{1, 0, 0};
  if (rules.ignoreChars) {
    // Ignored characters are passed over in each row on its own; a row's last character is
    // never passed over.
    for (;;) {
      while (c.columnA + 1 < lengthA && rules.ignoreSet[a[c.columnA]]) ++c.columnA;
      while (c.columnB + 1 < lengthB && rules.ignoreSet[b[c.columnB]]) ++c.columnB;
      if (lengthA == 0 || lengthB == 0 || c.columnA >= lengthA || c.columnB >= lengthB) break;
      if (a[c.columnA] != b[c.columnB]) break;
      ++c.columnA;
      ++c.columnB;
    }
  } else {
    while (c.markOffset <= lengthA && c.markOffset <= lengthB &&
           a[c.markOffset - 1] == b[c.markOffset - 1])
      ++c.markOffset;
  }
  return c;
}

void FirstDifference(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                     int lengthB) {
  const FirstColumns c = FirstDifferingColumns(rules, a, lengthA, b, lengthB);
  Comparison.MarkOffset = c.markOffset;
  Comparison.WindowOne.cursorColumn = static_cast<uint8_t>(c.columnA);
  Comparison.WindowTwo.cursorColumn = static_cast<uint8_t>(c.columnB);
}
