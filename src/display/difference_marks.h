// Marks on every character (text) or byte (hex) that differs between the rows in view: file 1's
// current row against file 2's and each row below them against the one at the same distance in
// the other file.
#pragma once
#include <cstdint>

#include "base/settings.h"
#include "windows/compare_rules.h"

// Which cells of a pair of rows are marked: text, by character index; hex, by byte column.
struct PairMarks {
  bool one[LineWidth] = {};  // file 1's row
  bool two[LineWidth] = {};  // file 2's row
};

// Text: marks the characters outside one longest common subsequence of rows a and b, the fewest
// characters whose removal from both leaves the same text, so that an inserted character is
// marked alone and what follows it is not. Characters are alike as the rules say (BytesAlike);
// what the rules leave out of a row (the patterns' matches, and tabs and blanks with ignoreChars)
// is left out of the alignment and never marked. Rows are at most LineWidth characters.
PairMarks TextPairMarks(const CompareRules& rules, const uint8_t* a, int lengthA, const uint8_t* b,
                        int lengthB);

// Hex: marks each byte that differs (BytesAlike) from the byte in the same column of the other
// row. Only the
// first presentA (presentB) bytes of a row are in its file; a column that either row lacks is
// not marked. With ignoreChars a byte of the ignore set is never marked.
PairMarks HexPairMarks(const CompareRules& rules, const uint8_t* a, int presentA, const uint8_t* b,
                       int presentB);

// Whether the panes show the marks: the setting is on and both files are in view.
bool DifferenceMarksShown();
