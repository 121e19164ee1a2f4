/*
 * Turns a key code into a one-step move of a row, a byte cursor or the files' alignment.
 * RunStepKey looks the key up in a table and calls its handler, which picks a window from the zoom
 * state in Comparison and passes it to the scrolling functions. RunStepKey does not apply the
 * Shift forms itself, so a caller that wants them passes the key through ShiftRemapped first. Row
 * moves call ClearMarker before they scroll.
 */
#include "commands/move_keys.h"

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/view_commands.h"
#include "display/screen_layout.h"
#include "display/scrolling.h"
#include "ui/keyboard.h"

namespace {

bool ShiftHeld() {
  return Console.ShiftFlags & (ShiftLeft | ShiftRight);
}
bool CtrlAndShiftHeld() {
  return (Console.ShiftFlags & ShiftCtrl) && ShiftHeld();
}

void UpperLineBack() {
  ClearMarker();
  LineBack(UpperTarget());
}
void UpperLineForward() {
  ClearMarker();
  LineForward(UpperTarget());
}
void LowerLineBack() {
  ClearMarker();
  LineBack(LowerTarget());
}
void LowerLineForward() {
  ClearMarker();
  LineForward(LowerTarget());
}

// In text view the argument order sets the direction: this passes file two first, and
// AlignOrCursorRight passes file one first.
void AlignOrCursorLeft() {
  if (Modes.AsciiMode) return AlignFiles(Comparison.WindowTwo, Comparison.WindowOne, 2);
  CursorLeft(Comparison.WindowOne);
}

void AlignOrCursorRight() {
  if (Modes.AsciiMode) return AlignFiles(Comparison.WindowOne, Comparison.WindowTwo, 1);
  CursorRight(Comparison.WindowOne);
}

// The Shift and Ctrl state is read once, before either cursor moves. With both held, Left becomes
// KeyCtrlLeft in ShiftRemapped, arrives here, and moves both cursors.
void FileTwoCursorLeft() {
  if (Modes.AsciiMode) return Beep();
  const bool both = CtrlAndShiftHeld();
  CursorLeft(Comparison.WindowTwo);
  if (both) CursorLeft(Comparison.WindowOne);
}

void FileTwoCursorRight() {
  if (Modes.AsciiMode) return Beep();
  const bool both = CtrlAndShiftHeld();
  CursorRight(Comparison.WindowTwo);
  if (both) CursorRight(Comparison.WindowOne);
}

// The handlers take no arguments, so they read view, zoom and Shift state when they run. The F7 to
// F10 forms are offsets from F3: KeyShiftF3 + 4 is Shift-F7.
struct StepKey {
  KeyCode key;
  void (*run)();
};

// Every form of the one-step keys: the grey keys, the function keys, and Shift or Ctrl with
// F7..F10.
constexpr StepKey StepKeys[] = {
    {KeyHome, UpperLineBack},
    {KeyF3, UpperLineBack},
    {KeyEnd, UpperLineForward},
    {KeyF5, UpperLineForward},
    {KeyPgUp, LowerLineBack},
    {KeyF4, LowerLineBack},
    {KeyPgDn, LowerLineForward},
    {KeyF6, LowerLineForward},
    {KeyUp, BothLineBack},
    {KeyF7, BothLineBack},
    {KeyDown, BothLineForward},
    {KeyF9, BothLineForward},
    {KeyLeft, AlignOrCursorLeft},
    {KeyShiftF3 + 4, AlignOrCursorLeft},
    {KeyCtrlF3 + 4, AlignOrCursorLeft},
    {KeyRight, AlignOrCursorRight},
    {KeyShiftF3 + 5, AlignOrCursorRight},
    {KeyCtrlF3 + 5, AlignOrCursorRight},
    {KeyCtrlLeft, FileTwoCursorLeft},
    {KeyShiftF3 + 6, FileTwoCursorLeft},
    {KeyCtrlF3 + 6, FileTwoCursorLeft},
    {KeyCtrlRight, FileTwoCursorRight},
    {KeyShiftF3 + 7, FileTwoCursorRight},
    {KeyCtrlF3 + 7, FileTwoCursorRight},
};

struct KeyRemap {
  KeyCode from, to;
};

// A terminal sends keypad 4 and 6 with Shift as Shift-Left and Shift-Right.
constexpr KeyRemap ShiftRemaps[] = {
    {'4', KeyCtrlLeft}, {'6', KeyCtrlRight},    {'7', KeyCtrlHome},     {KeyHome, KeyCtrlHome},
    {'1', KeyCtrlEnd},  {KeyEnd, KeyCtrlEnd},   {'9', KeyCtrlPgUp},     {KeyPgUp, KeyCtrlPgUp},
    {'3', KeyCtrlPgDn}, {KeyPgDn, KeyCtrlPgDn}, {KeyLeft, KeyCtrlLeft}, {KeyRight, KeyCtrlRight},
};

}  // namespace

// When zoomed, UpperTarget and LowerTarget give the same window, so both key groups move the
// visible file.
FileWindow& UpperTarget() {
  return (Comparison.Zoomed && Comparison.ZoomFile == 2) ? Comparison.WindowTwo
                                                         : Comparison.WindowOne;
}
FileWindow& LowerTarget() {
  return (Comparison.Zoomed && Comparison.ZoomFile == 1) ? Comparison.WindowOne
                                                         : Comparison.WindowTwo;
}
// Does not test Zoomed, so callers check it first; a ZoomFile other than 2 gives file one.
FileWindow& ZoomTarget() {
  return Comparison.ZoomFile == 2 ? Comparison.WindowTwo : Comparison.WindowOne;
}

void ClearMarker() {
  if (!Modes.AsciiMode) return;
  const bool marked = Comparison.MarkOffset > 0;
  // Zeroed before the redraw, so that the panes are drawn without the mark; with no mark set the
  // redraw is skipped.
  Comparison.MarkOffset = 0;
  if (marked) RedrawScreen(false);
}

void BothLineBack() {
  ClearMarker();
  if (Comparison.Zoomed) return LineBack(ZoomTarget());
  LineBack(Comparison.WindowOne);
  LineBack(Comparison.WindowTwo);
}

void BothLineForward() {
  ClearMarker();
  if (Comparison.Zoomed) return LineForward(ZoomTarget());
  LineForward(Comparison.WindowOne);
  LineForward(Comparison.WindowTwo);
}

bool RunStepKey(KeyCode key) {
  for (const StepKey& k : StepKeys) {
    if (k.key != key) continue;
    k.run();
    return true;
  }
  // Remapped keys such as KeyCtrlHome have no table entry and end here, left to the caller.
  return false;
}

KeyCode ShiftRemapped(KeyCode key) {
  if (ShiftHeld())
    for (const KeyRemap& r : ShiftRemaps)
      if (key == r.from) return r.to;
  return key;
}
