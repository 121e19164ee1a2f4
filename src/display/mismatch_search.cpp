#include "display/mismatch_search.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/pair_search.h"
#include "display/row_compare.h"
#include "display/screen_layout.h"
#include "platform/terminal.h"
#include "ui/keyboard.h"
#include "windows/file_window.h"
#include "windows/long_scan.h"
#include "windows/pair_context.h"
#include "windows/pair_walker.h"
#include "windows/window_landing.h"

// The search is the row-by-row (text) or byte-by-byte (hex) walk of the rules, with one short
// cut: where both files hold the same bytes from the current pair on, every pair up to the first
// differing byte compares equal, so the search reads long runs straight from the files, compares
// them as blocks, and then rebuilds each window as the fills of the walk would have left it
// (a window only ever holds what its fills from the start of the file give, and which fills
// happen depends only on the rows the walk passes over). The runs are comparison jobs of the one
// scan driver (windows/long_scan.h), which hands a run that goes on for long to its workers.

namespace {

constexpr char IdenticalIgnoringText[] = "Files are identical (ignoring some characters) ...";
constexpr char IdenticalText[] = "Files are identical...";
constexpr char AlikeText[] = "From start of this comparison, files are alike...";
constexpr char EndOfFile1Text[] = "Stopped search because reached end of File 1...";
constexpr char EndOfFile2Text[] = "Stopped search because reached end of File 2...";

// Whether the comparison leaves anything out: files it finds alike may then differ in bytes.
bool LeavesSomethingOut() {
  return Modes.IgnoreChars || Modes.IgnoreCase ||
         (Modes.AsciiMode && !Modes.IgnorePatterns.empty());
}

}  // namespace

const char* ClosingMessage(bool end1, bool end2, bool fromStart) {
  if (end1 && end2) {
    if (!fromStart) return AlikeText;
    return LeavesSomethingOut() ? IdenticalIgnoringText : IdenticalText;
  }
  return end1 ? EndOfFile1Text : EndOfFile2Text;
}

