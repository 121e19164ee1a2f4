// The byte values box as the user sees it: the boxes on both sides of the current rows, the values
// following the cursor keys, Esc giving back the screen, and I refused in the text view.
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

bool SameScreen(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  return a.cells == b.cells && a.cursorX == b.cursorX && a.cursorY == b.cursorY;
}

// The cells of screen row y (characters and attributes).
std::vector<uint8_t> RowCells(const ScreenSnapshot& shot, int y) {
  return {shot.cells.begin() + (y - 1) * 160, shot.cells.begin() + y * 160};
}

// The settings the program starts with, but for the bell, which sounds.
constexpr char BellConfig[] =
    " 7\r\n 0\r\n 0\r\n 7\r\n 0\r\n 7\r\nFalse\r\nHex\r\n24\r\nFalse\r\n09 0A 0D 20 \r\nFalse\r\n"
    "Slow\r\nR\r\nO\r\nTrue\r\n";

// File 1 begins with a NaN and a negative infinity (four-byte floats, little-endian) and goes on
// for 3000 bytes; file 2 holds only six bytes, so its wider values run past its end.
class CursorValuesScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string one = {'\x00', '\x00', '\xC0', '\x7F', '\x00', '\x00', '\x80', '\xFF'};
    for (int i = 8; i < 3000; ++i) one += static_cast<char>(i * 7 % 256);
    Write("a.bin", one);
    Write("b.bin", "\x01\x02\x03\x04\x05\x06");
    Write("a.txt", NumberedLines("text", 40));
    Write("b.txt", NumberedLines("text", 40));
    Write("bell.cnf", BellConfig);
  }
};

