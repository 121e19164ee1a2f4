// The terminal session as the program sees it: the screen's size and geometry, the display
// adapter it stands for, the last key and mouse event read, the one saved screen image and the
// print-screen byte.
// The shell and the video modes set the sizes, the comparison screen the geometry, the keyboard
// the last key; nothing here includes another header of the program, so any layer may read them.
#pragma once
#include <cstdint>

constexpr int ScreenCols = 80;         // columns of the text screen
constexpr int ScreenSaveBytes = 8000;  // the saved screen image: 50 rows of 160 bytes

struct ConsoleState {
  int ScreenRows = 25;            // rows of the text screen: 24, 25, 43 or 49
  int StartRows = 25;             // screen rows right after video detection
  int ScreenBytes = 25 * 160;     // bytes of one screen: ScreenRows * 160
  int PaneRows = 10;              // (rows - 5) / 2: rows of each pane
  int MiddleRow = 12;             // (rows - 1) / 2: the shared frame line
  int AdapterKind = 3;            // 0 VGA, 1 EGA class, 3 colour without tall mode
  int StartMode = 25;             // rows of the start mode (24, 25, 43 or 50)
  uint8_t PrintScreenStatus = 0;  // 1 blocks the Print Screen key, 0 lets it work
  uint8_t LastChar = 0;           // character byte of the last key read; 0 for an extended key
  uint8_t ShiftFlags = 0;         // shift state at the last key read (ShiftLeft, ShiftCtrl, ...)
  int MouseColumn = 0;            // the screen cell of the last mouse event read: its column
  int MouseRow = 0;               // and its row, from 1
  bool ConfigActive = false;      // the configuration screen is open; selects help page 1
  uint8_t ScreenSaveArea[ScreenSaveBytes] = {};  // the one saved screen image
};
inline ConsoleState Console;

// The smallest screen: the 25-row comparison screen without its key help line. Every other row
// keeps its place and the status line is the last row; the other screens give up a row where
// they need one.
constexpr int ShortScreenRows = 24;

// The rows the comparison screen is laid out for on a screen of `rows` rows (R of its formulas).
constexpr int LayoutRowsFor(int rows) {
  return rows == ShortScreenRows ? rows + 1 : rows;
}
inline int LayoutRows() {
  return LayoutRowsFor(Console.ScreenRows);
}

// Rows and columns of the comparison screen that more than one part draws on.
constexpr int FileOneFrameRow = 1;  // file 1's frame line: title, position
inline int FileTwoFrameRow() {
  return LayoutRows() - 2;
}  // file 2's frame line (zoomed: the box's)
inline bool HelpLineShown() {
  return Console.ScreenRows != ShortScreenRows;
}  // the smallest screen has no key help line
inline int HelpLineRow() {
  return LayoutRows() - 1;
}  // the key help line, where it is shown
constexpr int PositionColumn = 9;  // the position field in a frame line

// The print-screen cell of the help line: reversed while Print Screen works.
constexpr int PrintScreenColumn = 71;
constexpr char PrintScreenGlyph = 20;  // ¶

// The quit question's box, centred on the taller screens.
constexpr int QuitBoxLeft = 25;
constexpr int QuitBoxRight = 55;
constexpr int QuitBoxRows = 5;
inline int QuitBoxTop() {
  return (LayoutRows() - 25) / 2 + 7;
}

// What is laid out over the top 25 rows whatever the screen's height (the pick list with the file
// viewer in it, the ignore editor, the window the help leaves) ends on row 25, or on the last row
// of the smallest screen, giving up as many rows as that is short of 25.
constexpr int PageScreenRows = 25;
inline int PageBottomRow() {
  return Console.ScreenRows < PageScreenRows ? Console.ScreenRows : PageScreenRows;
}
inline int PageRowsGivenUp() {
  return PageScreenRows - PageBottomRow();
}

// The pick list's box and the rows below its entries. The smallest screen shows one row of entries
// fewer, and every row below them stands one row higher.
inline int PickDividerRow() {
  return 20 - PageRowsGivenUp();
}  // the divider with the file number
inline int PickPromptRow() {
  return 22 - PageRowsGivenUp();
}  // the selection prompt; the viewer's name and closing lines
inline int PickEscRow() {
  return 23 - PageRowsGivenUp();
}  // "<Press [Esc] to Exit Mirrorpane>"; the viewer's prompts
inline int PickBoxBottom() {
  return 24 - PageRowsGivenUp();
}  // the bottom border, with the directory and page line over it
inline int PickVolumeRow() {
  return PageBottomRow();
}  // the volume line under the box