namespace {

// What one search shares with its walks: the rules, their knobs and the pacing of the position
// fields.
struct MismatchRun {
  const PairContext& pair;  // the windows, the rules and the knobs
  ScanPace pace;
};

// The landing visitor: the walk stops at the first pair that differs under the rules.
PairNext StopAtDifference(void*, PairWalker&, const PairEvent&) {
  return PairNext::Stop;
}

// Where a walk that began at the windows' current pair leaves them for the step-by-step walk: on
// the first pair that differs, on the last pair when a file ran out of pairs first (so that the
// step-by-step walk meets the end itself), or where a key stopped it. `before` is the pair
// before that one, when there is one. False when the walk stopped at its first pair.
bool LandingPair(const PairContext& pair, PairWalker& walker, const PairWalkEnd& end, PairPlace& at,
                 PairPlace& before) {
  if (end.failedFile != 0) EndOnReadError(end.failedFile == 1 ? pair.one : pair.two);
  if (end.visitorStopped || end.stopped) {
    at = end.at;
  } else if (!walker.StepBack(at)) {
    return false;
  }
  before = at;
  return walker.StepBack(before);
}

// ---------------------------------------------------------------------------------------------
// Text view.

// A row the rules pass over: blank, once what the patterns match is out of it.
bool IsPassedWindowRow(const CompareRules& rules, const FileWindow& w, int64_t row) {
  const uint8_t* data = RowData(w, row);
  return RowPassedOver(rules, data + 1, data[0]);
}

// Whether the current rows of the two windows compare equal.
bool CurrentRowsEqual(const PairContext& pair) {
  const uint8_t* a = RowData(pair.one, pair.one.currentRow);
  const uint8_t* b = RowData(pair.two, pair.two.currentRow);
  return RowsAlike(pair.rules, a + 1, a[0], b + 1, b[0]);
}

// Rows passed over between two looks for a waiting key while blank rows are skipped.
constexpr int64_t RowsPerKeyTest = 256;

// Moves the current row forward over the rows the rules pass over; each row passed is a forward
// move. Returns false when a waiting key interrupted a long run of them.
bool SkipBlankRows(const CompareRules& rules, FileWindow& w) {
  for (int64_t passed = 1; w.currentRow < w.lastRow && IsPassedWindowRow(rules, w, w.currentRow);
       ++passed) {
    MoveForward(w);
    if (passed % RowsPerKeyTest == 0 && KeyWaiting()) return false;
  }
  return true;
}

// One window's part of a search step: blank rows, its end, the refill. Returns false when a
// waiting key interrupted it.
bool SettleTextWindow(const CompareRules& rules, FileWindow& w, bool& ended, bool& stop) {
  if (rules.blankRowsIgnored && !SkipBlankRows(rules, w)) return false;
  if (w.currentRow >= w.lastRow && w.atEnd) {
    ended = true;
    w.currentRow = std::max<int64_t>(w.lastRow, 0);
    stop = true;
  } else {
    ShiftThreshold(w);
  }
  return true;
}

// A row that holds file text (not the end marker or a blank row after it).
bool IsTextDataRow(const FileWindow& w, int64_t row) {
  return row >= w.firstRow && row <= w.lastRow && w.rowLine[row - w.firstRow] != 0;
}

// Runs the pair walker from the current rows on and lands both windows where it stopped;
// returns the rows it passed.
int64_t TextRun(MismatchRun& state) {
  FileWindow& w1 = state.pair.one;
  FileWindow& w2 = state.pair.two;
  const int64_t start1 = w1.currentRow;
  const int64_t start2 = w2.currentRow;
  if (!IsTextDataRow(w1, start1) || !IsTextDataRow(w2, start2)) return 0;
  PairStart start;
  start.from1 = w1.rowOffset[start1 - w1.firstRow];
  start.from2 = w2.rowOffset[start2 - w2.firstRow];
  start.line1 = w1.rowLine[start1 - w1.firstRow];
  start.line2 = w2.rowLine[start2 - w2.firstRow];
  start.row1 = start1;
  start.row2 = start2;
  PairWalker walker(SearchWalk(state.pair, start));
  const PairWalkEnd end = walker.Walk(PairVisitor{nullptr, nullptr, StopAtDifference, nullptr});
  PairPlace at;
  PairPlace before;
  LandingPair(state.pair, walker, end, at, before);
  if (at.row1 <= start1 || at.row2 <= start2) return 0;
  LandOnRow(w1, at.row1, at.offset1, at.line1);
  LandOnRow(w2, at.row2, at.offset2, at.line2);
  return at.row1 - start1;
}

// A text run is tried again at once when it passed more rows than a landing leaves to the
// step-by-step walk (240).
constexpr int64_t TextRunWorthwhile = 241;

// The search in the text view: pairs of rows.
void TextSearch(MismatchRun& state) {
  FileWindow& w1 = state.pair.one;
  FileWindow& w2 = state.pair.two;
  Comparison.MarkOffset = 0;
  bool end1 = false;
  bool end2 = false;
  bool stop = false;
  const bool fromStart = w1.currentRow == 0 && w2.currentRow == 0 && !Comparison.CompareStarted;
  if (fromStart) {
    Comparison.CompareStarted = true;
  } else if (w1.currentRow < w1.lastRow && w2.currentRow < w2.lastRow) {
    ++w1.currentRow;
    ++w2.currentRow;
  } else {
    end1 = w1.currentRow >= w1.lastRow && w1.atEnd;
    end2 = w2.currentRow >= w2.lastRow && w2.atEnd;
  }
  if (end1 || end2) stop = true;
  // A key that interrupts the skipping ends the search as a key between two pairs does.
  const CompareRules& rules = state.pair.rules;
  const bool interrupted =
      rules.blankRowsIgnored && (!SkipBlankRows(rules, w1) || !SkipBlankRows(rules, w2));
  bool equal = interrupted || CurrentRowsEqual(state.pair);
  ScanSchedule schedule{16, 4096, TextRunWorthwhile};
  while (equal && !stop && !KeyWaiting()) {
    if (schedule.Due()) {
      const int64_t passed = TextRun(state);
      schedule.Tried(passed);
      if (passed >= TextRunWorthwhile) continue;
    }
    if (!SettleTextWindow(rules, w1, end1, stop) || !SettleTextWindow(rules, w2, end2, stop)) break;
    if (state.pace.Due()) {
      ShowWindowPosition(w1);
      ShowWindowPosition(w2);
    }
    equal = CurrentRowsEqual(state.pair);
    if (equal) {
      ++w1.currentRow;
      ++w2.currentRow;
    }
  }
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  if (end1 || end2) {
    RedrawScreen(false);
    if (equal) ShowClosingMessage(ClosingMessage(end1, end2, fromStart));
  } else if (!equal) {
    const uint8_t* a = RowData(w1, w1.currentRow);
    const uint8_t* b = RowData(w2, w2.currentRow);
    FirstDifference(rules, a + 1, a[0], b + 1, b[0]);
  } else {
    Comparison.MarkOffset = 0;
    w1.cursorColumn = 0;
    w2.cursorColumn = 0;
  }
  RedrawScreen(false);
}

// ---------------------------------------------------------------------------------------------
// Hex view. Positions are byte indexes into a window's rowBuffer; the file offset of position p
// is HexRowStart(firstRow) + p while p lies in the data rows.

// Bytes from buffer start to the end of the rows a window holds.
int64_t HeldBytes(const FileWindow& w) {
  return (w.lastRow - w.firstRow + 1) * Modes.HexWidth;
}

// Whether position p holds a byte of the file (not the padding of the final row, the end marker
// or what follows it).
bool IsFileByte(const FileWindow& w, int64_t p) {
  return HexRowStart(w, w.firstRow) + p < w.fileSize;
}

// Two positions compare equal when they hold the same value and are both file bytes or both not:
// a file byte of value 0 is not the padding behind a shorter file's last byte.
bool SameHexBytes(const PairContext& pair, int64_t p1, int64_t p2) {
  return BytesAlike(pair.rules, pair.one.rowBuffer[p1], pair.two.rowBuffer[p2]) &&
         IsFileByte(pair.one, p1) == IsFileByte(pair.two, p2);
}

// One window's part of a search step: ignored bytes are passed over, the current row follows the
// position, and the window is refilled when the position comes near its last row. A run of
// ignored bytes that goes on past the rows held is followed into the next fill. Returns false
// when a waiting key interrupted such a run.
bool SettleHexWindow(const CompareRules& rules, FileWindow& w, int64_t& p) {
  for (;;) {
    bool ranOut = false;
    if (rules.ignoreChars) {
      const int64_t end = HeldBytes(w);
      while (p < end && PassedOver(rules, w.rowBuffer[p])) ++p;
      ranOut = p >= end;
    }
    w.currentRow = p / Modes.HexWidth + w.firstRow;
    if (w.atEnd || w.currentRow < w.lastRow - Comparison.ShiftRows / 2) return true;
    w.cursorColumn = static_cast<uint8_t>(p % Modes.HexWidth);
    FillWindow(w, Comparison.ShiftRows);
    p = (w.currentRow - w.firstRow) * Modes.HexWidth + w.cursorColumn;
    if (!ranOut) return true;
    if (KeyWaiting()) return false;
  }
}

// Runs the pair walker from positions p1 and p2 on and brings both windows to where it stopped,
// as the byte-by-byte walk would have left them; returns the bytes it passed in file 1.
int64_t HexRun(int64_t& p1, int64_t& p2, MismatchRun& state) {
  FileWindow& w1 = state.pair.one;
  FileWindow& w2 = state.pair.two;
  PairStart start;
  start.from1 = HexRowStart(w1, w1.firstRow) + p1;
  start.from2 = HexRowStart(w2, w2.firstRow) + p2;
  PairWalker walker(SearchWalk(state.pair, start));
  const PairWalkEnd end = walker.Walk(PairVisitor{nullptr, nullptr, StopAtDifference, nullptr});
  PairPlace at;
  PairPlace before;
  if (!LandingPair(state.pair, walker, end, at, before) || before.offset1 < start.from1 ||
      before.offset2 < start.from2)
    return 0;
  p1 = FastForwardHex(w1, start.from1, before.offset1, at.offset1);
  p2 = FastForwardHex(w2, start.from2, before.offset2, at.offset2);
  return at.offset1 - start.from1;
}

// The cursor column a difference marks: the position's column, but never past the final data
// row's last byte.
uint8_t MarkedColumn(const FileWindow& w, int64_t p) {
  int column = static_cast<int>(p % Modes.HexWidth);
  if (w.atEnd && w.currentRow == w.lastRow - 1) column = std::min(column, w.lastByteIndex);
  return static_cast<uint8_t>(column);
}

// Whether a hex window's cursor is on the file's first byte (an empty file has only its marker).
bool AtFirstByte(const FileWindow& w) {
  return w.currentRow == 0 && (w.cursorColumn == 0 || w.currentRow == w.lastRow);
}

// A difference found behind the final data row's last byte (in the row's padding) is the end of
// that file: the window stands on its end marker row, as when the file ends with a full row.
void EndInPadding(FileWindow& w, int64_t p) {
  if (w.atEnd && w.currentRow == w.lastRow - 1 && p % Modes.HexWidth > w.lastByteIndex)
    w.currentRow = w.lastRow;
}

// The search in the hex view: pairs of bytes.
void HexSearch(MismatchRun& state) {
  FileWindow& w1 = state.pair.one;
  FileWindow& w2 = state.pair.two;
  // A search that begins after a difference it found, or from a byte the cursor was moved to,
  // has not compared the files from their start.
  const bool fromStart = AtFirstByte(w1) && AtFirstByte(w2) && !Comparison.CompareStarted &&
                         !Comparison.HexDifferenceFound;
  int64_t p1 = (w1.currentRow - w1.firstRow) * Modes.HexWidth + w1.cursorColumn;
  int64_t p2 = (w2.currentRow - w2.firstRow) * Modes.HexWidth + w2.cursorColumn;
  if (Comparison.HexDifferenceFound) {
    ++p1;
    ++p2;
  }
  bool differ = false;
  ScanSchedule schedule{16, 4096, 1};
  for (;;) {
    if (schedule.Due()) schedule.Tried(HexRun(p1, p2, state));
    if (!SettleHexWindow(state.pair.rules, w1, p1) || !SettleHexWindow(state.pair.rules, w2, p2))
      break;  // differ stays false
    if (state.pace.Due()) {
      ShowWindowPosition(w1);
      ShowWindowPosition(w2);
    }
    differ = !SameHexBytes(state.pair, p1, p2);
    if (differ || p1 >= HeldBytes(w1) || p2 >= HeldBytes(w2) || p1 >= HexEndGuard ||
        p2 >= HexEndGuard || KeyWaiting())
      break;
    ++p1;
    ++p2;
  }
  w1.currentRow = p1 / Modes.HexWidth + w1.firstRow;
  w2.currentRow = p2 / Modes.HexWidth + w2.firstRow;
  if (differ) {
    EndInPadding(w1, p1);
    EndInPadding(w2, p2);
  }
  const bool end1 = w1.atEnd && w1.currentRow >= w1.lastRow;
  const bool end2 = w2.atEnd && w2.currentRow >= w2.lastRow;
  w1.currentRow = std::min(w1.currentRow, w1.lastRow);
  w2.currentRow = std::min(w2.currentRow, w2.lastRow);
  Comparison.HexDifferenceFound = differ;
  if (!differ && (end1 || end2)) {
    ShowWindowPosition(w1);
    ShowWindowPosition(w2);
    ShowClosingMessage(ClosingMessage(end1, end2, fromStart));
  }
  if (KeyWaiting() || end1 || end2) {
    if (end1 || end2) Comparison.MarkOffset = 0;
    // The file that goes on shows where it stands: on the byte after the other file's end.
    if (differ && end1 != end2) {
      FileWindow& on = end1 ? w2 : w1;
      on.cursorColumn = MarkedColumn(on, end1 ? p2 : p1);
    }
  } else {
    Comparison.MarkOffset = 1;
    w1.cursorColumn = MarkedColumn(w1, p1);
    w2.cursorColumn = MarkedColumn(w2, p2);
  }
  RedrawScreen(false);
}

}  // namespace

void NextMismatch(const PairContext& pair) {
  if (Comparison.Zoomed || Comparison.SingleFile) {
    Beep();
    return;
  }
  RefreshFileSize(pair.one);
  RefreshFileSize(pair.two);
  MismatchRun state{pair, {}};
  if (pair.rules.text)
    TextSearch(state);
  else
    HexSearch(state);
}

void NextMismatch(const ScanKnobs& knobs) {
  NextMismatch(PairNow(knobs));
}
