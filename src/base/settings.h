// Every user setting: the stored 256-byte defaults table in the program image and the working
// flags the rest of the program consults.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/char_set.h"

// One 16-byte entry of the stored table: a length-prefixed label and a two-byte value.
struct SettingsEntry {
  uint8_t labelLength;  // 12 for the marker entry, 13 for the others
  char label[13];       // label characters (the marker's 13th byte is 0)
  uint8_t value[2];     // colour: little-endian number (low byte used); letter + blank; two digits
};
static_assert(sizeof(SettingsEntry) == 16, "entries must pack to 16 bytes");

constexpr int SettingsEntryCount = 16;

// Positions of the entries in SettingsBlock.
enum SettingsIndex : int {
  NoEntry = -1,  // a configuration line with no entry of its own (the ignore list)
  MarkerEntry = 0,
  MainForeEntry,
  MainBackEntry,
  HelpForeEntry,
  HelpBackEntry,
  HiliteForeEntry,
  HiliteBackEntry,
  WordStarEntry,
  ViewEntry,
  HexWidthEntry,
  BlankModeEntry,
  ShowSpecialEntry,
  VideoSpeedEntry,
  HiliteModeEntry,
  ScrollEntry,
  BellEntry,
};

// The stored layer, byte-exact, starting with the marker "Vals Start: ".
extern SettingsEntry SettingsBlock[SettingsEntryCount];

// The live colours (low value byte of the colour entries).
inline int MainFore() {
  return SettingsBlock[MainForeEntry].value[0];
}
inline int MainBack() {
  return SettingsBlock[MainBackEntry].value[0];
}
inline int HelpFore() {
  return SettingsBlock[HelpForeEntry].value[0];
}
inline int HelpBack() {
  return SettingsBlock[HelpBackEntry].value[0];
}
inline int HiliteFore() {
  return SettingsBlock[HiliteForeEntry].value[0];
}
inline int HiliteBack() {
  return SettingsBlock[HiliteBackEntry].value[0];
}
// Stores a colour value into a colour entry (high byte 0).
void SetColourEntry(SettingsIndex entry, int value);
// Sets the flashing bit of the highlight foreground, which makes the highlight blink.
void MakeHiliteFlashing();

// The working layer: the modes the rest of the program consults. These are the built-in start
// values; start-up derives them from SettingsBlock, and the configuration file, the command-line
// switches, the configuration screen and single-key commands change them in place.
// Who writes them: base/ (DeriveModes), config/ (the file and the screen), shell/ (the switches)
// and commands/ (the single keys; H, in display/, with the marks it draws); everything else reads
// them, and the comparisons read them through one CompareRules record (windows/compare_rules.h)
// filled when a walk begins.
struct Settings {
  bool AsciiMode = true;      // files are read and shown as text lines (else hex rows)
  bool WordStarMode = false;  // bit 7 of every shown character is cleared
  int HexWidth = 24;          // bytes per hex row, 24 or 80
  bool IgnoreChars = false;   // comparisons leave out the characters of IgnoreSet
  // Codes the comparison and the search may skip: tab, LF, CR and blank at the start.
  CharSet IgnoreSet{(1ULL << 9) | (1ULL << 10) | (1ULL << 13) | (1ULL << 32)};
  std::string IgnoreText;         // text form of IgnoreSet
  bool ShowSpecialChars = false;  // hex view shows control and high characters as glyphs
  bool BellOn = false;            // the error beep sounds
  bool SlowVideo = false;         // video speed preference; shown and saved only
  bool ParallelScroll = false;    // both panes read downward (else file 1 reads upward)
  int HiliteMode = 0;             // 0 flashing, 1 reversed, 2 normal; presets the highlight colours
  bool MouseReports = true;      // the terminal reports the wheel and clicks (else it selects text)
  bool DifferenceMarks = false;  // every differing character of the rows in view is marked (H)
  bool IgnoreCase = false;       // letters compare without their case
  std::vector<std::string> IgnorePatterns;  // text view: what these match is left out of rows
  bool StripTrailingCr = false;  // the report: CR LF and LF end lines alike (a switch only)
};
extern Settings Modes;

