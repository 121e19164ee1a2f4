// The terminal session as the program sees it: the screen's size and geometry, the display
// adapter it stands for, the last key read, the one saved screen image and the print-screen byte.
// The shell and the video modes set the sizes, the comparison screen the geometry, the keyboard
// the last key; nothing here includes another header of the program, so any layer may read them.
#pragma once
#include <cstdint>

constexpr int ScreenCols = 80;         // columns of the text screen
constexpr int ScreenSaveBytes = 8000;  // the saved screen image: 50 rows of 160 bytes

struct ConsoleState {
  int ScreenRows = 25;            // rows of the text screen: 25, 43 or 49
  int StartRows = 25;             // screen rows right after video detection
  int ScreenBytes = 25 * 160;     // bytes of one screen: ScreenRows * 160
  int PaneRows = 10;              // (rows - 5) / 2: rows of each pane
  int MiddleRow = 12;             // (rows - 1) / 2: the shared frame line
  int AdapterKind = 3;            // 0 VGA, 1 EGA class, 3 colour without tall mode
  int StartMode = 25;             // rows of the start mode (25, 43 or 50)
  uint8_t PrintScreenStatus = 0;  // 1 blocks the Print Screen key, 0 lets it work
  uint8_t LastChar = 0;           // character byte of the last key read; 0 for an extended key
  uint8_t ShiftFlags = 0;         // shift state at the last key read (ShiftLeft, ShiftCtrl, ...)
  bool ConfigActive = false;      // the configuration screen is open; selects help page 1
  uint8_t ScreenSaveArea[ScreenSaveBytes] = {};  // the one saved screen image
};
inline ConsoleState Console;

// Rows and columns of the comparison screen that more than one part draws on.
constexpr int FileOneFrameRow = 1;  // file 1's frame line: title, position
inline int FileTwoFrameRow() {
  return Console.ScreenRows - 2;
}  // file 2's frame line (zoomed: the box's)
inline int HelpLineRow() {
  return Console.ScreenRows - 1;
}  // the key help line
constexpr int PositionColumn = 9;  // the position field in a frame line

// The print-screen cell of the help line: reversed while Print Screen works.
constexpr int PrintScreenColumn = 71;
constexpr char PrintScreenGlyph = 20;  // ¶

// The quit question's box, centred on the taller screens.
constexpr int QuitBoxLeft = 25;
constexpr int QuitBoxRight = 55;
constexpr int QuitBoxRows = 5;
inline int QuitBoxTop() {
  return (Console.ScreenRows - 25) / 2 + 7;
}
