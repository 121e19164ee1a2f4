/*
 * Draws the comparison screen from windows filled by hand and checks the result cell by cell. Each
 * layout test sets Modes, Comparison and Paths, builds the two FileWindow buffers in the form the
 * drawing code reads, calls RedrawScreen or a single drawing routine, and reads characters and
 * attributes back with RowText, CharAt and AttrAt. The settings, console and video state are
 * global, so the fixture resets them around each test. Modes must be set before a hex window is
 * built, and a window's current row after it, because building depends on the row width and clears
 * the window.
 */
#include "display/screen_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/screen.h"
#include "unit/screen_probe.h"
#include "windows/file_window.h"

namespace {

// The 28 leading blanks centre the 23 characters of the marker in an 80-column row; the row holds
// 51 characters, and the drawing fills the rest with blanks.
const std::string TextMarker = std::string(28, ' ') + ">>>>> End of File <<<<<";
// Exactly 24 characters, so the marker fills one 24-byte hex row and needs no terminator or
// length.
const std::string Hex24Marker = ">>>   Hex File End   <<<";
// 28 + 23 + 29 = 80 characters, one whole row of the wide hex view.
const std::string Hex80Marker =
    std::string(28, ' ') + ">>>   End Of File   <<<" + std::string(29, ' ');

// Empties a window by hand, keeping the storage it owns.
uint8_t* ResetWindow(FileWindow& w) {
  // The two buffer pointers are taken out first because assigning a fresh FileWindow overwrites
  // every field; without this the window would lose its storage. Clearing WindowBytes afterwards
  // leaves no row of an earlier case behind.
  uint8_t* rows = w.rowBuffer;
  uint8_t* cache = w.readCache;
  w = FileWindow{};
  w.rowBuffer = rows;
  w.readCache = cache;
  std::memset(rows, 0, WindowBytes);
  return rows;
}

// A text window holding all of `lines` (each at most 80 characters) and the end marker row.
void BuildTextWindow(FileWindow& w, const std::vector<std::string>& lines) {
  uint8_t* buffer = ResetWindow(w);
  auto put = [&](size_t i, const std::string& text, int64_t line) {
    buffer[i * AsciiStride] = static_cast<uint8_t>(text.size());
    std::memcpy(buffer + i * AsciiStride + 1, text.data(), text.size());
    w.rowLine[i] = line;
  };
  for (size_t i = 0; i < lines.size(); ++i) put(i, lines[i], static_cast<int64_t>(i) + 1);
  put(lines.size(), TextMarker, 0);
  w.lastRow = static_cast<int64_t>(lines.size());
  w.atEnd = true;
}

// A hex window holding all of `bytes` in rows of HexWidth and the end marker row.
void BuildHexWindow(FileWindow& w, const std::string& bytes) {
  // Hex rows have no length byte, so lastRow and lastByteIndex tell where the data ends. With 100
  // bytes at width 80, rows is (100 + 79) / 80 = 2 and lastByteIndex is 99 % 80 = 19. The marker
  // goes into the row after the data. HexWidth must already have its final value, since it decides
  // the row count, the place of the marker and which marker is used.
  uint8_t* buffer = ResetWindow(w);
  std::memcpy(buffer, bytes.data(), bytes.size());
  const int64_t rows = (static_cast<int64_t>(bytes.size()) + Modes.HexWidth - 1) / Modes.HexWidth;
  for (int64_t i = 0; i < rows; ++i) w.rowLine[i] = i + 1;
  const std::string& marker = Modes.HexWidth == 24 ? Hex24Marker : Hex80Marker;
  std::memcpy(buffer + rows * Modes.HexWidth, marker.data(), marker.size());
  w.lastRow = rows;
  // Empty data is handled apart because size() - 1 would wrap round in unsigned arithmetic.
  w.lastByteIndex = bytes.empty() ? 0 : static_cast<int>((bytes.size() - 1) % Modes.HexWidth);
  w.atEnd = true;
}

// Cuts as well as fills: text longer than `n` loses its tail, so an expected row has exactly `n`
// characters.
std::string Pad(const std::string& s, size_t n = 80) {
  return s.size() >= n ? s.substr(0, n) : s + std::string(n - s.size(), ' ');
}

// The help line as shown: the separator at column 71 is overwritten by the print-screen cell.
std::string HelpShown(std::string help) {
  // Index 70 is column 71, so the help text must have at least 71 characters.
  help[70] = '\x14';
  return Pad(help);
}

// Successive codes starting at `from`; Bytes(0x3E, 24) runs from '>' to 'U'. Adding a char at a
// time lets the string hold zero bytes.
std::string Bytes(int from, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += static_cast<char>(from + i);
  return s;
}

// An attribute holds the background in its high half and the foreground in its low half: 1 * 16 +
// 7 = 0x17. These values match the colours that SetUp stores, and the tests add 0x80 for blinking.
constexpr uint8_t Main = 0x17;      // light grey on blue
constexpr uint8_t Hilite = 0x4E;    // yellow on red
// Main with its two halves exchanged.
constexpr uint8_t Reversed = 0x71;  // blue on light grey

// Gives each test an 80 by 25 screen, known colours, default modes and two short file names, and
// puts the global state back afterwards.
class LayoutTest : public ::testing::Test {
 protected:
  SettingsEntry savedBlock[SettingsEntryCount];  // the stored colours, which SetUp changes
  void TearDown() override {
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    Modes = {};
    Comparison = {};
    Console = {};
    Paths = {};
    Rows(25);
  }
  void SetUp() override {
    Headless = true;
    // The copy has to come before the colour entries change, or TearDown would restore the test
    // colours.
    std::memcpy(savedBlock, SettingsBlock, sizeof savedBlock);
    SetColourEntry(MainForeEntry, 7);
    SetColourEntry(MainBackEntry, 1);
    SetColourEntry(HiliteForeEntry, 14);
    SetColourEntry(HiliteBackEntry, 4);
    Modes = {};
    Comparison = {};
    Console = {};
    Paths.Name1 = "one.txt";
    Paths.Name2 = "two.txt";
    // Comes after Console is reset, which would otherwise wipe the row count and geometry set
    // here.
    Rows(25);
  }
  // Keeps the console's row count, the text mode and the pane geometry in step; a test that
  // changes the screen height goes through here.
  void Rows(int rows) {
    Console.ScreenRows = rows;
    SetTextMode(rows);
    SetGeometry(80, rows);
  }
  // The files differ in length so that their end markers fall at different distances from the
  // middle line.
  void TwoTextFiles() {
    BuildTextWindow(Comparison.WindowOne, {"alpha", "beta", "gamma"});
    BuildTextWindow(Comparison.WindowTwo, {"one", "two"});
  }
};

// On 25 rows there are two frame lines, two panes of 10, the middle line, the help line and the
// status line: 2 + 20 + 1 + 2 = 25. The middle row is therefore PaneRows + 2. The image takes two
// bytes a cell, so 80 * 25 * 2 = 4000.
TEST(GeometryTest, PanesFollowTheRowCount) {
  struct Case {
    int rows, paneRows, middleRow, screenBytes;
  };
  // 24 rows are laid out as 25 without the key help line; the screen image is one row shorter.
  for (const Case& c : {Case{24, 10, 12, 3840}, Case{25, 10, 12, 4000}, Case{43, 19, 21, 6880},
                        Case{49, 22, 24, 7840}}) {
    SetGeometry(80, c.rows);
    EXPECT_EQ(Console.PaneRows, c.paneRows);
    EXPECT_EQ(Console.MiddleRow, c.middleRow);
    EXPECT_EQ(Console.ScreenBytes, c.screenBytes);
  }
  // This test has no fixture to tidy up after it, so the usual geometry is put back by hand.
  SetGeometry(80, 25);
}

// In the opposite layout both files start at the middle line and run away from it: file 1 upwards
// from row 11, file 2 downwards from row 13. The expected lines of file 1 therefore stand in
// reverse order, with its marker on top at row 8.
TEST_F(LayoutTest, FullRedrawOfTwoTextPanesInTheOppositeLayout) {
  TwoTextFiles();
  RedrawScreen(true);
  // 26 entries let the index be the screen row; entry 0 is unused and entries left empty stand for
  // blank rows.
  std::vector<std::string> expected(26);
  expected[1] = Cp437("╒[Line:      1][ File 1:  one.txt ]") + std::string(44, '\xCD') + Cp437("╕");
  for (int y = 2; y <= 7; ++y) expected[y] = "";
  expected[8] = TextMarker;
  expected[9] = "gamma";
  expected[10] = "beta";
  expected[11] = "alpha";
  expected[12] = Cp437("╞") + std::string(78, '\xCD') + Cp437("╡");
  expected[13] = "one";
  expected[14] = "two";
  expected[15] = TextMarker;
  expected[23] =
      Cp437("╘[Line:      1][ File 2:  two.txt ]") + std::string(44, '\xCD') + Cp437("╛");
  expected[24] = HelpShown(
      Cp437("*=Next Mismtch♦↑↓=Both 1♦+/-=BothPg♦Home/End=1 Up/Dn♦PgUp/PgDn=2 Up/Dn♦C=Config"));
  expected[25] = "[F1] Help [B]lnkIg WS:[O]ff Mirrorpane V1.2          [Z]oom: No    [Q] to Quit";
  for (int y = 1; y <= 25; ++y) EXPECT_EQ(RowText(y), Pad(expected[y])) << "row " << y;

  EXPECT_EQ(AttrAt(1, 11), Hilite);  // current rows
  EXPECT_EQ(AttrAt(80, 13), Hilite);
  EXPECT_EQ(AttrAt(1, 10), Main);
  EXPECT_EQ(AttrAt(9, 1), Hilite);  // position fields
  EXPECT_EQ(AttrAt(14, 23), Hilite);
  EXPECT_EQ(AttrAt(15, 23), Main);
  EXPECT_EQ(AttrAt(29, 25), Reversed);  // "Mirrorpane V1.2"
  EXPECT_EQ(AttrAt(43, 25), Reversed);
  EXPECT_EQ(AttrAt(44, 25), Main);
  EXPECT_EQ(AttrAt(11, 25), Main);  // "[B]" while blanks count
  EXPECT_EQ(CharAt(71, 24), 20);
  EXPECT_EQ(AttrAt(71, 24), Reversed);  // print screen works
  EXPECT_EQ(AttrAt(70, 24), Main);
}

// The current row of file 1 takes the place of the separator, next to file 2's current row below
// it. The pane still shows 10 rows: one on row 12 and nine on rows 2 to 10, which is why row 11
// stays empty.
TEST_F(LayoutTest, ParallelLayoutShowsFileOneOnTheMiddleLineAndLeavesTheRowAboveBlank) {
  Modes.ParallelScroll = true;
  TwoTextFiles();
  RedrawScreen(true);
  EXPECT_EQ(RowText(12), Pad("alpha"));
  EXPECT_EQ(AttrAt(1, 12), Hilite);
  EXPECT_EQ(RowText(2), Pad("beta"));
  EXPECT_EQ(RowText(3), Pad("gamma"));
  EXPECT_EQ(RowText(4), Pad(TextMarker));
  EXPECT_EQ(RowText(11), Pad(""));
  EXPECT_EQ(RowText(13), Pad("one"));
}

TEST_F(LayoutTest, ZoomedOnFileTwoTheTitleAndPositionAreOnTheLowerFrameLine) {
  Comparison.Zoomed = true;
  Comparison.ZoomFile = 2;
  TwoTextFiles();
  Comparison.WindowTwo.currentRow = 1;
  RedrawScreen(true);
  EXPECT_EQ(RowText(1), Cp437("╒") + std::string(78, '\xCD') + Cp437("╕"));
  EXPECT_EQ(RowText(23, 1, 36), Cp437("╘[Line:      2 ][ File 2:  two.txt ]"));
  EXPECT_EQ(AttrAt(9, 23), Hilite);
  EXPECT_EQ(RowText(2), Pad("two"));
  EXPECT_EQ(RowText(3), Pad(TextMarker));
  EXPECT_EQ(RowText(4), Pad(""));
  EXPECT_EQ(RowText(24),
            HelpShown(Cp437("PgUp/PgDn= 1 Line Up/Dn♦^PgUp/^PgDn= 1 Page Up/Dn♦ T=Go to Top of "
                            "file♦C=Config")));
  EXPECT_EQ(RowText(25, 54, 63), "[Z]oom: 2 ");
}

// The print-screen cell takes the main colours when the status is 1 and the reversed ones when it
// is 0. A single file and a zoomed pane share the same help text, but only the zoomed pane has a
// zoom indicator on the status line.
TEST_F(LayoutTest, HelpLineAndPrintScreenCell) {
  const std::string oneFile =
      Cp437("Home/End=One Line Up/Dn♦^Home/^End=One Page Up/Dn♦ T=Go to Top of file♦C=Config");
  struct Case {
    bool single, zoomed;
    int zoomFile;
    uint8_t printScreen;
    std::string help;
    uint8_t pilcrowAttr;
  };
  const Case cases[] = {
      {true, true, 1, 1, oneFile, Main},
      {false, true, 1, 0, oneFile, Reversed},
  };
  TwoTextFiles();
  for (const Case& c : cases) {
    Comparison.SingleFile = c.single;
    Comparison.Zoomed = c.zoomed;
    Comparison.ZoomFile = c.zoomFile;
    Console.PrintScreenStatus = c.printScreen;
    RedrawScreen(true);
    // Checks the table itself: Cp437 turns each multi-byte symbol into one character, so the
    // length counts columns.
    EXPECT_EQ(c.help.size(), 79u);
    EXPECT_EQ(RowText(24), HelpShown(c.help));
    EXPECT_EQ(AttrAt(71, 24), c.pilcrowAttr);
    EXPECT_EQ(RowText(25, 54, 62), c.single ? std::string(9, ' ') : "[Z]oom: 1");
  }
}

// RedrawScreen(false) must still bring the indicators up to date. "[O]n" is expected with one more
// blank than "[O]ff", so that the shorter word covers the old one and the text after it keeps its
// column.
TEST_F(LayoutTest, StatusIndicatorsAreRefreshedByAPanesOnlyRedraw) {
  Modes.AsciiMode = false;
  TwoTextFiles();
  // The hex windows replace the text ones just built, because the hex view reads rows without
  // length bytes.
  BuildHexWindow(Comparison.WindowOne, "abc");
  BuildHexWindow(Comparison.WindowTwo, "abd");
  RedrawScreen(true);
  EXPECT_EQ(RowText(25),
            Pad("[F1] Help [B]lnkIg WS:[O]ff Mirrorpane V1.2 [D]ispSp [Z]oom: No    [Q] "
                "to Quit"));
  Modes.IgnoreChars = true;
  Modes.WordStarMode = true;
  Modes.ShowSpecialChars = true;
  RedrawScreen(false);
  EXPECT_EQ(RowText(25, 1, 52), "[F1] Help [B]lnkIg WS:[O]n  Mirrorpane V1.2 [D]ispSp");
  EXPECT_EQ(AttrAt(11, 25), Reversed);
  EXPECT_EQ(AttrAt(45, 25), Reversed);
  EXPECT_EQ(AttrAt(14, 25), Main);
}

TEST_F(LayoutTest, TallScreensUseEveryPaneRow) {
  Rows(49);
  std::vector<std::string> lines;
  for (int i = 1; i <= 60; ++i) lines.push_back("line " + std::to_string(i));
  BuildTextWindow(Comparison.WindowOne, lines);
  BuildTextWindow(Comparison.WindowTwo, lines);
  Modes.ParallelScroll = true;
  RedrawScreen(true);
  EXPECT_EQ(RowText(24), Pad("line 1"));  // middle row
  EXPECT_EQ(RowText(2), Pad("line 2"));
  EXPECT_EQ(RowText(22), Pad("line 22"));
  EXPECT_EQ(RowText(23), Pad(""));
  EXPECT_EQ(RowText(25), Pad("line 1"));
  EXPECT_EQ(RowText(46), Pad("line 22"));
  EXPECT_EQ(RowText(47, 1, 1), Cp437("╘"));
  Comparison.Zoomed = true;
  RedrawScreen(true);
  EXPECT_EQ(RowText(2), Pad("line 1"));
  EXPECT_EQ(RowText(46), Pad("line 45"));
  EXPECT_EQ(RowText(47, 1, 1), Cp437("╘"));
}

TEST_F(LayoutTest, TextRowsShowEveryByteAsItsGlyph) {
  std::string row = "a\tb";
  row += '\r';
  row += '\n';
  row += '\x07';
  // Added as a single character because a zero inside a string literal would end the string there.
  row += '\0';
  row += '\xFF';
  BuildTextWindow(Comparison.WindowOne, {row});
  BuildTextWindow(Comparison.WindowTwo, {""});
  RedrawScreen(true);
  EXPECT_EQ(RowText(11, 1, 8), row);
  Modes.WordStarMode = true;
  const uint8_t high[] = {0xC1, 0x80, 'z'};
  SetWindow(1, 1, 80, 25);
  GotoXY(1, 5);
  // The last argument strips the high bit: 0xC1 becomes 0x41, 'A', and 0x80 becomes 0. The
  // expected string is given a length of 4 because it holds that zero.
  DrawTextRow(high, 3, true);
  EXPECT_EQ(RowText(5, 1, 4), std::string("A\0z ", 4));
}

// A 24-byte row has 48 digits and 5 blanks between groups, then 2 blanks, so its characters take
// columns 56 to 79. Codes without a printable form show as '.' unless special glyphs are on.
// Stripping changes just the character side: 0xC1 keeps its digits "C1" but shows 'A'.
TEST_F(LayoutTest, HexRowsShowDigitsAndCharacters) {
  Modes.AsciiMode = false;
  const std::string full = Bytes(0x3E, 24);  // ">?@A..."
  struct Case {
    const char* name;
    int width;
    std::string bytes;
    bool special, strip;
    int64_t row, lastRow;
    int lastByte;
    std::string expected;
  };
  // The row's place relative to lastRow decides what is drawn: row 4 of 5 is the final data row
  // and stops after lastByte, here after two bytes; row 5 is the marker, drawn without digits; row
  // 6 is blank although its bytes are filled.
  const Case cases[] = {
      {"full row", 24, Bytes(0, 24), false, false, 0, 5, 0,
       "00010203 04050607 08090A0B 0C0D0E0F 10111213 14151617  " + std::string(24, '.')},
      {"printable", 24, full, false, false, 0, 5, 0,
       "3E3F4041 42434445 46474849 4A4B4C4D 4E4F5051 52535455  " + full},
      {"final row is short", 24, "AB" + std::string(22, 'x'), false, false, 4, 5, 1,
       "4142" + std::string(51, ' ') + "AB" + std::string(22, ' ')},
      {"marker row", 24, Hex24Marker, false, false, 5, 5, 1,
       std::string(55, ' ') + Hex24Marker + " "},
      {"past the end", 24, full, false, false, 6, 5, 1, ""},
      {"special glyphs", 24, "\x01\xC1" + std::string(22, ' '), true, false, 0, 5, 0,
       "01C12020 20202020 20202020 20202020 20202020 20202020  \x01\xC1" + std::string(22, ' ')},
      {"strip keeps the digits", 24, "\xC1\x81" + std::string(22, ' '), false, true, 0, 5, 0,
       "C1812020 20202020 20202020 20202020 20202020 20202020  A." + std::string(22, ' ')},
      {"80-byte row", 80, Bytes(0x30, 80), false, false, 0, 5, 0, Bytes(0x30, 79) + "."},
      {"80-byte marker", 80, Hex80Marker, false, false, 2, 2, 0, Hex80Marker},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modes.HexWidth = c.width;
    Modes.ShowSpecialChars = c.special;
    SetWindow(1, 1, 80, 25);
    // Fills the line with '#' so that a blank in the result proves the cell was written, not just
    // left alone.
    for (int x = 1; x <= 80; ++x) CellAt(x, 5)[0] = '#';
    GotoXY(1, 5);
    DrawHexRow(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.strip, c.row, c.lastRow,
               c.lastByte);
    // Column 80 is left out of the comparison at width 24, where the row ends at column 79.
    std::string want = Pad(c.expected, c.width == 24 ? 79 : 80);
    EXPECT_EQ(RowText(5, 1, c.width == 24 ? 79 : 80), want);
  }
}

TEST_F(LayoutTest, SeparatorCrossesTheGroupsOf24ByteRows) {
  Modes.AsciiMode = false;
  BuildHexWindow(Comparison.WindowOne, "abc");
  BuildHexWindow(Comparison.WindowTwo, "abc");
  RedrawScreen(true);
  std::string sep = Cp437("╞") + std::string(78, '\xCD') + Cp437("╡");
  // Columns 10 to 46 are where the second to sixth digit groups start, 9 columns apart; 56 to 76
  // are the starts of the character groups, 4 apart.
  for (int x : {10, 19, 28, 37, 46, 56, 60, 64, 68, 72, 76}) sep[x - 1] = '\xD8';
  EXPECT_EQ(RowText(12), sep);
  EXPECT_EQ(RowText(1, 1, 16), Cp437("╒[Byte:      0]["));
  Modes.ParallelScroll = true;
  RedrawScreen(true);
  // A 24-byte row on the middle line is one column short of the screen, so the separator's right
  // end must be cleared from column 80.
  EXPECT_EQ(CharAt(80, 12), ' ');
  EXPECT_EQ(AttrAt(80, 12), Main);
}

// The marked byte blinks in both halves of the row. A blank is shown as a solid block, code 219,
// since a blinking blank would not be seen, while a zero or control code already shows as '.'.
TEST_F(LayoutTest, HexMarkerBlinksInDigitsAndCharacters) {
  Modes.AsciiMode = false;
  Comparison.MarkOffset = 1;
  std::string bytes = "abcdefgh";
  bytes[5] = 0;
  bytes[6] = ' ';
  bytes[7] = '\x05';
  // 8 + 40 = 48 bytes make two full rows, so row 1, used at the end of the test, holds data and
  // not the marker.
  BuildHexWindow(Comparison.WindowOne, bytes + std::string(40, 'z'));
  BuildHexWindow(Comparison.WindowTwo, bytes);
  struct Case {
    int column;
    std::string digits;
    uint8_t glyph;
  };
  for (const Case& c :
       {Case{4, "65", 'e'}, Case{5, "00", '.'}, Case{6, "20", 219}, Case{7, "05", '.'}}) {
    SCOPED_TRACE(c.column);
    Comparison.WindowTwo.cursorColumn = static_cast<uint8_t>(c.column);
    RedrawScreen(true);
    // Two digits a byte and one blank after every four bytes: byte 5 starts at column 1 + 10 + 1 =
    // 12.
    const int x = 1 + 2 * c.column + c.column / 4;
    EXPECT_EQ(RowText(13, x, x + 1), c.digits);
    EXPECT_EQ(AttrAt(x, 13), Main | 0x80);
    EXPECT_EQ(CharAt(56 + c.column, 13), c.glyph);
    EXPECT_EQ(AttrAt(56 + c.column, 13), Main | 0x80);
    EXPECT_EQ(AttrAt(56 + c.column + 1, 13), Hilite);
  }
  // The cursor byte's offset is the position: row 1 of file 1, byte 3.
  Comparison.WindowOne.currentRow = 1;
  // Row 1 is numbered 2, so the offset is (2 - 1) * 24 + 3 = 27.
  Comparison.WindowOne.cursorColumn = 3;
  RedrawScreen(false);
  EXPECT_EQ(RowText(1, 9, 14), "    27");
}

// There is no room for digits beside 80 characters, so the marked byte's value stands in the frame
// line, in columns 68 to 79 just before the corner. Byte 2 of file 1 is 0x40 + 2 = $42, 'B', in
// column 3; byte 9 of file 2 is 0x61 + 9 = $6A, 'j'.
TEST_F(LayoutTest, EightyByteRowsShowTheCursorValueInTheFrameLine) {
  Modes.AsciiMode = false;
  Modes.HexWidth = 80;
  Comparison.MarkOffset = 1;
  BuildHexWindow(Comparison.WindowOne, Bytes(0x40, 100));
  BuildHexWindow(Comparison.WindowTwo, Bytes(0x61, 10));
  Comparison.WindowOne.cursorColumn = 2;
  Comparison.WindowTwo.cursorColumn = 9;
  RedrawScreen(true);
  EXPECT_EQ(RowText(1, 68, 80), Cp437("[Value: $42]╕"));
  EXPECT_EQ(AttrAt(68, 1), Hilite);
  EXPECT_EQ(CharAt(3, 11), 'B');
  EXPECT_EQ(AttrAt(3, 11), Main | 0x80);
  EXPECT_EQ(RowText(23, 68, 80), Cp437("[Value: $6A]╛"));
  EXPECT_EQ(CharAt(10, 13), 'j');
  EXPECT_EQ(AttrAt(10, 13), Main | 0x80);
}

TEST_F(LayoutTest, TextMarkerBlinksInMainColours) {
  // In text the marked column is cursorColumn + MarkOffset: 0 + 3 is the 'p' of "alpha", and 1 + 3
  // is column 4, just past the end of "one", where a block is shown.
  Comparison.MarkOffset = 3;
  TwoTextFiles();
  Comparison.WindowTwo.cursorColumn = 1;  // character 4 of "one" is past its end
  RedrawScreen(true);
  EXPECT_EQ(CharAt(3, 11), 'p');
  EXPECT_EQ(AttrAt(3, 11), Main | 0x80);
  EXPECT_EQ(CharAt(4, 13), 219);
  EXPECT_EQ(AttrAt(4, 13), Main | 0x80);

  struct Case {
    uint8_t ch;
    bool strip;
    uint8_t shown;
  };
  // Zero, blank and 255 show as a block. The high bit goes before that choice is made: 0xA0 strips
  // to a blank and so becomes a block, while a tab keeps its glyph.
  for (const Case& c : {Case{0, false, 219}, Case{' ', false, 219}, Case{255, false, 219},
                        Case{0xC1, true, 'A'}, Case{0xA0, true, 219}, Case{9, false, 9}}) {
    SCOPED_TRACE(static_cast<int>(c.ch));
    TextAttr = Main;
    MarkTextChar(c.ch, 40, 5, c.strip);
    EXPECT_EQ(CharAt(40, 5), c.shown);
    EXPECT_EQ(AttrAt(40, 5), Main | 0x80);
  }
}

// In text the field shows the line number and ignores the column; in hex it shows (r - 1) * width
// + j, so row 3, byte 7 at width 24 gives 2 * 24 + 7 = 55. Row number 0 means the end marker in
// both views. Six digits is the least width, not a limit.
TEST_F(LayoutTest, PositionsShowLinesOffsetsAndTheEndAndWidenPastSixDigits) {
  struct Case {
    bool ascii;
    int width;
    int64_t r;
    int j;
    std::string shown;
  };
  const Case cases[] = {
      {true, 24, 0, 0, "FilEnd"},
      {true, 24, 42, 5, "    42"},
      {true, 24, 999999, 0, "999999"},
      {true, 24, 1234567, 0, "1234567"},
      {true, 24, 5000000000LL, 0, "5000000000"},
      {false, 24, 1, 0, "     0"},
      {false, 24, 3, 7, "    55"},
      {false, 80, 2, 79, "   159"},
      {false, 24, 0, 3, "FilEnd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Modes.AsciiMode = c.ascii;
    Modes.HexWidth = c.width;
    // An unusual window, cursor and colour show that ShowPosition takes screen coordinates
    // whatever window is set, and leaves all three as it found them.
    SetWindow(20, 5, 40, 10);
    GotoXY(3, 4);
    SetTextColor(2);
    SetTextBackground(0);
    ShowPosition(9, 1, c.r, c.j);
    EXPECT_EQ(RowText(1, 9, 8 + static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(AttrAt(9, 1), Hilite);
    EXPECT_EQ(WindowLeft(), 20);
    EXPECT_EQ(WindowBottom(), 10);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 4);
    EXPECT_EQ(TextAttr, 2);
  }
}

TEST_F(LayoutTest, APositionFieldThatNarrowsGivesBackTheFrameLine) {
  for (bool zoomed : {false, true}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "two panes");
    Comparison.Zoomed = zoomed;
    Comparison.ZoomFile = 2;  // zoomed: file 2's field, on the lower frame line
    TwoTextFiles();
    Comparison.WindowOne.currentRow =
        Comparison.WindowOne.lastRow;  // both on their end marker rows: "FilEnd"
    Comparison.WindowTwo.currentRow = Comparison.WindowTwo.lastRow;
    RedrawScreen(true);
    // The whole image is kept, attributes included, so the later comparison catches a stray cell
    // anywhere on the screen.
    const std::vector<uint8_t> full(VideoMemory, VideoMemory + VideoBytes);
    for (int64_t wide : {1234567LL, 5000000000LL}) {
      // File 1's field is drawn only with two panes, because the upper frame line has no position
      // field while zoomed on file 2.
      if (!zoomed) ShowPosition(9, 1, wide, 0);
      ShowPosition(9, 23, wide, 0);
      EXPECT_EQ(RowText(23, 9, 8 + static_cast<int>(std::to_string(wide).size())),
                std::to_string(wide));
      if (!zoomed) ShowWindowPosition(Comparison.WindowOne);
      ShowWindowPosition(Comparison.WindowTwo);
      EXPECT_EQ(std::memcmp(VideoMemory, full.data(), VideoBytes), 0) << RowText(1, 1, 40) << "\n"
                                                                      << RowText(23, 1, 40);
    }
  }
}

// A frame line as drawn: the corner, the title, the line up to column 79, the other corner.
std::string FrameRow(const std::string& left, const std::string& title, const std::string& right) {
  std::string row = Cp437(left) + title;
  // Fills a short line with the frame character and cuts a long one, so the right corner lands on
  // column 80 either way.
  row.resize(79, '\xCD');
  return row + Cp437(right);
}

TEST_F(LayoutTest, APositionWiderThanItsFieldMovesTheTitleAfterIt) {
  // The position part takes 14 characters, "[ File 1:  " 11, the name 51 and " ]" 2: together 78,
  // which just fills columns 2 to 79. One more digit pushes the closing bracket onto the corner's
  // column.
  const std::string n51(51, 'n');  // a title of 78 characters: whole at six digits
  const struct {
    bool zoomed;
    std::string name;
    int y;
    int64_t r;
    std::string row;
  } cases[] = {
      {false, "a", 1, 1234567, FrameRow("╒", "[Line: 1234567][ File 1:  a ]", "╕")},
      {false, "a", 23, 5000000000LL, FrameRow("╘", "[Line: 5000000000][ File 2:  a ]", "╛")},
      {true, "b", 23, 5000000000LL, FrameRow("╘", "[Line: 5000000000 ][ File 2:  b ]", "╛")},
      // Moved past the frame's end, the title is cut as the box cuts a long one.
      {false, n51, 1, 5000000000LL,
       FrameRow("╒", "[Line: 5000000000][ File 1:  " + std::string(46, 'n'), "╕")},
      {false, std::string(120, 'n'), 1, 5000000000LL,
       FrameRow("╒", "[Line: 5000000000][ File 1:  " + std::string(46, 'n'), "╕")},
      // A title that now ends on the corner's column gives way to the corner.
      {false, n51, 1, 1234567, FrameRow("╒", "[Line: 1234567][ File 1:  " + n51 + " ", "╕")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    Comparison.Zoomed = c.zoomed;
    Comparison.ZoomFile = 2;
    TwoTextFiles();
    Paths.Name1 = Paths.Name2 = c.name;
    RedrawScreen(true);
    const std::vector<uint8_t> full(VideoMemory, VideoMemory + VideoBytes);
    ShowPosition(9, c.y, c.r, 0);
    EXPECT_EQ(RowText(c.y), c.row);
    EXPECT_EQ(AttrAt(9, c.y), Hilite);
    EXPECT_EQ(AttrAt(40, c.y), Main);
    // Back to six digits, the frame line is the one the full redraw drew.
    ShowWindowPosition(c.y == 1 ? Comparison.WindowOne : Comparison.WindowTwo);
    EXPECT_EQ(std::memcmp(VideoMemory, full.data(), VideoBytes), 0) << RowText(c.y);
  }
}

TEST_F(LayoutTest, TheByteValueStaysWhileTheTitleMovesUnderIt) {
  Modes.AsciiMode = false;
  Modes.HexWidth = 80;
  Comparison.MarkOffset = 1;
  BuildHexWindow(Comparison.WindowOne, Bytes(0x40, 100));
  BuildHexWindow(Comparison.WindowTwo, Bytes(0x61, 10));
  Comparison.WindowOne.cursorColumn = 2;
  Paths.Name1 = Paths.Name2 = std::string(60, 'n');
  RedrawScreen(true);
  // (50000000 - 1) * 80 + 2 = 3999999922, which moves the title four columns to the right. The
  // value field has to stay on top of it.
  ShowPosition(9, 1, 50000000, 2);  // ten digits
  EXPECT_EQ(RowText(1, 1, 30), Cp437("╒[Byte: 3999999922][ File 1:  "));
  EXPECT_EQ(RowText(1, 60, 80), Cp437("nnnnnnnn[Value: $42]╕"));
  ShowWindowPosition(Comparison.WindowOne);
  EXPECT_EQ(RowText(1, 1, 26), Cp437("╒[Byte:      2][ File 1:  "));
  EXPECT_EQ(RowText(1, 60, 80), Cp437("nnnnnnnn[Value: $42]╕"));
  // Once the value goes, the frame line under it is the moved title's.
  ShowPosition(9, 1, 50000000, 2);
  Comparison.MarkOffset = 0;
  // With MarkOffset at 0 there is no marked byte, so this call on file 1's current row removes the
  // value field and uncovers the title up to column 76.
  MarkCurrentHexByte(Comparison.WindowOne, 11);
  EXPECT_EQ(RowText(1, 60, 80), std::string(17, 'n') + Cp437("═══╕"));
}

TEST_F(LayoutTest, NamesInTheTitlesAreDrawnAsGlyphs) {
  struct Case {
    const char* name;
    std::string shown;
  };
  const Case cases[] = {
      {"a\nb\rc\ad\be", "a?b?c?d?e"},                  // control characters never act
      {"caf\xC3\xA9 \xC3\xBC", "caf\x82 \x81"},        // UTF-8 with code page 437 glyphs
      {"x\xE2\x97\x99y\xE2\x80\xA2z", "x\x0Ay\x07z"},  // glyphs whose codes are control codes
      {"\xE4\xB8\xAD\xFF\xC3", "?\xFF\xC3"},           // no glyph, and bytes that are no UTF-8
  };
  for (bool zoomed : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.shown);
      Comparison.Zoomed = zoomed;
      Comparison.ZoomFile = 2;
      TwoTextFiles();
      Paths.Name1 = Paths.Name2 = c.name;
      RedrawScreen(true);
      const std::string tail = c.shown + " ]";
      // The position part and "[ File 1:  " take 14 + 11 = 25 columns after the corner, so the
      // name starts at column 27; the zoomed field has one more blank.
      const int x = 2 + (zoomed ? 26 : 25);
      if (!zoomed) {
        EXPECT_EQ(RowText(1, x, x + static_cast<int>(tail.size()) - 1), tail);
      }
      EXPECT_EQ(RowText(23, x, x + static_cast<int>(tail.size()) - 1), tail);
      // The frame lines still end where they should, and the row below is untouched.
      EXPECT_EQ(CharAt(80, 1), 184);
      EXPECT_EQ(CharAt(80, 23), 190);
      // A line feed in a name that acted as one would carry the rest of the title down to this
      // row.
      EXPECT_EQ(CharAt(x, 2), ' ');
    }
  }
}

TEST_F(LayoutTest, ALongSecondNameIsCutLikeTheFirst) {
  TwoTextFiles();
  Paths.Name1 = Paths.Name2 = std::string(120, 'n');
  RedrawScreen(true);
  EXPECT_EQ(RowText(1, 76, 80), Cp437("n═══╕"));
  EXPECT_EQ(RowText(23, 76, 80), Cp437("n═══╛"));
  // A name on the lower frame line that was not cut would run on into the help line, so the start
  // of that line is checked too.
  EXPECT_EQ(RowText(24, 1, 3), "*=N");
}

}  // namespace
