#include "ui/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/screen_probe.h"

namespace {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartPatternScreen(); }
  void TearDown() override {
    Console = {};
    SetTextMode(25);
  }
};

std::string Blanks(int n) {
  return std::string(static_cast<size_t>(n), ' ');
}

struct BoxCase {
  int x1, y1, x2, y2;
};

// Every frame cell of the box, and every cell outside it still holding the pattern.
void ExpectFrameOnly(const BoxCase& b, const std::vector<uint8_t>& before) {
  const std::string top = Cp437("╒") + std::string(b.x2 - b.x1 - 1, '\xCD') + Cp437("╕");
  EXPECT_EQ(RowText(b.y1, b.x1, b.x2), top);
  for (int y = b.y1 + 1; y < b.y2; ++y) {
    EXPECT_EQ(CharAt(b.x1, y), 179) << "row " << y;
    EXPECT_EQ(CharAt(b.x2, y), 179) << "row " << y;
    EXPECT_EQ(RowText(y, b.x1 + 1, b.x2 - 1), std::string(b.x2 - b.x1 - 1, ' ')) << "row " << y;
  }
  const std::string bottom = Cp437("╘") + std::string(b.x2 - b.x1 - 1, '\xCD') + Cp437("╛");
  EXPECT_EQ(RowText(b.y2, b.x1, b.x2), bottom);
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x) {
      if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) continue;
      const size_t at = static_cast<size_t>(((y - 1) * 80 + (x - 1)) * 2);
      ASSERT_EQ(VideoMemory[at], before[at]) << "cell " << x << "," << y << " changed";
    }
}

TEST_F(ScreenTest, BoxesAreDrawnWholeWithoutScrollingAndTheInteriorBecomesTheWindow) {
  const BoxCase cases[] = {
      {1, 1, 80, 25},    // the screen's last cell is the corner
      {1, 23, 80, 25},   // sides and bottom on the last rows
      {60, 20, 80, 25},  // last column and last row
      {10, 5, 30, 10},   // anywhere
      {1, 1, 4, 4},      // small
  };
  for (const BoxCase& b : cases) {
    SCOPED_TRACE(::testing::Message() << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2);
    FillPattern();
    const std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
    DrawBox(b.x1, b.y1, b.x2, b.y2, "", 14, 1);
    ExpectFrameOnly(b, before);
    EXPECT_EQ(AttrAt(b.x2, b.y2), 0x1E);
    EXPECT_EQ(WindowLeft(), b.x1 + 1);
    EXPECT_EQ(WindowTop(), b.y1 + 1);
    EXPECT_EQ(WindowRight(), b.x2 - 1);
    EXPECT_EQ(WindowBottom(), b.y2 - 1);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    WriteText("XY");  // text lands inside the box
    EXPECT_EQ(CharAt(b.x1 + 1, b.y1 + 1), 'X');
    EXPECT_EQ(AttrAt(b.x1 + 1, b.y1 + 1), 0x1E);
  }
}

