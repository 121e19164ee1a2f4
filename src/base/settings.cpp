/*
 * Keeps the user settings in two layers, the byte-exact entries of SettingsBlock and the working
 * values in Modes, and moves choices between them. Constant rows tie the layers together: each
 * letter or width row names its accepted letters, its default and the working value it feeds.
 * DeriveModes carries stored letters into working values, while ApplyChoice writes both layers at
 * once and CurrentChoice reads a choice back from the working value. Colours have no working copy;
 * they are read straight from their entries. Rows of the later table have no entry, so their
 * choices live in Modes alone.
 */
#include "base/settings.h"

#include <algorithm>

// The tables below hold the addresses of this object's members as constants, which its static
// storage allows; the pointers stay good for the whole run.
Settings Modes;

constexpr int HiliteFlashingBit = 16;  // a highlight foreground with it set flashes

// clang-format off
constexpr SettingRow SettingsTable[ConfigLineCount] = {
    {MainForeEntry, SettingKind::Colour, "ForeColor 1->", {7, 0}, 15, "", nullptr, nullptr,
     DeriveRule::None, {"      Main Screen foreground color (0-15)"},
     "Error reading Main Fore Color, nothing changed..."},
    {MainBackEntry, SettingKind::Colour, "BackColor 1->", {0, 0}, 7, "", nullptr, nullptr,
     DeriveRule::None, {"      Main Screen background color (0-7)"},
     "Error reading Main Back Color, nothing changed..."},
    {HelpForeEntry, SettingKind::Colour, "Help Fore 1->", {0, 0}, 15, "", nullptr, nullptr,
     DeriveRule::None, {"      Help Screen foreground color (0 to 15)"},
     "Error reading Help Fore Color, nothing changed..."},
    {HelpBackEntry, SettingKind::Colour, "Help Back 1->", {7, 0}, 7, "", nullptr, nullptr,
     DeriveRule::None, {"      Help Screen background color (0 to 7)"},
     "Error reading Help Back Color, nothing changed..."},
    {HiliteForeEntry, SettingKind::Colour, "HiLi Fore 1->", {0, 0}, 31, "", nullptr, nullptr,
     DeriveRule::None, {"      HiLi Screen foreground color (0 to 31)"},
     "Error reading Highlighted Fore Color, nothing changed..."},
    {HiliteBackEntry, SettingKind::Colour, "HiLi Back 1->", {7, 0}, 7, "", nullptr, nullptr,
     DeriveRule::None, {"      HiLi Screen background color (0 to 7)"},
     "Error reading HighLighted Back Color, nothing changed..."},
    {WordStarEntry, SettingKind::Toggle, "WSMode(T/F)->", {'F', ' '}, 0, "TF", &Modes.WordStarMode,
     nullptr, DeriveRule::FirstLetter,
     {"True    WordStar(tm) Mode Selected (T/F) (will strip hi bit of all chars)",
      "False   Non-WordStar(tm) Mode Selected (T/F) (prints all, even graphics chars)"},
     "Error reading WordStar Mode, nothing changed..."},
    {ViewEntry, SettingKind::Toggle, "ASCMod(A/H)->", {'T', ' '}, 0, "AH", &Modes.AsciiMode,
     nullptr, DeriveRule::ExactFirstLetter,
     {"ASCII   Ascii Mode to display files (ASCII/Hex)",
      "Hex     Hex Mode to display files (ASCII/Hex)"},
     "Error reading ASCII Mode, nothing changed..."},
    {HexWidthEntry, SettingKind::Width, "HexW(24/80)->", {'2', '4'}, 0, "28", nullptr,
     &Modes.HexWidth, DeriveRule::ExactFirstLetter,
     {"      Characters to Display in Hex Mode (24 or 80)"},
     "Error reading Hex Width, nothing changed..."},
    {BlankModeEntry, SettingKind::Toggle, "BlnkMo(T/F)->", {'T', ' '}, 0, "TF", &Modes.IgnoreChars,
     nullptr, DeriveRule::None,
     {"True    Ignore characters (T/F). Ignore Characters on next line.",
      "False   Do not Ignore characters (T/F).Ignore Characters on next line."},
     "Error reading Blank Ignore Value, nothing changed..."},
    {NoEntry, SettingKind::IgnoreList, "", {0, 0}, 0, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Bad Ignore Characters, nothing changed..."},
    {ShowSpecialEntry, SettingKind::Toggle, "ShowSp(T/F)->", {'T', ' '}, 0, "TF",
     &Modes.ShowSpecialChars, nullptr, DeriveRule::None,
     {"True    Display Control Characters/High Graphics chars (Hex mode) (T/F)",
      "False   Display Control Characters/High Graphics chars as [.] (T/F)"},
     "Error reading Show special characters, nothing changed..."},
    {VideoSpeedEntry, SettingKind::Toggle, "VidSpeed(S/F)", {'S', ' '}, 0, "SF", &Modes.SlowVideo,
     nullptr, DeriveRule::NotSecondLetter,
     {"Slow    Slow Video Mode Selected (Slow/Fast)",
      "Fast    Fast Video Mode Selected (Slow/Fast)"},
     "Error reading Video Speed, nothing changed..."},
    {HiliteModeEntry, SettingKind::Choice, "HiLi(F/R/N)->", {'R', ' '}, 0, "FRN", nullptr,
     &Modes.HiliteMode, DeriveRule::LetterPosition,
     {"F       Flashing Mismatched line Selected (Flashing/Reverse/Normal)",
      "R       Reversed Mismatched line Selected (Flashing/Reverse/Normal)",
      "N       Normal Mismatched line Selected (Flashing/Reverse/Normal)"},
     "Error reading Hilight Mode, nothing changed..."},
    {ScrollEntry, SettingKind::Toggle, "Scroll(P/O)->", {'O', ' '}, 0, "PO", &Modes.ParallelScroll,
     nullptr, DeriveRule::FirstLetter,
     {"P       Parallel Scrolling Mode Selected (Parallel/Opposite)",
      "O       Opposite Scrolling Mode Selected (Parallel/Opposite)"},
     "Error reading Scroll Mode, nothing changed..."},
    {BellEntry, SettingKind::Toggle, "BellOn(T/F)->", {'T', ' '}, 0, "TF", &Modes.BellOn, nullptr,
     DeriveRule::None,
     {"True    Sound the Bell on Errors (T/F)", "False   Do not Sound the Bell at all (T/F)"},
     "Error reading Bell Sound, nothing changed..."},
};

constexpr SettingRow LaterSettingsTable[LaterLineCount] = {
    {NoEntry, SettingKind::Toggle, "", {'T', ' '}, 0, "TF", &Modes.MouseReports, nullptr,
     DeriveRule::None,
     {"True    Use the Mouse Wheel and Clicks (T/F)",
      "False   Leave the Mouse to the Terminal for Selecting Text (T/F)"},
     "Error reading Mouse Mode, nothing changed..."},
    {NoEntry, SettingKind::Toggle, "", {'F', ' '}, 0, "TF", &Modes.DifferenceMarks, nullptr,
     DeriveRule::None,
     {"True    Mark Every Differing Character in View (T/F)",
      "False   Mark Only the First Difference Found (T/F)"},
     "Error reading Difference Marks, nothing changed..."},
    {NoEntry, SettingKind::Toggle, "", {'F', ' '}, 0, "TF", &Modes.IgnoreCase, nullptr,
     DeriveRule::None,
     {"True    Letters Compare Without Their Case (T/F)",
      "False   Letters Compare With Their Case (T/F)"},
     "Error reading Ignore Case, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 0, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 1, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 1, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 2, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 2, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 3, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 3, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 4, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 4, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 5, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 5, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 6, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 6, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 7, nothing changed..."},
    {NoEntry, SettingKind::Pattern, "", {0, 0}, 7, "", nullptr, nullptr, DeriveRule::None, {},
     "Error reading Pattern 8, nothing changed..."},
};
// clang-format on

namespace {

// The stored form of the table row that belongs to `entry`.
constexpr SettingsEntry StoredEntry(SettingsIndex entry) {
  SettingsEntry e{13, {}, {0, 0}};
  // The one row with an empty label is the NoEntry row, which no slot of SettingsBlock asks for,
  // so the 13-character copy below always has a full label to read.
  for (const SettingRow& row : SettingsTable) {
    if (row.entry != entry) continue;
    // The 13 characters fill the array completely and leave no terminator, so a reader must go by
    // labelLength.
    for (int i = 0; i < 13; ++i) e.label[i] = row.label[i];
    e.value[0] = row.defaults[0];
    e.value[1] = row.defaults[1];
  }
  return e;
}

constexpr SettingsEntry Marker() {
  SettingsEntry e{12, {}, {0, 0}};
  const char text[] = "Vals Start: ";
  for (int i = 0; i < 12; ++i) e.label[i] = text[i];
  e.label[12] = 0;
  return e;
}

// The letters' count of a row (2 or 3).
constexpr int LetterCount(const SettingRow& row) {
  // Counts up to the string's terminator: "TF" gives 2, "FRN" gives 3, and the empty string of a
  // colour row gives 0.
  int n = 0;
  while (row.letters[n] != 0) ++n;
  return n;
}

}  // namespace

// Placed in the program's initialised data as one contiguous 256-byte table.
SettingsEntry SettingsBlock[SettingsEntryCount] = {
    Marker(),
    StoredEntry(MainForeEntry),
    StoredEntry(MainBackEntry),
    StoredEntry(HelpForeEntry),
    StoredEntry(HelpBackEntry),
    StoredEntry(HiliteForeEntry),
    StoredEntry(HiliteBackEntry),
    StoredEntry(WordStarEntry),
    StoredEntry(ViewEntry),
    StoredEntry(HexWidthEntry),
    StoredEntry(BlankModeEntry),
    StoredEntry(ShowSpecialEntry),
    StoredEntry(VideoSpeedEntry),
    StoredEntry(HiliteModeEntry),
    StoredEntry(ScrollEntry),
    StoredEntry(BellEntry),
};
static_assert(sizeof(SettingsBlock) == 256, "the stored table is 256 bytes");

// Takes effect at once, because MainFore and its siblings read this very byte. The value is not
// checked against the row's maxValue, so the caller keeps it in range; the cast keeps only the low
// byte.
void SetColourEntry(SettingsIndex entry, int value) {
  SettingsBlock[entry].value[0] = static_cast<uint8_t>(value);
  SettingsBlock[entry].value[1] = 0;
}

// ORs the bit in, so the colour itself is kept and a second call changes nothing: 7 becomes 23 and
// stays 23. A colour of 0 to 15 ends at 31 at most, the highest value the row accepts.
void MakeHiliteFlashing() {
  SetColourEntry(HiliteForeEntry, HiliteFore() | HiliteFlashingBit);
}

// Changes only the set; Modes.IgnoreText, its text form, is not rebuilt here.
void SetIgnoreMember(uint8_t c, bool member) {
  Modes.IgnoreSet[c] = member;
}

// With the letters "FRN", both 'n' and 'N' give 2 and 'X' gives -1. A row without letters gives -1
// for every character.
int ChoiceOf(const SettingRow& row, uint8_t c) {
  const uint8_t upper = UpcaseChar(c);
  for (int i = 0; i < LetterCount(row); ++i)
    if (static_cast<uint8_t>(row.letters[i]) == upper) return i;
  return -1;
}

// The choice is used as an index unchecked, so a -1 from ChoiceOf must be turned away before this
// call.
void ApplyChoice(const SettingRow& row, int choice) {
  if (row.kind == SettingKind::Width) {
    SettingsEntry& e = SettingsBlock[row.entry];
    const int width = HexWidths[choice];
    // Splits the width into two digit characters, 80 into '8' and '0'; this holds only for widths
    // below 100.
    e.value[0] = static_cast<uint8_t>('0' + width / 10);
    e.value[1] = static_cast<uint8_t>('0' + width % 10);
    *row.value = width;
    // Leaves before the letter code, which would overwrite the two digits with a letter and a
    // blank.
    return;
  }
  // NoEntry is -1 and would index in front of the table, so rows without an entry change only
  // their working value.
  if (row.entry != NoEntry) {
    SettingsEntry& e = SettingsBlock[row.entry];
    // The letter comes from the row, not from the input, so it is stored in upper case even when
    // typed in lower case. The ExactFirstLetter rule depends on this, since it compares without
    // changing case.
    e.value[0] = static_cast<uint8_t>(row.letters[choice]);
    e.value[1] = ' ';
  }
  // Position 0 is the letter that turns the flag on: for "PO", choice 0 sets ParallelScroll and
  // choice 1 clears it.
  if (row.kind == SettingKind::Toggle) *row.flag = choice == 0;
  if (row.kind == SettingKind::Choice) *row.value = choice;
}

// Reads the working value rather than the stored letter, so a mode changed in place since start-up
// is reported as it is now.
int CurrentChoice(const SettingRow& row) {
  switch (row.kind) {
    case SettingKind::Toggle:
      return *row.flag ? 0 : 1;
    case SettingKind::Width:
      // Any width other than 24 counts as the second choice.
      return *row.value == HexWidths[0] ? 0 : 1;
    case SettingKind::Choice:
      // Keeps the result a valid index into the row's letters and line texts: with three letters,
      // 5 becomes 2 and -1 becomes 0.
      return std::clamp(*row.value, 0, LetterCount(row) - 1);
    default:
      return 0;
  }
}

const SettingRow& ConfigLineRow(int line) {
  return line <= ConfigLineCount ? SettingsTable[line - 1]
                                 : LaterSettingsTable[line - ConfigLineCount - 1];
}

void ApplyLaterDefault(const SettingRow& row) {
  // The pattern lines begin an empty list; each line taken adds its pattern.
  if (row.kind == SettingKind::Pattern) {
    // Only the first pattern row clears the list. The rows after it leave it alone, so applying
    // their defaults does not drop patterns already taken from earlier lines.
    if (row.maxValue == 0) Modes.IgnorePatterns.clear();
    return;
  }
  // Each toggle of the later table has a default found among its own letters, so the choice is
  // never -1 here: 'T' gives 0 and 'F' gives 1.
  ApplyChoice(row, ChoiceOf(row, row.defaults[0]));
}

namespace {

// The choice DeriveModes takes from a stored letter under the row's rule.
int DerivedChoice(const SettingRow& row, uint8_t letter) {
  // Rows with a deriving rule have at least two letters, so both reads stay inside the string.
  const auto first = static_cast<uint8_t>(row.letters[0]);
  const auto second = static_cast<uint8_t>(row.letters[1]);
  switch (row.derive) {
    case DeriveRule::FirstLetter:
      return UpcaseChar(letter) == first ? 0 : 1;
    case DeriveRule::NotSecondLetter:
      // Only the second letter selects choice 1; any unknown letter falls to choice 0, the reverse
      // of FirstLetter.
      return UpcaseChar(letter) == second ? 1 : 0;
    case DeriveRule::ExactFirstLetter:
      // For the hex width only the first digit counts: '2' gives 24 and anything else gives 80.
      return letter == first ? 0 : 1;
    case DeriveRule::LetterPosition: {
      const int choice = ChoiceOf(row, letter);
      // An unknown letter takes the last choice, so for "FRN" it means N, position 2.
      return choice < 0 ? LetterCount(row) - 1 : choice;
    }
    default:
      return 0;
  }
}

}  // namespace

// Overwrites the derived working values from the stored letters, so it has to run before the
// configuration file, switches or keys change them; a later call would undo changes that were made
// only in Modes.
void DeriveModes(int adapterKind) {
  for (const SettingRow& row : SettingsTable) {
    // These rows keep whatever Modes already holds. The skip also passes over the ignore list row,
    // whose NoEntry would index in front of SettingsBlock on the next line.
    if (row.derive == DeriveRule::None) continue;
    const int choice = DerivedChoice(row, SettingsBlock[row.entry].value[0]);
    // The working value only: the stored letters stay as they are.
    if (row.kind == SettingKind::Toggle) *row.flag = choice == 0;
    // The kind decides which pointer may be followed: a toggle row fills only flag, a choice or
    // width row only value, and the other one is null. A stored 'R' sets HiliteMode to 1.
    if (row.kind == SettingKind::Choice) *row.value = choice;
    if (row.kind == SettingKind::Width) *row.value = HexWidths[choice];
  }
  // EGA-class and monochrome adapters are never slow, whatever the letter says.
  if (adapterKind == 1 || adapterKind == 5) Modes.SlowVideo = false;
}
