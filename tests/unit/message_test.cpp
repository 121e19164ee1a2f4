/*
 * Checks what MessageBox and ErrorBox draw, where their text lands, which window they leave
 * current, and what happens to a key press and the old screen. Each test starts from a patterned
 * screen, draws a box and reads the cells back from video memory. The box stays at a fixed place,
 * so the tests name exact rows and columns. Input comes from the HeadlessScript queue, which must
 * be filled before a waiting box is opened.
 */
#include "ui/message.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/screen_probe.h"

namespace {

class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override { StartPatternScreen(); }
};

// Column of the first character of the text on its row, and the row.
struct Placed {
  int column;
  int row;
};

// Searches the rows from the top for the first ten characters only, so a text that wraps or runs
// on is still found. A text that is nowhere on the screen gives column 0, row 0, which no cell
// has.
Placed FindText(const std::string& text) {
  for (int y = 1; y <= 25; ++y) {
    const std::string row = RowText(y);
    const size_t at = row.find(text.substr(0, 10));
    if (at != std::string::npos) return {static_cast<int>(at) + 1, y};
  }
  return {0, 0};
}

TEST_F(MessageTest, MessageBoxCentresItsTextOnRowEleven) {
  struct Case {
    size_t length;
    int screenColumn;  // interior starts at column 6
  };
  // The left margin is (68 - length) div 2, never below 0: 10 characters give 29 blanks and column
  // 35, 66 give one, 67 and 69 none.
  const Case cases[] = {{10, 35}, {66, 7}, {67, 6}, {69, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    MessageBox(text, false, false);
    const Placed p = FindText(text);
    EXPECT_EQ(p.row, 11);
    EXPECT_EQ(p.column, c.screenColumn);
  }
}

TEST_F(MessageTest, AMessageLongerThanTheInteriorContinuesOnTheNextRow) {
  const std::string text = std::string(69, 'a') + "bcdef";
  MessageBox(text, false, false);
  EXPECT_EQ(RowText(11, 6, 74), std::string(69, 'a'));
  EXPECT_EQ(RowText(12, 6, 10), "bcdef");
  EXPECT_EQ(RowText(13, 5, 6), Cp437("╘═"));  // the box did not scroll
}

TEST_F(MessageTest, ANoteWithoutRestoreStaysAndLeavesItsInteriorAsTheWindow) {
  MessageBox("Loading files, please stand by . . .", false, false);
  EXPECT_EQ(RowText(9, 5, 21), Cp437("╒[ Information ]═"));
  EXPECT_EQ(CharAt(75, 13), 190);
  EXPECT_EQ(WindowLeft(), 6);
  EXPECT_EQ(WindowTop(), 10);
  EXPECT_EQ(WindowRight(), 74);
  EXPECT_EQ(WindowBottom(), 12);
  EXPECT_EQ(TextAttr, MainBack() << 4 | MainFore());
  WriteText("next");  // output that follows lands inside the box
  // The 36 characters start at column 22 and end at 57, so the cursor was left at 58.
  EXPECT_EQ(RowText(11, 22, 61), "Loading files, please stand by . . .next");
}

TEST_F(MessageTest, AWaitingBoxTakesOneKeyAndRestoresTheScreen) {
  const std::vector<uint8_t> before(VideoMemory, VideoMemory + VideoBytes);
  HeadlessScript.push_back(ScriptStep{KeyEvent{'q', 0}});
  // The second key is a sentinel: if the box took both keys, the read below could not return it.
  HeadlessScript.push_back(ScriptStep{KeyEvent{'r', 0}});
  MessageBox("Files are identical...", true, true);
  // 4000 bytes are 25 rows of 80 cells, two bytes each.
  EXPECT_EQ(std::memcmp(VideoMemory, before.data(), 4000), 0);
  EXPECT_EQ(HeadlessReadKey().code, 'r');  // exactly one key was consumed
  // Left on the screen, the box shows its waiting title; the saved image is the screen before it.
  HeadlessScript.push_back(ScriptStep{KeyEvent{'q', 0}});
  MessageBox("Files are identical...", true, false);
  EXPECT_EQ(RowText(9, 5, 75), Cp437("╒═════════════════[ Press any key to continue . . . ]"
                                     "═════════════════╕"));
  EXPECT_EQ(std::memcmp(Console.ScreenSaveArea, before.data(), 4000), 0);
}

TEST_F(MessageTest, ErrorBoxPlacesItsTextOnRowTwentyOneAndHandsBackRowsOneTo24) {
  struct Case {
    size_t length;
    int screenColumn;
  };
  // Here the column is 41 - length div 2: 68 and 69 both give 7, 70 gives 6, 20 gives 31.
  const Case cases[] = {{68, 7}, {69, 7}, {70, 6}, {20, 31}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text;
    for (size_t i = 0; i < c.length; ++i) text += static_cast<char>('A' + i % 26);
    ErrorBox("[ File Error ]", text);
    const Placed p = FindText(text);
    EXPECT_EQ(p.row, 21);
    EXPECT_EQ(p.column, c.screenColumn);
  }
  EXPECT_EQ(RowText(19, 5, 20), Cp437("╒[ File Error ]═"));
  EXPECT_EQ(WindowLeft(), 1);
  EXPECT_EQ(WindowTop(), 1);
  EXPECT_EQ(WindowRight(), 80);
  EXPECT_EQ(WindowBottom(), 24);
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
}

}  // namespace
