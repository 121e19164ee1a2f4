// What counts as equal, and where the first difference of two rows is.
#pragma once
#include <cstdint>
#include <string>

// The text with tabs and blanks removed when IgnoreChars is set.
std::string StripBlanks(const std::string& text);
// Whether two text rows are equal after StripBlanks.
bool RowsEqual(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB);
// Whether blank rows are skipped by the search (IgnoreChars and CR or LF in IgnoreSet).
bool BlankRowsIgnored();
// Sets MarkOffset and both windows' cursorColumn for the first differing characters.
void FirstDifference(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB);
