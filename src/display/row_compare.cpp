#include "display/row_compare.h"

#include "windows/file_window.h"

void FirstDifference(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                     int lengthB) {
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
