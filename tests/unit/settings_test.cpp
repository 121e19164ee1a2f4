#include "base/settings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The stored table is read by anything that looks for it in the program image: its layout must
// stay byte-exact.
TEST(SettingsBlock, IsTheByteExactDefaultsTable) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(SettingsBlock);
  ASSERT_EQ(sizeof SettingsBlock, 256u);
  EXPECT_EQ(bytes[0], 12);
  EXPECT_EQ(std::memcmp(bytes + 1, "Vals Start: \0\0\0", 15), 0);
  struct Expected {
    int entry;
    const char* label;
    unsigned char v0, v1;
  };
  const Expected table[] = {
      {1, "ForeColor 1->", 7, 0},      {2, "BackColor 1->", 0, 0},
      {3, "Help Fore 1->", 0, 0},      {4, "Help Back 1->", 7, 0},
      {5, "HiLi Fore 1->", 0, 0},      {6, "HiLi Back 1->", 7, 0},
      {7, "WSMode(T/F)->", 'F', ' '},  {8, "ASCMod(A/H)->", 'T', ' '},
      {9, "HexW(24/80)->", '2', '4'},  {10, "BlnkMo(T/F)->", 'T', ' '},
      {11, "ShowSp(T/F)->", 'T', ' '}, {12, "VidSpeed(S/F)", 'S', ' '},
      {13, "HiLi(F/R/N)->", 'R', ' '}, {14, "Scroll(P/O)->", 'O', ' '},
      {15, "BellOn(T/F)->", 'T', ' '},
  };
  for (const auto& e : table) {
    const unsigned char* entry = bytes + 16 * e.entry;
    EXPECT_EQ(entry[0], 13) << e.label;
    EXPECT_EQ(std::memcmp(entry + 1, e.label, 13), 0) << e.label;
    EXPECT_EQ(entry[14], e.v0) << e.label;
    EXPECT_EQ(entry[15], e.v1) << e.label;
  }
}

TEST(SettingsBlock, DefaultIgnoreSetIsTabLineFeedCarriageReturnAndBlank) {
  for (int c = 0; c < 256; ++c)
    EXPECT_EQ(InIgnoreSet(static_cast<uint8_t>(c)), c == 9 || c == 10 || c == 13 || c == 32) << c;
}

// Sets the letter of a settings entry.
void SetLetter(SettingsIndex entry, char letter) {
  SettingsBlock[entry].value[0] = letter;
}

TEST(DeriveModes, LettersGiveTheWorkingModes) {
  struct Case {
    char scroll, wordStar, hilite, speed, view, width;
    int adapter;
    bool parallel, wordStarOn;
    int hiliteMode;
    bool slow, ascii;
    int hexWidth;
  };
  const Case cases[] = {
      // The built-in letters: opposite, WordStar off, reversed, slow, hex view, 24-byte rows.
      {'O', 'F', 'R', 'S', 'T', '2', 0, false, false, 1, true, false, 24},
      // Lower case counts except for the view letter, which must be exactly 'A'.
      {'p', 't', 'f', 'f', 'a', '8', 0, true, true, 0, false, false, 80},
      {'P', 'T', 'N', 'F', 'A', '8', 3, true, true, 2, false, true, 80},
      // Any other highlight letter is normal; any width not starting with '2' is 80.
      {'O', 'F', 'x', 'S', 'H', 'x', 3, false, false, 2, true, false, 80},
      // EGA-class and monochrome adapters are never slow.
      {'O', 'F', 'R', 'S', 'A', '2', 1, false, false, 1, false, true, 24},
      {'O', 'F', 'R', 'S', 'A', '2', 5, false, false, 1, false, true, 24},
  };
  SettingsEntry saved[SettingsEntryCount];
  std::memcpy(saved, SettingsBlock, sizeof saved);
  for (const Case& c : cases) {
    SetLetter(ScrollEntry, c.scroll);
    SetLetter(WordStarEntry, c.wordStar);
    SetLetter(HiliteModeEntry, c.hilite);
    SetLetter(VideoSpeedEntry, c.speed);
    SetLetter(ViewEntry, c.view);
    SetLetter(HexWidthEntry, c.width);
    DeriveModes(c.adapter);
    EXPECT_EQ(Modes.ParallelScroll, c.parallel) << c.scroll;
    EXPECT_EQ(Modes.WordStarMode, c.wordStarOn) << c.wordStar;
    EXPECT_EQ(Modes.HiliteMode, c.hiliteMode) << c.hilite;
    EXPECT_EQ(Modes.SlowVideo, c.slow) << c.speed << c.adapter;
    EXPECT_EQ(Modes.AsciiMode, c.ascii) << c.view;
    EXPECT_EQ(Modes.HexWidth, c.hexWidth) << c.width;
    EXPECT_EQ(MainFore(), 7);  // no colour changes
  }
  std::memcpy(SettingsBlock, saved, sizeof SettingsBlock);
  Modes = {};
}

}  // namespace
