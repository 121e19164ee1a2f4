#include "commands/command_loop.h"

#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "commands/count_command.h"
#include "commands/cursor_values.h"
#include "commands/difference_list.h"
#include "commands/find_command.h"
#include "commands/goto_command.h"
#include "commands/move_keys.h"
#include "commands/pattern_command.h"
#include "commands/realign_command.h"
#include "commands/view_commands.h"
#include "display/mismatch_search.h"
#include "display/previous_difference.h"
#include "display/screen_layout.h"
#include "display/scrolling.h"
#include "platform/video.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/quit_box.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

void RedrawPanes() {
  RedrawScreen(false);
}

// A page back redraws only when the file was not on its first row (PageBack beeps otherwise).
void PageBackAndRedraw(FileWindow& w) {
  ClearMarker();
  // Must be read before PageBack changes the row: a move from row 5 to row 0 would otherwise look
  // like no move and leave the old rows on the screen.
  const bool moved = w.currentRow != 0;
  PageBack(w);
  if (moved) RedrawPanes();
}

void UpperPageBack() {
  PageBackAndRedraw(UpperTarget());
}
void LowerPageBack() {
  PageBackAndRedraw(LowerTarget());
}

void UpperPageForward() {
  ClearMarker();
  PageForward(UpperTarget());
  RedrawPanes();
}

void LowerPageForward() {
  ClearMarker();
  PageForward(LowerTarget());
  RedrawPanes();
}

void BothPagesUp() {
  ResetMark();
  bool moved;
  if (Comparison.Zoomed) {
    moved = ZoomTarget().currentRow != 0;
    PageBack(ZoomTarget());
  } else {
    // One file off its first row is enough for a redraw, even when the other cannot go back any
    // further.
    moved = Comparison.WindowOne.currentRow != 0 || Comparison.WindowTwo.currentRow != 0;
    PageBack(Comparison.WindowOne);
    PageBack(Comparison.WindowTwo);
  }
  if (moved)
    RedrawPanes();
  else
    Beep();
  // On row 0 an earlier hit no longer counts, so that the next search looks at row 0 itself.
  // LoadCycle clears the same flags for the same reason.
  if (Comparison.WindowOne.currentRow == 0) Comparison.Found1 = false;
  if (Comparison.WindowTwo.currentRow == 0) Comparison.Found2 = false;
  // Both files must be back at the top before the comparison counts as not started; one at row 0
  // and the other at row 3 leaves the flag as it was.
  if (Comparison.WindowOne.currentRow == 0 && Comparison.WindowTwo.currentRow == 0)
    Comparison.CompareStarted = false;
}

void BothPagesDown() {
  ResetMark();
  if (Comparison.Zoomed) {
    PageForward(ZoomTarget());
  } else {
    PageForward(Comparison.WindowOne);
    PageForward(Comparison.WindowTwo);
  }
  RedrawPanes();
}

// The commands that walk the pair are handed its windows and rules.
void NextMismatchCommand() {
  NextMismatch(PairNow());
}

void CountKey() {
  CountCommand(PairNow());
}

void PreviousMismatchCommand() {
  PreviousMismatch(PairNow());
}

void ListKey() {
  DifferenceListCommand(PairNow());
}

void CursorValuesKey() {
  CursorValuesCommand(PairNow());
}

void RealignKey() {
  RealignCommand(PairNow());
}

void FindKey() {
  FindCommand(false);
}
void RepeatFindKey() {
  FindCommand(true);
}

void HelpCommand() {
  SetWindow(1, 1, 80, Console.ScreenRows);
  SaveScreen();
  ShowHelp(Console.ConfigActive ? 1 : 0);
  RestoreScreen();
  UseMainColours();
}

// Quits after the confirmation; a No puts back the five rows the box covered.
void QuitCommand() {
  const int top = QuitBoxTop();
  uint8_t under[QuitBoxRows * VideoCols * 2];
  // Must be copied before ConfirmQuit draws its box. Whole screen rows are taken from column 1,
  // with two bytes for each cell, its character and its colour.
  std::memcpy(under, CellAt(1, top), sizeof under);
  if (ConfirmQuit()) {
    Comparison.KeyLoopDone = true;
    // Also drops a pending reload, or CommandLoop would open the files again instead of returning.
    Comparison.ReloadRequested = false;
    return;
  }
  std::memcpy(CellAt(1, top), under, sizeof under);
}

void ToggleIgnoreChars() {
  Modes.IgnoreChars = !Modes.IgnoreChars;
  RedrawPanes();
  ClearMarker();
}

void ToggleSpecialChars() {
  if (Modes.AsciiMode) return Beep();
  Modes.ShowSpecialChars = !Modes.ShowSpecialChars;
  RedrawPanes();
}

void ToggleWordStar() {
  Modes.WordStarMode = !Modes.WordStarMode;
  RedrawPanes();
}

// A notch of the wheel moves both files as Up or Down pressed this many times.
constexpr int WheelRows = 3;

void WheelBack() {
  for (int i = 0; i < WheelRows; ++i) BothLineBack();
}
void WheelForward() {
  for (int i = 0; i < WheelRows; ++i) BothLineForward();
}

// M: the mouse to the program (the wheel scrolls) or to the terminal (its own selection works).
void ToggleMouseReports() {
  Modes.MouseReports = !Modes.MouseReports;
  UseMouseSetting();
}

