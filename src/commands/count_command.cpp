#include "commands/count_command.h"

#include <algorithm>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/difference_count.h"
#include "display/mismatch_search.h"
#include "display/row_compare.h"
#include "display/screen_layout.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"
#include "windows/window_landing.h"

namespace {

// The result box, in the help colours, and the map across it.
constexpr int BoxLeft = 5;
constexpr int BoxTop = 8;
constexpr int BoxRight = 75;
constexpr int BoxBottom = 15;
constexpr int MapColumn = 2;  // inside the box
constexpr int MapRow = 4;
constexpr int PointerRow = 5;
constexpr int MapCells = BoxRight - BoxLeft - 1 - 2 * (MapColumn - 1);
const std::string BoxTitle = "[ Differences ]";
constexpr char Shades[] = {' ', '\xB0', '\xB1', '\xB2', '\xDB'};
constexpr char Pointer = '\x18';

// The pair as "*" pairs it, from the current rows (the cursor bytes in the hex view) back to the
// top of the file further back.
CountStart StartOfPair(const PairContext& pair) {
  const FileWindow& w1 = pair.one;
  const FileWindow& w2 = pair.two;
  const int64_t back = std::min(w1.currentRow, w2.currentRow);
  CountStart start;
  start.fd1 = w1.fd;
  start.fd2 = w2.fd;
  start.slices = MapCells;
  start.row1 = w1.currentRow - back;
  start.row2 = w2.currentRow - back;
  if (pair.rules.text) {
    const RowPlace one = RowPlaceOf(w1, start.row1);
    const RowPlace two = RowPlaceOf(w2, start.row2);
    start.from1 = one.offset;
    start.from2 = two.offset;
    start.line1 = one.line;
    start.line2 = two.line;
    start.span = w1.fileSize - start.from1;
  } else {
    const int64_t cursor1 = HexRowStart(w1, w1.currentRow) + w1.cursorColumn;
    const int64_t cursor2 = HexRowStart(w2, w2.currentRow) + w2.cursorColumn;
    const int64_t bytesBack = std::min(cursor1, cursor2);
    start.from1 = cursor1 - bytesBack;
    start.from2 = cursor2 - bytesBack;
    start.span = w1.fileSize - start.from1;
    if (!pair.rules.ignoreChars) start.span = std::min(start.span, w2.fileSize - start.from2);
  }
  start.span = std::max<int64_t>(start.span, 1);
  return start;
}

// A place in file 1 as the position field shows it: its line, or its byte offset.
int64_t Place(const CountPair& pair) {
  return Modes.AsciiMode ? pair.line1 : pair.offset1;
}

std::string Summary(const DifferenceCount& count) {
  const std::string unit =
      std::string(Modes.AsciiMode ? "line" : "byte") + (count.differing == 1 ? "" : "s");
  if (count.stopped)
    return "Stopped at " + std::string(Modes.AsciiMode ? "line " : "byte ") +
           std::to_string(count.stopLine) + ": " + std::to_string(count.differing) + " differing " +
           unit + " so far";
  return DifferenceTotals(count.differing, count.runs, Modes.AsciiMode);
}

std::string FirstAndLast(const DifferenceCount& count) {
  if (count.first.offset1 < 0) return "";
  const std::string unit = Modes.AsciiMode ? "line " : "byte ";
  return "First at " + unit + std::to_string(Place(count.first)) + ", last at " + unit +
         std::to_string(Place(count.last));
}

void DrawMap(const DifferenceCount& count, int pointer) {
  std::string map;
  for (int i = 0; i < MapCells; ++i)
    map += Shades[SliceShade(count.differingIn[static_cast<size_t>(i)],
                             count.comparedIn[static_cast<size_t>(i)])];
  GotoXY(MapColumn, MapRow);
  WriteGlyphs(map);
  std::string under(static_cast<size_t>(MapCells), ' ');
  under[static_cast<size_t>(pointer)] = Pointer;
  GotoXY(MapColumn, PointerRow);
  WriteGlyphs(under);
}

// What Enter finds: a difference to go to, none, or a key that stopped the search.
enum class Landing : uint8_t { Landed, NoneThere, Stopped };

// Enter: both files to the first difference at or after the slice under the pointer, marked. A
// key stops the search for it, and nothing moves.
Landing LandOn(const PairContext& pair, const CountStart& start, int pointer) {
  CountWatch watch;
  watch.stopWanted = KeyWaiting;
  watch.progress = ShowWalkPosition;
  bool stopped = false;
  int failedFile = 0;
  const CountPair found = FirstDifferenceFrom(start, pair.rules, SliceBegin(start, pointer),
                                              pair.knobs, watch, &stopped, &failedFile);
  // A failed read ends the program, as the fills' failures do.
  if (failedFile != 0) EndOnReadError(failedFile == 1 ? pair.one : pair.two);
  if (stopped) {
    GetKey();  // the key that stopped it does nothing else
    return Landing::Stopped;
  }
  if (found.offset1 < 0) return Landing::NoneThere;
  LandOnDifference(pair, found);
  return Landing::Landed;
}

// The result box until Esc, or Enter with a difference to go to.
void ShowResult(const PairContext& pair, const DifferenceCount& count, const CountStart& start) {
  const std::string summary = Summary(count);
  NoteBoxShown(summary);
  SaveScreen();
  ExplodeBox(BoxLeft, BoxTop, BoxRight, BoxBottom, BoxTitle, HelpFore(), HelpBack());
  const int width = BoxRight - BoxLeft - 2;  // CenterLine blanks columns 2..width
  CenterLine(1, width, summary);
  CenterLine(2, width, FirstAndLast(count));
  CenterLine(6, width, "\x1B \x1A Home End: move   Enter: go there   Esc: close");
  int pointer = count.first.offset1 >= 0 ? SliceOf(start, count.first.offset1) : 0;
  // The map's first cell on the screen, where a click is looked for.
  const int mapLeft = WindowLeft() + MapColumn - 1;
  const int mapTop = WindowTop() + MapRow - 1;
  for (;;) {
    DrawMap(count, pointer);
    const KeyCode key = GetKeyOrMouse();
    if (IsMouseEvent(key)) {
      // A click on the map puts the pointer under the cell clicked; the wheel does nothing here.
      const int cell = Console.MouseColumn - mapLeft;
      if (key == KeyLeftClick && Console.MouseRow == mapTop && cell >= 0 && cell < MapCells)
        pointer = cell;
    } else if (key == KeyLeft) {
      pointer = std::max(pointer - 1, 0);
    } else if (key == KeyRight) {
      pointer = std::min(pointer + 1, MapCells - 1);
    } else if (key == KeyHome) {
      pointer = 0;
    } else if (key == KeyEnd) {
      pointer = MapCells - 1;
    } else if (key == KeyEsc) {
      break;
    } else if (key == KeyEnter) {
      const Landing landed = LandOn(pair, start, pointer);
      if (landed == Landing::Landed) break;
      if (landed == Landing::NoneThere) Beep();
    } else {
      Beep();
    }
  }
  RestoreScreen();
  UseMainColours();
}

}  // namespace

