/*
 * Decides whether two text rows count as equal and finds where they first differ. The plain
 * variants read Modes.IgnoreChars and pass it to their When variants, which take the switch as an
 * argument and touch no shared state. FirstDifference instead writes its result into Comparison,
 * where the text marker is placed from cursorColumn plus MarkOffset.
 */
#include "display/row_compare.h"

#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "windows/file_window.h"

namespace {

// The two characters a comparison ignores inside a row when IgnoreChars is set.
bool IsBlank(uint8_t c) {
  return c == 9 || c == 32;
}

}  // namespace

std::string StripBlanks(const std::string& text) {
  return StripBlanksWhen(text, Modes.IgnoreChars);
}

std::string StripBlanksWhen(const std::string& text, bool ignoreChars) {
  if (!ignoreChars) return text;
  std::string stripped;
  for (const char c : text)
    if (!IsBlank(static_cast<uint8_t>(c))) stripped += c;
  return stripped;
}

bool RowsEqual(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB) {
  return RowsEqualWhen(a, lengthA, b, lengthB, Modes.IgnoreChars);
}

bool RowsEqualWhen(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB, bool ignoreChars) {
  if (!ignoreChars) return lengthA == lengthB && std::memcmp(a, b, lengthA) == 0;
  int i = 0;
  int j = 0;
  for (;;) {
    while (i < lengthA && IsBlank(a[i])) ++i;
    while (j < lengthB && IsBlank(b[j])) ++j;
    // Trailing blanks are already passed here, so "a b" and "ab " run out together and are equal,
    // while "ab" and "abc" are not.
    if (i == lengthA || j == lengthB) return i == lengthA && j == lengthB;
    if (a[i++] != b[j++]) return false;
  }
}

bool BlankRowsIgnored() {
  return Modes.IgnoreChars && (InIgnoreSet(13) || InIgnoreSet(10));
}

void FirstDifference(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB) {
  // Without IgnoreChars both columns stay 0 and MarkOffset moves: "abc" against "abd" leaves 3.
  // With it MarkOffset stays 1 and the columns move, as they can differ between the rows.
  Comparison.MarkOffset = 1;
  int columnA = 0;
  int columnB = 0;
  if (Modes.IgnoreChars) {
    // Ignored characters are passed over in each row on its own; a row's last character is
    // never passed over.
    for (;;) {
      while (columnA + 1 < lengthA && InIgnoreSet(a[columnA])) ++columnA;
      while (columnB + 1 < lengthB && InIgnoreSet(b[columnB])) ++columnB;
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