TEST_F(CursorValuesScreens, TheBoxesShowBothFilesAtTheirCursors) {
  const auto r = Play(Run({"a.bin", "b.bin"}, {Snap(), Key('I'), Snap(), Key('i'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_PICTURE(r.snapshots[1], "cursor_values_open");
  const ScreenSnapshot& shot = r.snapshots[1];
  EXPECT_TRUE(Shows(shot, "[ File 1 at 0 ]"));
  EXPECT_TRUE(Shows(shot, "[ File 2 at 0 ]"));
  // File 1: a NaN little-endian, a denormal big-endian; file 2: six bytes, too few for eight.
  EXPECT_TRUE(
      Shows(shot, "f32                NaN        6.9055e-41     1.5399896e-36     2.3879393e-38"));
  EXPECT_TRUE(
      Shows(shot, "u16                  0                 0               513               258"));
  EXPECT_TRUE(
      Shows(shot, "f64 le            -1.40444842999607e+306                                   -"));
  // I again closes the boxes as Esc does: the screen is as it was.
  EXPECT_TRUE(SameScreen(r.snapshots[0], r.snapshots[2]));
}

// Each cursor key moves what it moves on the comparison screen, and the values, the heads and the
// position fields go with it; Esc then leaves the screen those keys leave without the boxes.
TEST_F(CursorValuesScreens, TheValuesFollowTheCursorKeys) {
  const struct {
    const char* what;
    std::vector<ScriptStep> keys;
    const char* head1;
    const char* head2;
    const char* value;  // a row of the boxes that shows where the cursors are
  } cases[] = {
      {"Ctrl-Right: file 2",
       {Key(KeyCtrlRight)},
       "[ File 1 at 0 ]",
       "[ File 2 at 1 ]",
       "u16                  0                 0               770               515"},
      {"Right: file 1",
       {Key(KeyRight), Key(KeyRight), Key(KeyRight), Key(KeyRight)},
       "[ File 1 at 4 ]",
       "[ File 2 at 0 ]",
       "f32               -Inf        4.6275e-41"},
      {"Ctrl-Shift-Right: both",
       {Key(KeyCtrlRight, ShiftCtrl | ShiftLeft)},
       "[ File 1 at 1 ]",
       "[ File 2 at 1 ]",
       "u8                   0                 0                 2                 2"},
      {"Shift-6 and Shift-Right are Ctrl-Right",
       {Key('6', ShiftLeft), Key(KeyCtrlRight), Key(KeyRight, ShiftLeft)},
       "[ File 1 at 0 ]",
       "[ File 2 at 3 ]",
       "u32         2143289344             49279                 -                 -"},
      {"file 2 near its end",
       {Key(KeyCtrlRight), Key(KeyCtrlRight), Key(KeyCtrlRight), Key(KeyCtrlRight),
        Key(KeyCtrlRight)},
       "[ File 1 at 0 ]",
       "[ File 2 at 5 ]",
       "u16                  0                 0                 -                 -"},
      {"Ctrl-Left on the first byte wraps to the row's last",
       {Key(KeyCtrlLeft)},
       "[ File 1 at 0 ]",
       "[ File 2 at 5 ]",
       "u8                   0                 0                 6                 6"},
      {"Down: both rows, file 2 onto its end",
       {Key(KeyDown)},
       "[ File 1 at 24 ]",
       "[ File 2 at its end ]",
       "u8                 168               168                 -                 -"},
      {"End and Home: file 1's row",
       {Key(KeyEnd), Key(KeyEnd), Key(KeyHome)},
       "[ File 1 at 24 ]",
       "[ File 2 at 0 ]",
       "u8                 168               168                 1                 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptStep> withBoxes = {Key('I')};
    Append(withBoxes, c.keys);
    withBoxes.push_back(Snap());
    withBoxes.push_back(Key(KeyEsc));
    withBoxes.push_back(Snap());
    std::vector<ScriptStep> without = c.keys;
    without.push_back(Snap());
    const auto r = Play(Run({"a.bin", "b.bin"}, withBoxes));
    const auto plain = Play(Run({"a.bin", "b.bin"}, without));
    ASSERT_EQ(r.snapshots.size(), 2u);
    ASSERT_EQ(plain.snapshots.size(), 1u);
    const ScreenSnapshot& open = r.snapshots[0];
    EXPECT_TRUE(Shows(open, c.head1)) << RenderPicture(open);
    EXPECT_TRUE(Shows(open, c.head2));
    EXPECT_TRUE(Shows(open, c.value));
    // The position fields in the frames moved with the cursors while the boxes were open.
    EXPECT_EQ(Cells(open, 1, 1, 15), Cells(plain.snapshots[0], 1, 1, 15));
    EXPECT_EQ(Cells(open, 1, 23, 15), Cells(plain.snapshots[0], 1, 23, 15));
    EXPECT_TRUE(SameScreen(r.snapshots[1], plain.snapshots[0])) << RenderPicture(r.snapshots[1]);
  }
}

// Wherever the screen has room the current rows stay in view: on every height, in both layouts,
// in both hex widths, the current rows, the frame lines and the status lines are what they were.
TEST_F(CursorValuesScreens, TheCurrentRowsStayInViewOnEveryScreen) {
  const struct {
    int rows;    // of the terminal
    int layout;  // rows the comparison screen is laid out for
    std::vector<std::string> args;
    std::vector<ScriptStep> before;  // keys before I
  } cases[] = {
      {25, 25, {"a.bin", "b.bin"}, {}},
      {25, 25, {"a.bin", "b.bin"}, {Key('S')}},  // the parallel layout
      {24, 25, {"a.bin", "b.bin"}, {}},
      {43, 43, {"a.bin", "b.bin"}, {}},
      {50, 49, {"a.bin", "b.bin"}, {Key('S')}},
      {25, 25, {"--hex80", "a.bin", "b.bin"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.rows << " rows, " << c.args[0] << ", " << c.before.size() << " keys first");
    std::vector<ScriptStep> script = c.before;
    Append(script, {Snap(), Key('I'), Snap()});
    const auto r = Play(Run(c.args, script, c.rows));
    ASSERT_EQ(r.snapshots.size(), 2u);
    const ScreenSnapshot& before = r.snapshots[0];
    const ScreenSnapshot& open = r.snapshots[1];
    const int middle = (c.layout - 1) / 2;
    for (int y : {1, middle - 1, middle, middle + 1, c.layout - 2})
      EXPECT_EQ(RowCells(before, y), RowCells(open, y)) << "row " << y;
    for (int y = c.layout - 1; y <= before.rows; ++y)
      EXPECT_EQ(RowCells(before, y), RowCells(open, y)) << "row " << y;
    EXPECT_TRUE(Shows(open, "[ File 2 at 0 ]")) << RenderPicture(open);
    EXPECT_TRUE(Shows(open, " s64 be"));
  }
}

// Zoomed, the boxes show the zoomed file alone, below its current row.
TEST_F(CursorValuesScreens, ZoomedTheBoxesShowTheZoomedFile) {
  const auto one = Play(Run({"a.bin", "b.bin"}, {Key('Z'), Key('1'), Key('I'), Snap()}));
  ASSERT_EQ(one.snapshots.size(), 1u);
  EXPECT_PICTURE(one.snapshots[0], "cursor_values_zoomed");
  const auto two = Play(Run({"a.bin", "b.bin"}, {Key('Z'), Key('2'), Key('I'), Key(KeyRight),
                                                 Key(KeyRight), Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(two.snapshots.size(), 2u);
  EXPECT_TRUE(Shows(two.snapshots[0], "[ File 2 at 2 ]"));
  EXPECT_FALSE(Shows(two.snapshots[0], "[ File 1"));
  EXPECT_EQ(Cells(two.snapshots[1], 9, 23, 6), "     2");
  EXPECT_FALSE(Shows(two.snapshots[1], "Byte Values"));
  const auto single = Play(Run({"-1", "a.bin"}, {Key('I'), Snap()}));
  ASSERT_EQ(single.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(single.snapshots[0], "[ File 1 at 0 ]"));
}

// In the text view I only beeps; with the boxes open the page keys and keys of no use beep and
// move nothing.
TEST_F(CursorValuesScreens, WhatIsRefusedBeepsAndLeavesTheScreen) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<ScriptStep> keys;  // after the first snapshot
    long bells;
  } cases[] = {
      {"I in the text view", {"--text", "a.txt", "b.txt"}, {Key('I')}, 1},
      {"a page key in the boxes", {"a.bin", "b.bin"}, {Key(KeyCtrlPgDn)}, 1},
      {"a key of no use in the boxes", {"a.bin", "b.bin"}, {Key('*'), Key('Q')}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--config", "bell.cnf"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const bool boxes = c.args[0] != std::string("--text");
    std::vector<ScriptStep> script;
    if (boxes) script.push_back(Key('I'));
    script.push_back(Snap());
    Append(script, c.keys);
    script.push_back(Snap());
    const auto r = Play(Run(args, script));
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].bells - r.snapshots[0].bells, c.bells);
    EXPECT_TRUE(SameScreen(r.snapshots[0], r.snapshots[1])) << RenderPicture(r.snapshots[1]);
  }
}

}  // namespace
