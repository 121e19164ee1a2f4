#include "display/previous_difference.h"

#include <algorithm>
#include <cstdint>

#include "base/settings.h"
#include "display/pair_search.h"
#include "display/row_compare.h"
#include "display/screen_layout.h"
#include "ui/keyboard.h"
#include "windows/compare_rules.h"
#include "windows/file_stream.h"
#include "windows/file_window.h"
#include "windows/pair_walker.h"
#include "windows/window_landing.h"

// The walk goes back from the current pair, pair by pair under the rules of the next-mismatch
// search (the pair walker's walk back, which hands long alike stretches to the workers), and
// lands each window on the pair it stops at: among the rows the window holds as the Up key would
// leave it, before them as the count's Enter lands (see LandBackOnRow).

namespace {

constexpr char NoneBeforeText[] = "No difference before this point...";

// The visitor: the walk stops at the first differing pair it meets, the nearest one.
PairNext StopAtDifference(void*, PairWalker&, const PairEvent&) {
  return PairNext::Stop;
}

// Whether a window stands on its end marker row.
bool AtEndMarker(const FileWindow& w) {
  return w.atEnd && w.currentRow >= w.lastRow;
}

// How a walk back ended: on a difference, stopped by a key (at `end.at`), or with no pair left.
enum class WalkOutcome : uint8_t { Found, Stopped, NoneBefore };

// How the walk ended; a failed read ends the program, as the fills' failures do.
WalkOutcome Walked(const PairContext& pair, const PairWalkEnd& end) {
  if (end.failedFile != 0) EndOnReadError(end.failedFile == 1 ? pair.one : pair.two);
  if (end.visitorStopped) return WalkOutcome::Found;
  return end.stopped ? WalkOutcome::Stopped : WalkOutcome::NoneBefore;
}

// Nothing moves: the position fields the walk wrote are put back, and the message says why.
void SayNoneBefore() {
  RedrawScreen(false);
  ShowClosingMessage(NoneBeforeText);
}

// Text: where a window's current row begins and its line; the end marker row stands
// at the end of the text.
void TextPlace(const FileWindow& w, int64_t& offset, int64_t& line) {
  if (AtEndMarker(w)) {
    offset = w.readOffset;
    line = w.nextLineNumber;
    return;
  }
  offset = w.rowOffset[w.currentRow - w.firstRow];
  line = RowLineOf(w, w.currentRow);
}

// Whether a text window shows an empty file: its one row, empty, and the end marker.
bool EmptyText(const FileWindow& w) {
  return w.atEnd && w.readOffset == 0 && w.lastRow == 1;
}

// An empty file has no row for the walk, but the window shows one: when the walk found no pair
// before, that row, from the end marker, pairs with the other file's row before its place
// (unless blank rows are passed over). True when they differ: `at` is then that pair.
bool EmptyRowDiffers(const PairContext& pair, const PairStart& start, PairPlace& at) {
  const FileWindow& w1 = pair.one;
  const FileWindow& w2 = pair.two;
  const bool empty1 = EmptyText(w1) && w1.currentRow == 1;
  const bool empty2 = EmptyText(w2) && w2.currentRow == 1;
  if (empty1 == empty2 || pair.rules.blankRowsIgnored) return false;
  RowReader other(empty1 ? w2.fd : w1.fd, RowBytesNeeded * 4);
  if (empty1)
    other.Seek(start.from2, start.line2, start.from2, start.row2);
  else
    other.Seek(start.from1, start.line1, start.from1, start.row1);
  Row r;
  static const uint8_t nothing[1] = {0};
  if (!other.Back(r) || RowsAlike(pair.rules, nothing, 0, r.data, r.length)) return false;
  at = empty1 ? PairPlace{0, r.offset, 1, r.line, 0, r.row}
              : PairPlace{r.offset, 0, r.line, 1, r.row, 0};
  return true;
}

// The search back in the text view: pairs of rows.
void TextBack(const PairContext& pair) {
  FileWindow& w1 = pair.one;
  FileWindow& w2 = pair.two;
  PairStart start;
  TextPlace(w1, start.from1, start.line1);
  TextPlace(w2, start.from2, start.line2);
  start.row1 = w1.currentRow;
  start.row2 = w2.currentRow;
  PairWalker walker(SearchWalk(pair, start));
  const PairWalkEnd end = walker.WalkBack(PairVisitor{nullptr, nullptr, StopAtDifference, nullptr});
  WalkOutcome outcome = Walked(pair, end);
  PairPlace at = end.at;
  if (outcome == WalkOutcome::NoneBefore && EmptyRowDiffers(pair, start, at))
    outcome = WalkOutcome::Found;
  if (outcome == WalkOutcome::NoneBefore) return SayNoneBefore();
  if (outcome == WalkOutcome::Stopped && at.row1 == start.row1 && at.row2 == start.row2)
    return RedrawScreen(false);  // stopped before it went back at all: nothing changes
  LandBackOnRow(w1, at.row1, at.offset1, at.line1);
  LandBackOnRow(w2, at.row2, at.offset2, at.line2);
  if (outcome == WalkOutcome::Found) {
    // The pair is compared: a search forward from it goes on past it.
    Comparison.CompareStarted = true;
    const uint8_t* a = RowData(w1, w1.currentRow);
    const uint8_t* b = RowData(w2, w2.currentRow);
    FirstDifference(pair.rules, a + 1, a[0], b + 1, b[0]);
  } else {
    Comparison.MarkOffset = 0;
    w1.cursorColumn = 0;
    w2.cursorColumn = 0;
  }
  RedrawScreen(false);
}

// Hex: the file offset of a window's cursor byte (on the final data row at most its last byte,
// where the cursor is drawn); on the end marker row, the end of the file.
int64_t CursorOffset(const FileWindow& w) {
  if (AtEndMarker(w)) return w.readOffset;
  int column = w.cursorColumn;
  if (w.atEnd && w.currentRow == w.lastRow - 1) column = std::min(column, w.lastByteIndex);
  return HexRowStart(w, w.currentRow) + column;
}

// The search back in the hex view: pairs of bytes from the cursors.
void HexBack(const PairContext& pair) {
  FileWindow& w1 = pair.one;
  FileWindow& w2 = pair.two;
  PairStart start;
  start.from1 = CursorOffset(w1);
  start.from2 = CursorOffset(w2);
  PairWalkRequest request = SearchWalk(pair, start);
  // Bytes before a row origin are on no row.
  request.floor1 = w1.rowOrigin;
  request.floor2 = w2.rowOrigin;
  PairWalker walker(request);
  const PairWalkEnd end = walker.WalkBack(PairVisitor{nullptr, nullptr, StopAtDifference, nullptr});
  const WalkOutcome outcome = Walked(pair, end);
  if (outcome == WalkOutcome::NoneBefore) return SayNoneBefore();
  const PairPlace& at = end.at;
  // A key may stop the walk while one file alone has gone back over ignored bytes.
  if (at.offset1 != start.from1) LandBackOnByte(w1, at.offset1);
  if (at.offset2 != start.from2) LandBackOnByte(w2, at.offset2);
  if (outcome == WalkOutcome::Found || at.offset1 != start.from1 || at.offset2 != start.from2) {
    // After a difference the next search forward begins on the byte after it; after a stop on
    // bytes compared alike, on the cursor bytes themselves.
    Comparison.HexDifferenceFound = outcome == WalkOutcome::Found;
    Comparison.MarkOffset = 1;
  }
  RedrawScreen(false);
}

}  // namespace

void PreviousMismatch(const PairContext& pair) {
  if (Comparison.Zoomed || Comparison.SingleFile) {
    Beep();
    return;
  }
  RefreshFileSize(pair.one);
  RefreshFileSize(pair.two);
  if (pair.rules.text)
    TextBack(pair);
  else
    HexBack(pair);
}
