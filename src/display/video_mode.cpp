#include "display/video_mode.h"

#include <iterator>

#include "base/geometry.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

// How a terminal of a given height is taken: the adapter it stands for and its start mode.
struct AdapterByRows {
  int minRows;     // terminal rows at least
  int kind;        // AdapterKind
  int modeRows;    // rows of the start mode
  int screenRows;  // ScreenRows in the start mode
  int tallRows;    // ScreenRows in the tall mode (0: no tall mode)
};
constexpr AdapterByRows Adapters[] = {
    {50, 0, 50, 49, 49},  // a VGA: 50-row mode, of which 49 rows are used
    {43, 1, 43, 43, 43},  // EGA class
    {25, 3, 25, 25, 0},   // colour adapter without a tall mode
    // The same adapter on the smallest screen: the 25-row layout without the key help line.
    {ShortScreenRows, 3, ShortScreenRows, ShortScreenRows, 0},
};

const AdapterByRows& AdapterFor(int rows) {
  for (const auto& a : Adapters)
    if (rows >= a.minRows) return a;
  return Adapters[std::size(Adapters) - 1];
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
  Console.ScreenRows = a.screenRows;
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
