#include "display/difference_marks.h"

#include <algorithm>
#include <cstdint>

#include "windows/file_window.h"
#include "windows/ignore_patterns.h"

namespace {

// The characters of a row that take part in the alignment, by their index in the row.
struct AlignedChars {
  uint8_t chars[LineWidth];
  int index[LineWidth];
  int count = 0;
};

// The characters the comparison leaves out of a row are left out of the alignment: what the
// patterns match in the whole row, then tabs and blanks with ignoreChars.
AlignedChars CharsToAlign(const CompareRules& rules, const uint8_t* row, int length) {
  AlignedChars out;
  length = std::min(length, LineWidth);
  uint8_t covered[LineWidth] = {};
  if (rules.patterns) CoveredBytes(*rules.patterns, row, length, covered);
  for (int i = 0; i < length; ++i) {
    // One character is a blank row when it is a tab or a blank.
    if (covered[i] || (rules.ignoreChars && IsBlankRow(row + i, 1))) continue;
    out.chars[out.count] = row[i];
    out.index[out.count] = i;
    ++out.count;
  }
  return out;
}

}  // namespace

PairMarks TextPairMarks(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                        int lengthB) {
  const AlignedChars x = CharsToAlign(rules, a, lengthA);
  const AlignedChars y = CharsToAlign(rules, b, lengthB);
  // common[i][j]: the length of a longest common subsequence of x from i on and y from j on.
  uint8_t common[LineWidth + 1][LineWidth + 1];
  for (int i = x.count; i >= 0; --i)
    for (int j = y.count; j >= 0; --j) {
      if (i == x.count || j == y.count)
        common[i][j] = 0;
      else if (BytesAlike(rules, x.chars[i], y.chars[j]))
        common[i][j] = static_cast<uint8_t>(common[i + 1][j + 1] + 1);
      else
        common[i][j] = std::max(common[i + 1][j], common[i][j + 1]);
    }
  // Equal characters are paired as early as they can be (pairing them is never worse); of two
  // characters that differ, the one whose leaving out keeps the longer rest is marked, file 1's
  // on a tie, so that a changed character shows in both rows.
  PairMarks marks;
  int i = 0, j = 0;
  while (i < x.count && j < y.count) {
    if (BytesAlike(rules, x.chars[i], y.chars[j])) {
      ++i, ++j;
    } else if (common[i + 1][j] >= common[i][j + 1]) {
      marks.one[x.index[i++]] = true;
    } else {
      marks.two[y.index[j++]] = true;
    }
  }
  for (; i < x.count; ++i) marks.one[x.index[i]] = true;
  for (; j < y.count; ++j) marks.two[y.index[j]] = true;
  return marks;
}

PairMarks HexPairMarks(const CompareRules& rules, const uint8_t* a, int presentA, const uint8_t* b,
                       int presentB) {
  PairMarks marks;
  const int paired = std::min({presentA, presentB, LineWidth});
  for (int j = 0; j < paired; ++j) {
    if (BytesAlike(rules, a[j], b[j])) continue;
    marks.one[j] = !PassedOver(rules, a[j]);
    marks.two[j] = !PassedOver(rules, b[j]);
  }
  return marks;
}

bool DifferenceMarksShown() {
  return Modes.DifferenceMarks && !Comparison.Zoomed && !Comparison.SingleFile;
}