// True when code c is in IgnoreSet.
inline bool InIgnoreSet(uint8_t c) {
  return Modes.IgnoreSet[c];
}
// Adds or removes code c.
void SetIgnoreMember(uint8_t c, bool member);

// Other initialised constants.
constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr int HelpRecordSize = 1600;   // one help page: 20 lines of 80 characters
constexpr int ChartRecordSize = 1520;  // one chart page: 19 lines of 80 characters
constexpr int LineWidth = 80;          // characters of one text row

// Computes the derived working values from the letter entries (adapterKind as detected).
void DeriveModes(int adapterKind);

// What a configuration line holds.
enum class SettingKind {
  Colour,      // a colour number 0..maxValue in a colour entry
  Toggle,      // a letter turning a flag on (the first of `letters`) or off (the second)
  Choice,      // a letter choosing a value: its position in `letters`
  Width,       // a digit choosing the hex row width: 24 for the first, 80 for the second
  IgnoreList,  // the ignore set's text form; stored in no entry
  Pattern,     // a pattern left out of compared text rows, alone on its line (maxValue: its
               // place in Modes.IgnorePatterns); stored in no entry
};

// How DeriveModes turns an entry's letter into the position of a choice in `letters`.
enum class DeriveRule {
  None,              // not derived: set only by the configuration file and the screen
  FirstLetter,       // 0 when the upper-cased letter is the first, else 1
  NotSecondLetter,   // 1 when the upper-cased letter is the second, else 0
  ExactFirstLetter,  // 0 when the letter, as it is, is the first, else 1
  LetterPosition,    // the upper-cased letter's position, the last one for any other letter
};

// One settings entry and its line in the configuration file.
struct SettingRow {
  SettingsIndex entry;  // its place in SettingsBlock (NoEntry: the ignore list, the later lines)
  SettingKind kind;
  const char* label;         // the label stored in SettingsBlock (13 characters)
  uint8_t defaults[2];       // the value bytes stored in SettingsBlock; for a line after the
                             // sixteenth, the letter of its built-in choice first
  int maxValue;              // Colour: the highest valid value
  const char* letters;       // the letters the line accepts (either case), upper case, by choice
  bool* flag;                // Toggle: the working flag fed (true for the first letter)
  int* value;                // Choice: the working value fed; Width: the working width fed
  DeriveRule derive;         // how DeriveModes sets the working value from the stored letter
  const char* lineTexts[3];  // the written line: Colour, Width: the comment after the number;
                             // Toggle, Choice: the whole line for each choice
  const char* message;       // the report when the line cannot be taken
};

constexpr int ConfigLineCount = 16;
// Every configuration line of the stored table, in the order of the file: line n is
// SettingsTable[n - 1].
extern const SettingRow SettingsTable[ConfigLineCount];
// The settings kept on the lines after the sixteenth: line ConfigLineCount + n is
// LaterSettingsTable[n - 1]. A reader of sixteen lines passes over them, and a file without them
// leaves them at their built-in choice. Each is a letter line stored in no entry.
constexpr int LaterLineCount = 11;
extern const SettingRow LaterSettingsTable[LaterLineCount];
// Lines of the whole file.
constexpr int AllConfigLineCount = ConfigLineCount + LaterLineCount;
// The row of line `line` (1..AllConfigLineCount) of the file.
const SettingRow& ConfigLineRow(int line);
// The two hex row widths a Width line chooses between.
constexpr int HexWidths[2] = {24, 80};

// The position of the upper-cased letter `c` in the row's letters; -1 when it is not there.
int ChoiceOf(const SettingRow& row, uint8_t c);
// Stores choice `choice` of a Toggle, Choice or Width row: its letter (or digits) into the entry
// and its working value into the flag or value fed.
void ApplyChoice(const SettingRow& row, int choice);
// The choice a Toggle, Choice or Width row's working value stands for now.
int CurrentChoice(const SettingRow& row);
// Stores the built-in choice of a row of LaterSettingsTable.
void ApplyLaterDefault(const SettingRow& row);