void ToggleScrollLayout() {
  if (Comparison.Zoomed) return Beep();
  Modes.ParallelScroll = !Modes.ParallelScroll;
  // Changes the layout of the whole screen, so a redraw of the panes alone is not enough.
  RedrawScreen(true);
}

void ConfigKey() {
  ConfigCommand();
}
void ZoomKey() {
  ZoomCommand();
}
void ShellKey() {
  ShellCommand();
}
void ScreenRowsKey() {
  ScreenRowsCommand();
}

// Alt-P: the ¶ cell shows reversed while Print Screen works and plain while it is blocked.
void TogglePrintScreen() {
  Console.PrintScreenStatus = Console.PrintScreenStatus == 1 ? 0 : 1;
  DrawPrintScreenCell();
}

// Pairs a key with a handler. Letters must be listed in upper case, since ReadCommandKey upcases
// before the lookup. Entries such as KeyShiftF3 + 1 count on consecutive codes for neighbouring
// function keys.
struct Command {
  KeyCode key;
  void (*run)();
};

// The key table, after the one-step keys (commands/move_keys.h). Keys not listed, and a click,
// are ignored silently.
constexpr Command Commands[] = {
    {KeyWheelUp, WheelBack},
    {KeyWheelDown, WheelForward},
    {KeyCtrlHome, UpperPageBack},
    {KeyShiftF3, UpperPageBack},
    {KeyCtrlF3, UpperPageBack},
    {KeyCtrlPgUp, LowerPageBack},
    {KeyShiftF3 + 1, LowerPageBack},
    {KeyCtrlF3 + 1, LowerPageBack},
    {KeyCtrlEnd, UpperPageForward},
    {KeyShiftF3 + 2, UpperPageForward},
    {KeyCtrlF3 + 2, UpperPageForward},
    {KeyCtrlPgDn, LowerPageForward},
    {KeyShiftF3 + 3, LowerPageForward},
    {KeyCtrlF3 + 3, LowerPageForward},
    {'-', BothPagesUp},
    {KeyF8, BothPagesUp},
    {'+', BothPagesDown},
    {KeyF10, BothPagesDown},
    {'*', NextMismatchCommand},
    {KeyF2, NextMismatchCommand},
    {'P', PreviousMismatchCommand},
    {KeyShiftF2, PreviousMismatchCommand},
    {'L', ListKey},
    {'H', ToggleDifferenceMarks},
    {'I', CursorValuesKey},
    {'N', PatternCommand},
    {'K', ToggleIgnoreCase},
    {'R', RealignKey},
    {'#', CountKey},
    {'/', HelpCommand},
    {'?', HelpCommand},
    {KeyF1, HelpCommand},
    {'F', FindKey},
    {KeyAltF, RepeatFindKey},
    {'Q', QuitCommand},
    {'B', ToggleIgnoreChars},
    {'D', ToggleSpecialChars},
    {'O', ToggleWordStar},
    {'S', ToggleScrollLayout},
    {'C', ConfigKey},
    {'X', ToggleViewCommand},
    {KeyAltX, HexWidthCommand},
    {'T', TopCommand},
    {'G', GoToCommand},
    {'Z', ZoomKey},
    {'E', ScreenRowsKey},
    {KeyAltD, ShellKey},
    {KeyAltP, TogglePrintScreen},
    {'M', ToggleMouseReports},
};

KeyCode ReadCommandKey() {
  SaveWindowState();
  SetWindow(1, 1, 80, Console.ScreenRows);
  GotoXY(2, Console.ScreenRows);
  KeyCode key = GetKeyOrMouse();
  RestoreWindowState();
  return ShiftRemapped(UpcaseKey(key));
}

void Dispatch(KeyCode key) {
  if (RunStepKey(key)) return;
  for (const auto& c : Commands)
    if (c.key == key) return c.run();
}

void LoadCycle() {
  // Cleared at the start, so that another cycle follows only if a command of this one asks for it.
  Comparison.ReloadRequested = false;
  Comparison.ShiftRows = ShiftRowsForMode();
  OpenWindow(Comparison.WindowOne, Paths.Name1, 1);
  if (!Comparison.SingleFile) OpenWindow(Comparison.WindowTwo, Paths.Name2, 2);
  Comparison.CompareStarted = false;
  // A hit from before the reload is no longer the current row: the next search looks at row 0.
  Comparison.Found1 = false;
  Comparison.Found2 = false;
  // Both files start again at their first byte, so no earlier hex stop may skip one.
  Comparison.HexDifferenceFound = false;
  RedrawScreen(true);
  // The previous cycle left this true; without the reset a reload would end before reading a key.
  Comparison.KeyLoopDone = false;
  while (!Comparison.KeyLoopDone) Dispatch(ReadCommandKey());
  CloseWindow(Comparison.WindowOne);
  CloseWindow(Comparison.WindowTwo);
}

}  // namespace

void CommandLoop() {
  Comparison.WindowOne.cursorColumn = 0;
  Comparison.WindowTwo.cursorColumn = 0;
  // Done once, outside the cycle, so this does not wipe the remembered search on a reload.
  ClearSearchMemory();
  // 1 means blocked, so the first Alt-P turns Print Screen on and shows its cell reversed.
  Console.PrintScreenStatus = 1;
  do {
    LoadCycle();
  } while (Comparison.ReloadRequested);
}
