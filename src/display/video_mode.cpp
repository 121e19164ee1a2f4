#include "display/video_mode.h"

#include "base/geometry.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

// How a terminal of a given height is taken: the adapter it stands for and its start mode.
struct AdapterByRows {
  int minRows;   // terminal rows at least
  int kind;      // AdapterKind
  int modeRows;  // rows of the start mode
  int tallRows;  // ScreenRows in the tall mode (0: no tall mode)
};
constexpr AdapterByRows Adapters[] = {
    {50, 0, 50, 49},  // a VGA: 50-row mode, of which 49 rows are used
    {43, 1, 43, 43},  // EGA class
    {25, 3, 25, 0},   // colour adapter without a tall mode
};

const AdapterByRows& AdapterFor(int rows) {
  for (const auto& a : Adapters)
    if (rows >= a.minRows) return a;
  return Adapters[2];
}

// Rows of the text mode for a screen row count (49 is shown in the 50-row mode).
int ModeRowsFor(int screenRows) {
  return screenRows == 49 ? 50 : screenRows;
}

}  // namespace

void DetectVideo() {
  const AdapterByRows& a = AdapterFor(TerminalRows);
  Console.AdapterKind = a.kind;
  Console.StartMode = a.modeRows;
  // A 50-row screen is used as 49 rows so that the row count stays odd.
  Console.ScreenRows = (a.modeRows % 2 == 0) ? a.modeRows - 1 : a.modeRows;
  SetTextMode(Console.StartMode);
}

void SetTallMode(int kind) {
  if (kind != 0 && kind != 1) return;
  Console.ScreenRows = kind == 1 ? 43 : 49;
  SetTextMode(ModeRowsFor(Console.ScreenRows));
}

void SetNormalMode(int kind) {
  if ((kind != 0 && kind != 1) || Console.ScreenRows == 25) return;
  SetWindow(1, 1, 80, 25);
  Console.ScreenRows = 25;
  SetTextMode(25);
}