void ShowWalkPosition(void*, int64_t offset1, int64_t line1, int64_t offset2, int64_t line2) {
  if (Modes.AsciiMode) {
    ShowPosition(PositionColumn, FileOneFrameRow, line1, 0);
    ShowPosition(PositionColumn, FileTwoFrameRow(), line2, 0);
  } else {
    const int w = Modes.HexWidth;
    ShowPosition(PositionColumn, FileOneFrameRow, offset1 / w + 1, static_cast<int>(offset1 % w));
    ShowPosition(PositionColumn, FileTwoFrameRow(), offset2 / w + 1, static_cast<int>(offset2 % w));
  }
}

void LandOnDifference(const PairContext& pair, const PairPlace& found) {
  FileWindow& w1 = pair.one;
  FileWindow& w2 = pair.two;
  LandFromStart(w1, found.offset1, found.row1, found.line1);
  LandFromStart(w2, found.offset2, found.row2, found.line2);
  Comparison.CompareStarted = true;
  if (pair.rules.text) {
    const uint8_t* a = RowData(w1, w1.currentRow);
    const uint8_t* b = RowData(w2, w2.currentRow);
    FirstDifference(pair.rules, a + 1, a[0], b + 1, b[0]);
  } else {
    Comparison.HexDifferenceFound = true;
    Comparison.MarkOffset = 1;
  }
}

void CountCommand(const PairContext& pair) {
  if (Comparison.Zoomed || Comparison.SingleFile) return Beep();
  RefreshFileSize(pair.one);
  RefreshFileSize(pair.two);
  const CountStart start = StartOfPair(pair);
  CountWatch watch;
  watch.stopWanted = KeyWaiting;
  watch.progress = ShowWalkPosition;
  const DifferenceCount count = CountDifferences(start, pair.rules, watch, pair.knobs);
  // A count cut short by a failed read is no count: the program ends, as the fills' failures do.
  if (count.failedFile != 0) EndOnReadError(count.failedFile == 1 ? pair.one : pair.two);
  if (count.stopped) GetKey();  // the key that stopped it does nothing else
  RedrawScreen(false);
  if (!count.stopped && count.differing == 0) {
    // As "*" says it: from the top of both files or not, and whether one file ended first.
    const bool fromStart =
        pair.rules.text ? start.row1 == 0 && start.row2 == 0 : start.from1 == 0 && start.from2 == 0;
    MessageBox(ClosingMessage(count.endedFirst != 2, count.endedFirst != 1, fromStart), true, true);
    return;
  }
  ShowResult(pair, count, start);
  RedrawScreen(false);
}