TEST_F(ScreenTest, TitlesAreCutToFitTheTopBorder) {
  struct Case {
    const char* name;
    std::string title;
    std::string topRow;  // columns 10..30 of row 5 for the box 10,5,30,9 (width 20)
  };
  const Case cases[] = {
      {"short", "[ T ]", Cp437("╒[ T ]══════════════╕")},
      {"width - 1", "ABCDEFGHIJKLMNOPQRS", Cp437("╒ABCDEFGHIJKLMNOPQRS╕")},
      // Exactly as wide as the box: it reaches column x2 and no corner is visible.
      {"width", "ABCDEFGHIJKLMNOPQRST", Cp437("╒ABCDEFGHIJKLMNOPQRST")},
      // Longer: cut to width - 4, then three border characters and the corner.
      {"longer", "ABCDEFGHIJKLMNOPQRSTU", Cp437("╒ABCDEFGHIJKLMNOP═══╕")},
      {"over 80", std::string(100, 'x'), Cp437("╒xxxxxxxxxxxxxxxx═══╕")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern();
    DrawBox(10, 5, 30, 9, c.title, 7, 0);
    EXPECT_EQ(RowText(5, 10, 30), c.topRow);
    EXPECT_EQ(CharAt(10, 6), 179);  // the side covers what wrapped past the right edge
    EXPECT_EQ(CharAt(31, 5), static_cast<uint8_t>('a' + ((5 - 1) * 80 + 30) % 26));
  }
}

TEST_F(ScreenTest, ExplodeBoxEndsLikeDrawBoxWithItsFramesInsideTheBox) {
  const BoxCase cases[] = {{5, 9, 75, 13}, {1, 1, 80, 25}, {25, 7, 55, 11}, {30, 3, 33, 20}};
  for (const BoxCase& b : cases) {
    SCOPED_TRACE(::testing::Message() << b.x1 << "," << b.y1 << "," << b.x2 << "," << b.y2);
    FillPattern();
    DrawBox(b.x1, b.y1, b.x2, b.y2, "[ Title ]", 3, 4);
    const std::vector<uint8_t> drawn(VideoMemory, VideoMemory + VideoBytes);
    FillPattern();
    ExplodeBox(b.x1, b.y1, b.x2, b.y2, "[ Title ]", 3, 4);
    EXPECT_EQ(std::memcmp(VideoMemory, drawn.data(), VideoBytes), 0);
    EXPECT_EQ(WindowLeft(), b.x1 + 1);
    EXPECT_EQ(WindowBottom(), b.y2 - 1);
    EXPECT_EQ(TextAttr, 0x43);
  }
}

TEST_F(ScreenTest, ExplodeBoxWithAZeroHalfSizeStillDrawsTheFirstThreeByThreeFrame) {
  // halfW 0: the first frame (columns 39..41 around the centre 40,12) sticks out of the box.
  ExplodeBox(40, 10, 40, 15, "", 7, 0);
  EXPECT_EQ(CharAt(39, 11), 213);
  EXPECT_EQ(CharAt(41, 11), 184);
  EXPECT_EQ(CharAt(41, 13), 190);
  // halfH 0: the first frame over rows 11..13 around 30,12, then flat boxes on row 12.
  FillPattern();
  ExplodeBox(10, 12, 50, 12, "", 7, 0);
  EXPECT_EQ(CharAt(29, 11), 213);
  EXPECT_EQ(CharAt(31, 11), 184);
  EXPECT_EQ(CharAt(29, 13), 212);
  EXPECT_EQ(CharAt(50, 12), 190);
}

TEST_F(ScreenTest, CenterLineBlanksTheRowAndCentresTheText) {
  struct Case {
    const char* name;
    int width;
    std::string text;
    std::string row;  // interior columns 1..24 of row 2
  };
  const Case cases[] = {
      {"centred", 20, "abc", "x" + Blanks(6) + "abc" + Blanks(10) + "xxxx"},
      {"width - 2", 10, "abcdefgh", "abcdefgh" + Blanks(2) + std::string(14, 'x')},
      // width - 1 or more: column 0 is outside the window, the text follows the blanks.
      {"width - 1", 10, "abcdefghi", "x" + Blanks(9) + "abcdefghi" + "xxxxx"},
      {"longer", 6, "abcdefghijk", "x" + Blanks(5) + "abcdefghijk" + "xxxxxxx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetWindow(11, 5, 40, 8);
    for (int x = 11; x <= 40; ++x) CellAt(x, 6)[0] = 'x';
    CenterLine(2, c.width, c.text);
    EXPECT_EQ(RowText(6, 11, 34), c.row);
  }
}

TEST_F(ScreenTest, WindowStateIsOneSlot) {
  SetWindow(10, 5, 40, 15);
  GotoXY(7, 3);
  SetTextColor(2);
  SetTextBackground(1);
  SaveWindowState();
  SetWindow(1, 1, 80, 25);
  SetTextColor(7);
  SetTextBackground(0);
  RestoreWindowState();
  EXPECT_EQ(WindowLeft(), 10);
  EXPECT_EQ(WindowTop(), 5);
  EXPECT_EQ(WindowRight(), 40);
  EXPECT_EQ(WindowBottom(), 15);
  EXPECT_EQ(WhereX(), 7);
  EXPECT_EQ(WhereY(), 3);
  EXPECT_EQ(TextAttr, 0x12);

  SetWindow(2, 2, 5, 5);
  SaveWindowState();  // replaces the first
  SetWindow(1, 1, 80, 25);
  RestoreWindowState();
  EXPECT_EQ(WindowLeft(), 2);
  EXPECT_EQ(WindowRight(), 5);
}

TEST_F(ScreenTest, SaveAndRestoreScreenCopyExactlyOneScreen) {
  SetTextMode(50);
  FillPattern();
  const std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
  Console.ScreenBytes = 25 * 160;
  SaveScreen();
  std::memset(VideoMemory, 0, VideoBytes);
  RestoreScreen();
  EXPECT_EQ(std::memcmp(VideoMemory, before.data(), 4000), 0);
  EXPECT_EQ(VideoMemory[4000], 0);  // row 26 is not part of a 25-row screen

  Console.ScreenBytes = 49 * 160;
  FillPattern();
  SaveScreen();
  std::memset(VideoMemory, 0, VideoBytes);
  RestoreScreen();
  EXPECT_EQ(std::memcmp(VideoMemory, before.data(), 49 * 160), 0);
}

}  // namespace
