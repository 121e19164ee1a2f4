#include "windows/compare_rules.h"

#include <cstring>

#include "base/settings.h"

namespace {

// The two characters a text comparison leaves out of a row when ignoreChars is set.
bool IsBlank(uint8_t c) {
  return c == 9 || c == 32;
}

constexpr uint8_t CarriageReturnCode = 13;
constexpr uint8_t LineFeedCode = 10;

}  // namespace

CompareRules RulesFromSettings() {
  CompareRules rules;
  rules.text = Modes.AsciiMode;
  rules.ignoreChars = Modes.IgnoreChars;
  rules.ignoreSet = Modes.IgnoreSet;
  // Blank rows go only when the ignore set takes line ends too: a row empty of everything else
  // then has nothing left to compare.
  rules.blankRowsIgnored = Modes.AsciiMode && Modes.IgnoreChars &&
                           (Modes.IgnoreSet[CarriageReturnCode] || Modes.IgnoreSet[LineFeedCode]);
  return rules;
}

bool RowsAlike(const CompareRules& rules, const uint8_t* a, int64_t lengthA, const uint8_t* b,
               int64_t lengthB) {
  if (!rules.ignoreChars)
    return lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
  int64_t i = 0;
  int64_t j = 0;
  for (;;) {
    while (i < lengthA && IsBlank(a[i])) ++i;
    while (j < lengthB && IsBlank(b[j])) ++j;
    if (i == lengthA || j == lengthB) return i == lengthA && j == lengthB;
    if (a[i++] != b[j++]) return false;
  }
}

bool IsBlankRow(const uint8_t* data, int64_t length) {
  for (int64_t i = 0; i < length; ++i)
    if (!IsBlank(data[i])) return false;
  return true;
}
