// What counts as equal when two files are compared, and how they are cut into pairs: the one
// record of these rules. It is filled once from the settings and handed to every walk of the
// pair (the next-mismatch search, the count, the report, the realignment).
#pragma once
#include <cstdint>

#include "base/char_set.h"
#include "windows/ignore_patterns.h"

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
  bool ignoreCase = false;  // letters compare without their case (CaseFolded)
  PatternsPtr patterns;     // text: what these match in a row is left out of it (null: none)
  // Text, with lineEnds: a CR before a line feed is no part of the line (CR LF and LF alike).
  bool stripTrailingCr = false;
};

// A letter as the comparison sees it when the case is ignored: the lower-case form of the ASCII
// letters and of the code page 437 letters that have both forms; every other code as it is.
uint8_t CaseFolded(uint8_t c);

// Whether two bytes compare equal under the rules' case rule (hex, and the characters of rows).
inline bool BytesAlike(const CompareRules& rules, uint8_t a, uint8_t b) {
  return a == b || (rules.ignoreCase && CaseFolded(a) == CaseFolded(b));
}

// The rules as the settings stand now: the view, the ignore switch and its set.
CompareRules RulesFromSettings();

// Whether the comparison passes over byte c (hex).
inline bool PassedOver(const CompareRules& rules, uint8_t c) {
  return rules.ignoreChars && rules.ignoreSet[c];
}

// Whether two text rows are equal (their characters alone, without what the patterns match;
// tabs and blanks left out when ignoreChars; letters without their case when ignoreCase).
bool RowsAlike(const CompareRules& rules, const uint8_t* a, int64_t lengthA, const uint8_t* b,
               int64_t lengthB);

// A hash of what RowsAlike compares of a row: rows alike under the rules hash alike. `empty`
// says whether nothing of the row is compared (a blank row once ignoring is on).
uint64_t ComparedRowHash(const CompareRules& rules, const uint8_t* data, int64_t length,
                         bool& empty);

// A row of nothing but tabs and blanks.
bool IsBlankRow(const uint8_t* data, int64_t length);

// Whether a row is left out of the comparison: blank, once the patterns' matches are out of it.
bool RowPassedOver(const CompareRules& rules, const uint8_t* data, int64_t length);
