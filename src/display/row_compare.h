// What counts as equal, and where the first difference of two rows is.
#pragma once
#include <cstdint>
#include <string>

// The text with tabs and blanks removed when IgnoreChars is set.
std::string StripBlanks(const std::string& text);
// StripBlanks with the ignore switch given rather than read from the settings.
std::string StripBlanksWhen(const std::string& text, bool ignoreChars);
// Whether two text rows are equal after StripBlanks.
bool RowsEqual(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB);
// RowsEqual with the ignore switch given rather than read from the settings.
bool RowsEqualWhen(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB, bool ignoreChars);
// Whether blank rows are skipped by the search (IgnoreChars and CR or LF in IgnoreSet).
bool BlankRowsIgnored();
// Sets MarkOffset and both windows' cursorColumn for the first differing characters.
void FirstDifference(const uint8_t* a, int lengthA, const uint8_t* b, int lengthB);
