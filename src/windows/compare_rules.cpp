#include "windows/compare_rules.h"

#include <cstring>
#include <vector>

#include "base/settings.h"

namespace {

// The two characters a text comparison leaves out of a row when ignoreChars is set.
bool IsBlank(uint8_t c) {
  return c == 9 || c == 32;
}

constexpr uint8_t CarriageReturnCode = 13;
constexpr uint8_t LineFeedCode = 10;

// The code page 437 letters that have an upper and a lower form: upper, lower.
constexpr uint8_t Cp437CasePairs[][2] = {
    {128, 135}, {154, 129}, {144, 130}, {142, 132}, {143, 134},
    {146, 145}, {153, 148}, {165, 164}, {228, 229}, {232, 237},
};

struct FoldTable {
  uint8_t codes[256];
};

constexpr FoldTable MakeFoldTable() {
  FoldTable table{};
  for (int c = 0; c < 256; ++c) table.codes[c] = static_cast<uint8_t>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table.codes[c] = static_cast<uint8_t>(c + ('a' - 'A'));
  for (const auto& pair : Cp437CasePairs) table.codes[pair[0]] = pair[1];
  return table;
}

constexpr FoldTable Folds = MakeFoldTable();

// Rows longer than this are taken apart from their patterns' matches in a buffer of the heap.
constexpr int64_t ShortRowBytes = 512;

// A row without what the patterns match: in `shortBuffer` when it fits, else in `longBuffer`.
struct StrippedRow {
  const uint8_t* data;
  int64_t length;
};
StrippedRow Stripped(const PatternSet& patterns, const uint8_t* data, int64_t length,
                     uint8_t* shortBuffer, std::vector<uint8_t>& longBuffer) {
  uint8_t* out = shortBuffer;
  if (length > ShortRowBytes) {
    longBuffer.resize(static_cast<size_t>(length));
    out = longBuffer.data();
  }
  return {out, StripPatterns(patterns, data, length, out)};
}

// The length of a row without its line end when that is LF or CR LF.
int64_t BodyLength(const uint8_t* data, int64_t length) {
  if (length == 0 || data[length - 1] != LineFeedCode) return length;
  return length >= 2 && data[length - 2] == CarriageReturnCode ? length - 2 : length - 1;
}

// Whether two rows are equal by the blanks and the case rule alone.
bool CharactersAlike(const CompareRules& rules, const uint8_t* a, int64_t lengthA, const uint8_t* b,
                     int64_t lengthB) {
  if (!rules.ignoreChars && !rules.ignoreCase)
    return lengthA == lengthB && std::memcmp(a, b, static_cast<size_t>(lengthA)) == 0;
  if (!rules.ignoreChars) {
    if (lengthA != lengthB) return false;
    for (int64_t i = 0; i < lengthA; ++i)
      if (!BytesAlike(rules, a[i], b[i])) return false;
    return true;
  }
  int64_t i = 0;
  int64_t j = 0;
  for (;;) {
    while (i < lengthA && IsBlank(a[i])) ++i;
    while (j < lengthB && IsBlank(b[j])) ++j;
    if (i == lengthA || j == lengthB) return i == lengthA && j == lengthB;
    if (!BytesAlike(rules, a[i++], b[j++])) return false;
  }
}

}  // namespace

uint8_t CaseFolded(uint8_t c) {
  return Folds.codes[c];
}

namespace {

// The compiled form of the settings' patterns, made again only when they change.
PatternsPtr SettingsPatterns() {
  static std::vector<std::string> compiledFrom;
  static PatternsPtr compiled;
  if (Modes.IgnorePatterns.empty()) return nullptr;
  if (!compiled || compiledFrom != Modes.IgnorePatterns) {
    std::string error;
    // Every way in (the switch, the configuration file, the box) has refused a pattern that
    // does not compile; should one come through all the same, nothing is left out.
    compiled = CompilePatterns(Modes.IgnorePatterns, error);
    compiledFrom = Modes.IgnorePatterns;
  }
  return compiled;
}

}  // namespace

CompareRules RulesFromSettings() {
  CompareRules rules;
  rules.ignoreCase = Modes.IgnoreCase;
  rules.stripTrailingCr = Modes.StripTrailingCr;
  if (Modes.AsciiMode) rules.patterns = SettingsPatterns();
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
  if (rules.stripTrailingCr) {
    // A row with its line end: LF and CR LF end it alike, and the rest is compared as it is.
    const int64_t bodyA = BodyLength(a, lengthA);
    const int64_t bodyB = BodyLength(b, lengthB);
    if ((bodyA < lengthA) != (bodyB < lengthB)) return false;
    CompareRules inner = rules;
    inner.stripTrailingCr = false;
    return RowsAlike(inner, a, bodyA, b, bodyB);
  }
  if (!rules.patterns) return CharactersAlike(rules, a, lengthA, b, lengthB);
  uint8_t shortA[ShortRowBytes];
  uint8_t shortB[ShortRowBytes];
  thread_local std::vector<uint8_t> longA;
  thread_local std::vector<uint8_t> longB;
  const StrippedRow x = Stripped(*rules.patterns, a, lengthA, shortA, longA);
  const StrippedRow y = Stripped(*rules.patterns, b, lengthB, shortB, longB);
  return CharactersAlike(rules, x.data, x.length, y.data, y.length);
}

uint64_t ComparedRowHash(const CompareRules& rules, const uint8_t* data, int64_t length,
                         bool& empty) {
  if (rules.stripTrailingCr) {
    const int64_t body = BodyLength(data, length);
    CompareRules inner = rules;
    inner.stripTrailingCr = false;
    const uint64_t hash = ComparedRowHash(inner, data, body, empty);
    if (body == length) return hash;
    empty = false;
    return (hash ^ LineFeedCode) * 0x100000001B3ull;
  }
  uint8_t shortRow[ShortRowBytes];
  thread_local std::vector<uint8_t> longRow;
  if (rules.patterns) {
    const StrippedRow row = Stripped(*rules.patterns, data, length, shortRow, longRow);
    data = row.data;
    length = row.length;
  }
  uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
  empty = true;
  for (int64_t i = 0; i < length; ++i) {
    if (rules.ignoreChars && IsBlank(data[i])) continue;
    const uint8_t c = rules.ignoreCase ? CaseFolded(data[i]) : data[i];
    hash = (hash ^ c) * 0x100000001B3ull;
    empty = false;
  }
  return hash;
}

bool RowPassedOver(const CompareRules& rules, const uint8_t* data, int64_t length) {
  if (!rules.blankRowsIgnored) return false;
  if (!rules.patterns) return IsBlankRow(data, length);
  uint8_t shortRow[ShortRowBytes];
  thread_local std::vector<uint8_t> longRow;
  const StrippedRow row = Stripped(*rules.patterns, data, length, shortRow, longRow);
  return IsBlankRow(row.data, row.length);
}

bool IsBlankRow(const uint8_t* data, int64_t length) {
  for (int64_t i = 0; i < length; ++i)
    if (!IsBlank(data[i])) return false;
  return true;
}
