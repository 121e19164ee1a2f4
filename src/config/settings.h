// Every user setting: the stored 256-byte defaults table in the program image and the working
// flags the rest of the program consults.
#pragma once
#include <cstdint>
#include <string>

#include "config/char_set.h"
#include "config/geometry.h"
#include "config/version.h"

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

// Working layer.
extern bool AsciiMode;          // files are read and shown as text lines (else hex rows)
extern bool WordStarMode;       // bit 7 of every shown character is cleared
extern int HexWidth;            // bytes per hex row, 24 or 80
extern bool IgnoreChars;        // comparisons leave out the characters of IgnoreSet
extern CharSet IgnoreSet;       // codes the comparison and the search may skip
extern std::string IgnoreText;  // text form of IgnoreSet
extern bool ShowSpecialChars;   // hex view shows control and high characters as glyphs
extern bool BellOn;             // the error beep sounds
extern bool SlowVideo;          // video speed preference; shown and saved only
extern bool ParallelScroll;     // both panes read downward (else file 1 reads upward)
extern int HiliteMode;          // 0 flashing, 1 reversed, 2 normal; presets the highlight colours

// True when code c is in IgnoreSet.
inline bool InIgnoreSet(uint8_t c) {
  return IgnoreSet[c];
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
