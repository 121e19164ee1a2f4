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
void FirstDifferenceUnderRules(const CompareRules& rules, const uint8_t* a, int lengthA,
                               const uint8_t* b, int lengthB) {
  uint8_t coveredA[256] = {};
  uint8_t coveredB[256] = {};
  lengthA = std::min(lengthA, 256);
  lengthB = std::min(lengthB, 256);
  if (rules.patterns) {
    CoveredBytes(*rules.patterns, a, lengthA, coveredA);
    CoveredBytes(*rules.patterns, b, lengthB, coveredB);
  }
  int columnA = 0;
  int columnB = 0;
  for (;;) {
    while (columnA < lengthA && LeftOut(rules, a, coveredA, columnA, lengthA)) ++columnA;
    while (columnB < lengthB && LeftOut(rules, b, coveredB, columnB, lengthB)) ++columnB;
    if (columnA >= lengthA || columnB >= lengthB) break;
    if (!BytesAlike(rules, a[columnA], b[columnB])) break;
    ++columnA;
    ++columnB;
  }
  Comparison.MarkOffset = 1;
  Comparison.WindowOne.cursorColumn = static_cast<uint8_t>(columnA);
  Comparison.WindowTwo.cursorColumn = static_cast<uint8_t>(columnB);
}

}  // namespace

void FirstDifference(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                     int lengthB) {
  if (rules.patterns || rules.ignoreCase)
    return FirstDifferenceUnderRules(rules, a, lengthA, b, lengthB);
  Comparison.MarkOffset = 1;
  int columnA = 0;
  int columnB = 0;
  if (rules.ignoreChars) {
    // Ignored characters are passed over in each row on its own; a row's last character is
    // never passed over.
    for (;;) {
      while (columnA + 1 < lengthA && rules.ignoreSet[a[columnA]]) ++columnA;
      while (columnB + 1 < lengthB && rules.ignoreSet[b[columnB]]) ++columnB;
      if (lengthA == 0 || lengthB == 0 || columnA >= lengthA || columnB >= lengthB) break;
      if (a[columnA] != b[columnB]) break;
      ++columnA;
      ++columnB;
    }
  } else {
    while (Comparison.MarkOffset <= lengthA && Comparison.MarkOffset <= lengthB &&
           a[Comparison.MarkOffset - 1] == b[Comparison.MarkOffset - 1])
      ++Comparison.MarkOffset;
  }
  Comparison.WindowOne.cursorColumn = static_cast<uint8_t>(columnA);
  Comparison.WindowTwo.cursorColumn = static_cast<uint8_t>(columnB);
}
