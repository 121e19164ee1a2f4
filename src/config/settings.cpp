/*
 * Keeps the settings in two layers: a 256-byte table of labelled entries, and working variables
 * beside it. Colours are read straight from the table, so a change through SetColourEntry shows at
 * once. Mode letters reach the working variables only through DeriveModes, which must run again
 * after a letter changes.
 */
#include "config/settings.h"

#include <cctype>

namespace {

// The label of an entry as it is stored: 13 characters, the marker padded with a zero byte.
constexpr SettingsEntry Entry(const char (&label)[14], uint8_t v0, uint8_t v1) {
  // The array parameter admits only 13-character literals, whose terminator is not copied.
  SettingsEntry e{13, {}, {v0, v1}};
  for (int i = 0; i < 13; ++i) e.label[i] = label[i];
  return e;
}

// Built apart from Entry because its text has 12 characters, one too few for Entry's parameter.
constexpr SettingsEntry Marker() {
  SettingsEntry e{12, {}, {0, 0}};
  const char text[] = "Vals Start: ";
  for (int i = 0; i < 12; ++i) e.label[i] = text[i];
  e.label[12] = 0;
  return e;
}

uint8_t Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}

}  // namespace

// Placed in the program's initialised data as one contiguous 256-byte table.
SettingsEntry SettingsBlock[SettingsEntryCount] = {
    Marker(),
    Entry("ForeColor 1->", 7, 0),
    Entry("BackColor 1->", 0, 0),
    Entry("Help Fore 1->", 0, 0),
    Entry("Help Back 1->", 7, 0),
    Entry("HiLi Fore 1->", 0, 0),
    Entry("HiLi Back 1->", 7, 0),
    Entry("WSMode(T/F)->", 'F', ' '),
    Entry("ASCMod(A/H)->", 'T', ' '),
    Entry("HexW(24/80)->", '2', '4'),
    Entry("BlnkMo(T/F)->", 'T', ' '),
    Entry("ShowSp(T/F)->", 'T', ' '),
    Entry("VidSpeed(S/F)", 'S', ' '),
    Entry("HiLi(F/R/N)->", 'R', ' '),
    Entry("Scroll(P/O)->", 'O', ' '),
    Entry("BellOn(T/F)->", 'T', ' '),
};
static_assert(sizeof(SettingsBlock) == 256, "the stored table is 256 bytes");

bool AsciiMode = true;
bool WordStarMode = false;
int HexWidth = 24;
bool IgnoreChars = false;
CharSet IgnoreSet = CharSet().set(9).set(10).set(13).set(32);  // tab, LF, CR, blank
std::string IgnoreText;
bool ShowSpecialChars = false;
bool BellOn = false;
bool SlowVideo = false;
bool ParallelScroll = false;
int HiliteMode = 0;

void SetColourEntry(SettingsIndex entry, int value) {
  // Only the low 8 bits are kept: 263 would be stored as 7.
  SettingsBlock[entry].value[0] = static_cast<uint8_t>(value);
  SettingsBlock[entry].value[1] = 0;
}

void SetIgnoreMember(uint8_t c, bool member) {
  IgnoreSet[c] = member;
}

// Leaves BellOn, ShowSpecialChars and the ignore settings untouched.
void DeriveModes(int adapterKind) {
  auto letter = [](SettingsIndex e) { return SettingsBlock[e].value[0]; };
  ParallelScroll = Upper(letter(ScrollEntry)) == 'P';
  WordStarMode = Upper(letter(WordStarEntry)) == 'T';
  switch (Upper(letter(HiliteModeEntry))) {
    case 'F':
      HiliteMode = 0;
      break;
    case 'R':
      HiliteMode = 1;
      break;
    // Any letter but F or R lands here, not just N.
    default:
      HiliteMode = 2;
      break;
  }
  // Adapter kinds 1 and 5 force this off whatever the letter; otherwise only F or f does.
  SlowVideo = adapterKind != 1 && adapterKind != 5 && Upper(letter(VideoSpeedEntry)) != 'F';
  AsciiMode = letter(ViewEntry) == 'A';
  // The first digit alone decides: "24" gives 24, and anything not starting with 2 gives 80.
  HexWidth = letter(HexWidthEntry) == '2' ? 24 : 80;
}
