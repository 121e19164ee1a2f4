#include "commands/realign_command.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "display/realign.h"
#include "display/screen_layout.h"
#include "platform/files.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "windows/file_window.h"
#include "windows/pair_walker.h"
#include "windows/text_rows.h"
#include "windows/window_landing.h"

// The look-ahead is gathered through the pair walker from the windows' current places, split
// into rows by the same splitter as the fills, and searched by RealignText / RealignHex. The
// windows then move forward one row at a time, every refill included, as the arrow keys would
// move them.

namespace {

constexpr char NotFoundText[] = "No realignment found within 10000 lines...";
constexpr char NotFoundHex[] = "No realignment found within 1 MiB...";

// A walk of the pair from file offsets from1 and from2 on, for its look-ahead.
PairWalkRequest LookAheadFrom(const PairContext& pair, int64_t from1, int64_t from2,
                              int64_t lookAhead) {
  PairWalkRequest request;
  request.fd1 = pair.one.fd;
  request.fd2 = pair.two.fd;
  request.rules = pair.rules;
  request.start.from1 = from1;
  request.start.from2 = from2;
  request.lookAhead = lookAhead;
  return request;
}

// Text: where a window's current row begins; the end marker row stands at the file's end.
int64_t CurrentRowOffset(const FileWindow& w) {
  const int64_t index = w.currentRow - w.firstRow;
  return w.rowLine[index] != 0 ? w.rowOffset[index] : std::max(w.fileSize, FileSizeOf(w.fd));
}

// The file offset of a hex window's cursor byte: the marked one after "*", so that the byte the
// other file inserted before is where the search begins, not one past it.
int64_t HexStart(const FileWindow& w) {
  return HexRowStart(w, w.currentRow) + w.cursorColumn;
}

void RealignTextView(const PairContext& pair) {
  FileWindow& w1 = pair.one;
  FileWindow& w2 = pair.two;
  Realignment found;
  {
    PairWalker walker(LookAheadFrom(pair, CurrentRowOffset(w1), CurrentRowOffset(w2),
                                    int64_t{RealignLookAheadRows} * RowBytesNeeded));
    std::vector<std::string_view> rows1;
    std::vector<std::string_view> rows2;
    bool end1 = false;
    bool end2 = false;
    if (KeyWaiting()) return;
    walker.GatherRows(RealignLookAheadRows, rows1, end1, rows2, end2);
    if (KeyWaiting()) return;
    found = RealignText({rows1, end1}, {rows2, end2}, pair.rules);
  }
  if (!found.found) return MessageBox(NotFoundText, true, true);
  if (found.offsetOne == 0 && found.offsetTwo == 0) return Beep();
  MoveForwardTo(w1, w1.currentRow + found.offsetOne);
  MoveForwardTo(w2, w2.currentRow + found.offsetTwo);
  Comparison.MarkOffset = 0;
  w1.cursorColumn = 0;
  w2.cursorColumn = 0;
  RedrawScreen(false);
}

void RealignHexView(const PairContext& pair) {
  FileWindow& w1 = pair.one;
  FileWindow& w2 = pair.two;
  const int64_t from1 = HexStart(w1);
  const int64_t from2 = HexStart(w2);
  Realignment found;
  {
    PairWalker walker(LookAheadFrom(pair, from1, from2, RealignLookAheadBytes));
    bool end1 = false;
    bool end2 = false;
    if (KeyWaiting()) return;
    const auto bytes1 = walker.GatherBytes(1, RealignLookAheadBytes, end1);
    if (KeyWaiting()) return;
    const auto bytes2 = walker.GatherBytes(2, RealignLookAheadBytes, end2);
    if (KeyWaiting()) return;
    found = RealignHex({bytes1, end1}, {bytes2, end2}, pair.rules);
  }
  if (!found.found) return MessageBox(NotFoundHex, true, true);
  if (found.offsetOne == 0 && found.offsetTwo == 0) return Beep();
  const int64_t to1 = from1 + found.offsetOne;
  const int64_t to2 = from2 + found.offsetTwo;
  // One file keeps its rows; the other's are re-based so that its agreeing byte stands in the
  // same column, and the two rows then match byte for byte. File 1 keeps them unless file 2's
  // agreeing byte lies before that column (bytes inserted at file 1's start): a row cannot begin
  // before a file's first byte, so file 2 keeps its rows then.
  const int64_t width = Modes.HexWidth;
  const int64_t column1 = (to1 - w1.rowOrigin) % width;
  const bool oneKeeps = to2 >= column1;
  FileWindow& keeps = oneKeeps ? w1 : w2;
  const int64_t kept = oneKeeps ? to1 : to2;
  const int64_t rebased = oneKeeps ? to2 : to1;
  const int64_t column = (kept - keeps.rowOrigin) % width;
  MoveForwardTo(keeps, (kept - keeps.rowOrigin) / width);
  RebaseRows(oneKeeps ? w2 : w1, (rebased - column) % width, rebased);
  keeps.cursorColumn = static_cast<uint8_t>(column);
  Comparison.HexDifferenceFound = false;
  ResetMark();
  RedrawScreen(false);
}

}  // namespace

void RealignCommand(const PairContext& pair) {
  if (Comparison.Zoomed || Comparison.SingleFile) return Beep();
  RefreshFileSize(pair.one);
  RefreshFileSize(pair.two);
  if (pair.rules.text)
    RealignTextView(pair);
  else
    RealignHexView(pair);
}
