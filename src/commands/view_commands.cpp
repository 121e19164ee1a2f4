/*
 * Carries out the commands that change what is shown, each acting on the shared Modes, Comparison
 * and Console state. Switching between hex and ASCII, changing the hex width and going to the top
 * end in RequestReload, while zoom, shell, alignment and row count only redraw. The configuration
 * screen picks one or the other by comparing the modes before and after it ran. Mode flags must be
 * set before ReloadInView or ResetCursors runs, because both read them.
 */
#include "commands/view_commands.h"

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "commands/loop_state.h"
#include "config/config_screen.h"
#include "display/screen_layout.h"
#include "display/video_mode.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

// Both windows restart with the byte cursor on the first byte.
void ResetCursors() {
  for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo}) {
    w->cursorColumn = 0;
    w->lastByteIndex = Modes.HexWidth;
  }
}

// The shell's failure messages by cause.
const char* ShellFailureText(ChildResult result) {
  switch (result) {
    case ChildResult::NotFound:
      return "Can't find COMMAND.COM...";
    case ChildResult::NoMemory:
      return "Not enough memory to Shell to DOS...";
    default:
      return "Error Shelling to DOS...";
  }
}

}  // namespace

void ZoomCommand() {
  if (Modes.AsciiMode) Comparison.MarkOffset = 0;
  if (Comparison.SingleFile) {
    Beep();
    return UseMainColours();
  }
  SaveScreen();
  ExplodeBox(20, Console.MiddleRow - 2, 60, Console.MiddleRow + 2, "[ Zoom a File ]", HelpFore(),
             HelpBack());
  GotoXY(5, 2);
  WriteText("Zoom which file? <1/2/None> [N]");
  GotoXY(34, 2);
  CharSet allowed;
  for (char c : {'\r', '\x1b', '1', '2', 'N', 'n'}) allowed.set(static_cast<uint8_t>(c));
  const KeyCode answer = AskKey(allowed, 'N');
  // Esc leaves the zoom state alone, so the saved screen can be put back; the other answers redraw
  // everything instead.
  if (answer == KeyEsc) {
    RestoreScreen();
    return UseMainColours();
  }
  if (answer == 'N') {
    Comparison.Zoomed = false;
  } else {
    // Right only for '1' and '2' ('2' - '0' = 2), so Enter and 'n' must already have come back
    // from AskKey as 'N'.
    const int file = answer - '0';
    if (!(Comparison.Zoomed && Comparison.ZoomFile == file)) {
      Comparison.Zoomed = true;
      Comparison.ZoomFile = file;
    }
  }
  ResetMark();
  RedrawScreen(true);
  UseMainColours();
}

void ShellCommand() {
  SetWindow(1, 1, 80, Console.ScreenRows);
  ClrScr();
  const std::string note = "Returning to DOS -- type EXIT to return to Mirrorpane...";
  WriteLine(note);
  // With no ComSpec nothing is started, and the result is reported like a shell that was not
  // found.
  const ChildResult result =
      Paths.ComSpec.empty() ? ChildResult::NotFound : RunChildProgram(Paths.ComSpec, note);
  if (result != ChildResult::Ran) MessageBox(ShellFailureText(result), true, true);
  RedrawScreen(true);
}

void ToggleViewCommand() {
  Modes.AsciiMode = !Modes.AsciiMode;
  ReloadInView(true);
}

void ReloadInView(bool announce) {
  if (!Modes.AsciiMode) {
    if (announce) MessageBox("Changing to Hex Mode...", false, false);
    Comparison.MarkOffset = 1;
    ResetCursors();
  } else {
    if (announce) MessageBox("Changing to ASCII Mode...", false, false);
    Comparison.MarkOffset = 0;
  }
  RequestReload();
}

void ConfigCommand() {
  Console.ConfigActive = true;
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  // ConfigScreen changes Modes in place, so the old values must be taken before it runs. A mode
  // toggled twice compares equal and costs only a redraw.
  const bool wasAscii = Modes.AsciiMode;
  const int hexWidthBefore = Modes.HexWidth;
  UseMainColours();
  ClrScr();
  ConfigScreen();
  if (Modes.AsciiMode != wasAscii)
    ReloadInView(true);
  else if (!Modes.AsciiMode && Modes.HexWidth != hexWidthBefore)
    ReloadInView(false);
  else
    RedrawScreen(true);
  Console.ConfigActive = false;
}

void HexWidthCommand() {
  if (Modes.AsciiMode) return Beep();
  MessageBox("Changing type of Hex Mode...", false, false);
  Modes.HexWidth = Modes.HexWidth == 24 ? 80 : 24;
  Comparison.MarkOffset = 1;
  // Must follow the width change: ResetCursors copies HexWidth into lastByteIndex, which would
  // otherwise keep 24 after a switch to 80.
  ResetCursors();
  RequestReload();
}

void TopCommand() {
  MessageBox("Returning to top of file(s)...", false, false);
  RequestReload();
  ResetMark();
  ResetCursors();
  Comparison.Found1 = false;
  Comparison.Found2 = false;
}

void AlignFiles(FileWindow& mover, FileWindow& leader, int moverNumber) {
  if (Comparison.Zoomed) return Beep();
  Comparison.MarkOffset = 0;
  if (mover.currentRow >= leader.currentRow) {
    Beep();
  } else {
    // Fills mover until its lastRow reaches leader's row or its file ends. The loop finishes only
    // if each FillWindow raises lastRow or sets atEnd.
    for (;;) {
      if (leader.currentRow <= mover.lastRow) {
        mover.currentRow = leader.currentRow;
        // Reads ahead when the new row is within half a shift of the end: with lastRow 100 and
        // ShiftRows 20, from row 90 on.
        if (mover.currentRow >= mover.lastRow - Comparison.ShiftRows / 2 && !mover.atEnd)
          FillWindow(mover, Comparison.ShiftRows);
        break;
      }
      if (!mover.atEnd) {
        FillWindow(mover, Comparison.ShiftRows);
        continue;
      }
      MessageBox(moverNumber == 2 ? "Can't align pointers, file 2 ended..."
                                  : "Can't align pointers, file 1 ended...",
                 true, true);
      break;
    }
    // Fills may have moved firstRow past the current row, notably when the file ended before
    // leader's row; row 12 with firstRow 40 becomes 40.
    if (mover.currentRow < mover.firstRow) mover.currentRow = mover.firstRow;
  }
  RedrawScreen(false);
}

void ScreenRowsCommand() {
  if (Console.AdapterKind == 0 || Console.AdapterKind == 1) {
    if (Console.ScreenRows == 25)
      SetTallMode(Console.AdapterKind);
    else
      SetNormalMode(Console.AdapterKind);
    // Called after the mode switch, so that it is given the row count that then holds.
    SetGeometry(ScreenCols, Console.ScreenRows);
    RedrawScreen(true);
  } else {
    Beep();
  }
  UseMainColours();
}
