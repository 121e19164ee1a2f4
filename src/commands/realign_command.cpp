#include "commands/realign_command.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "display/realign.h"
#include "display/row_compare.h"
#include "display/screen_layout.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "windows/file_window.h"
#include "windows/text_rows.h"

// The look-ahead is read straight from the files through a bounded buffer, split into rows by
// the same splitter as the fills, and searched by RealignText / RealignHex. The windows then move
// forward one row at a time, every refill included, as the arrow keys would move them.

namespace {

constexpr char NotFoundText[] = "No realignment found within 10000 lines...";
constexpr char NotFoundHex[] = "No realignment found within 1 MiB...";

// Bytes read at a time; a waiting key is looked for after each read.
constexpr int64_t ChunkBytes = 256 << 10;

// The text of one file from file offset `from` on, read on demand in chunks.
struct TextReader {
  FileWindow& w;
  int64_t at;                  // file offset of bytes[0]
  std::vector<uint8_t> bytes;  // what was read and not yet split
  bool ended = false;          // a read came back short: the file ends behind `bytes`
};

// Makes sure at least RowBytesNeeded bytes are held unless the file ends first. Returns false when
// a key waits.
bool Refill(TextReader& r, size_t& used) {
  if (r.ended || r.bytes.size() - used >= static_cast<size_t>(RowBytesNeeded)) return true;
  r.bytes.erase(r.bytes.begin(), r.bytes.begin() + static_cast<std::ptrdiff_t>(used));
  r.at += static_cast<int64_t>(used);
  used = 0;
  const size_t kept = r.bytes.size();
  r.bytes.resize(kept + ChunkBytes);
  const int64_t n =
      ReadAhead(r.w, r.at + static_cast<int64_t>(kept), r.bytes.data() + kept, ChunkBytes);
  r.bytes.resize(kept + static_cast<size_t>(n));
  if (n < ChunkBytes) r.ended = true;
  return !KeyWaiting();
}

// The display rows of a window from its current row on, at most RealignLookAheadRows of them.
// Returns false when a key stopped the reading.
bool GatherRows(FileWindow& w, std::vector<std::string>& rows, bool& atEnd) {
  rows.clear();
  atEnd = false;
  const int64_t index = w.currentRow - w.firstRow;
  if (w.rowLine[index] == 0) {  // the end marker row: nothing left
    atEnd = true;
    return true;
  }
  TextReader reader{w, w.rowOffset[index], {}, false};
  size_t used = 0;
  while (rows.size() < static_cast<size_t>(RealignLookAheadRows)) {
    if (!Refill(reader, used)) return false;
    const int64_t available = static_cast<int64_t>(reader.bytes.size() - used);
    if (available == 0) {
      atEnd = true;
      break;
    }
    const uint8_t* at = reader.bytes.data() + used;
    const TextRow split = SplitRow(at, available);
    rows.emplace_back(reinterpret_cast<const char*>(at), static_cast<size_t>(split.length));
    used += static_cast<size_t>(split.next);
  }
  if (!atEnd && reader.ended && reader.bytes.size() == used) atEnd = true;
  return true;
}

// Up to RealignLookAheadBytes bytes of a window's file from file offset `from` on. Returns false
// when a key stopped the reading.
bool GatherBytes(FileWindow& w, int64_t from, std::vector<uint8_t>& bytes, bool& atEnd) {
  bytes.assign(static_cast<size_t>(RealignLookAheadBytes), 0);
  int64_t held = 0;
  atEnd = false;
  while (held < RealignLookAheadBytes) {
    const int64_t want = std::min(ChunkBytes, RealignLookAheadBytes - held);
    const int64_t n = ReadAhead(w, from + held, bytes.data() + held, want);
    held += n;
    if (n < want) {
      atEnd = true;
      break;
    }
    if (KeyWaiting()) return false;
  }
  bytes.resize(static_cast<size_t>(held));
  return true;
}

// Moves a window's current row forward to `target` one row at a time, each move a forward move
// that may refill the window.
void StepTo(FileWindow& w, int64_t target) {
  while (w.currentRow < target && w.currentRow < w.lastRow) {
    ++w.currentRow;
    ShiftThreshold(w);
  }
}

// The file offset of a hex window's cursor byte: the marked one after "*", so that the byte the
// other file inserted before is where the search begins, not one past it.
int64_t HexStart(const FileWindow& w) {
  return HexRowStart(w, w.currentRow) + w.cursorColumn;
}

void RealignTextView() {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  std::vector<std::string> rows1;
  std::vector<std::string> rows2;
  bool end1 = false;
  bool end2 = false;
  if (!GatherRows(w1, rows1, end1) || !GatherRows(w2, rows2, end2)) return;
  const TextRealignRules rules{Modes.IgnoreChars, BlankRowsIgnored()};
  const std::vector<std::string_view> views1(rows1.begin(), rows1.end());
  const std::vector<std::string_view> views2(rows2.begin(), rows2.end());
  const Realignment found = RealignText({views1, end1}, {views2, end2}, rules);
  rows1 = {};
  rows2 = {};
  if (!found.found) return MessageBox(NotFoundText, true, true);
  if (found.offsetOne == 0 && found.offsetTwo == 0) return Beep();
  StepTo(w1, w1.currentRow + found.offsetOne);
  StepTo(w2, w2.currentRow + found.offsetTwo);
  Comparison.MarkOffset = 0;
  w1.cursorColumn = 0;
  w2.cursorColumn = 0;
  RedrawScreen(false);
}

void RealignHexView() {
  FileWindow& w1 = Comparison.WindowOne;
  FileWindow& w2 = Comparison.WindowTwo;
  const int64_t from1 = HexStart(w1);
  const int64_t from2 = HexStart(w2);
  std::vector<uint8_t> bytes1;
  std::vector<uint8_t> bytes2;
  bool end1 = false;
  bool end2 = false;
  if (!GatherBytes(w1, from1, bytes1, end1) || !GatherBytes(w2, from2, bytes2, end2)) return;
  const HexRealignRules rules{Modes.IgnoreChars, Modes.IgnoreSet};
  const Realignment found = RealignHex({bytes1, end1}, {bytes2, end2}, rules);
  bytes1 = {};
  bytes2 = {};
  if (!found.found) return MessageBox(NotFoundHex, true, true);
  if (found.offsetOne == 0 && found.offsetTwo == 0) return Beep();
  const int64_t to1 = from1 + found.offsetOne;
  const int64_t to2 = from2 + found.offsetTwo;
  // File 1 keeps its rows; file 2's rows are re-based so that its agreeing byte stands in the
  // column of file 1's, and the two rows then match byte for byte.
  const int64_t width = Modes.HexWidth;
  StepTo(w1, (to1 - w1.rowOrigin) / width);
  const int64_t column = (to1 - w1.rowOrigin) % width;
  const int64_t origin = ((to2 - column) % width + width) % width;
  if (origin != w2.rowOrigin) {
    w2.rowOrigin = origin;
    w2.atEnd = false;
    RebuildWindow(w2, 0, origin, 1);
    w2.currentRow = 0;
    w2.cursorColumn = 0;
    FastForwardHex(w2, origin, to2, to2);
  } else {
    StepTo(w2, (to2 - origin) / width);
  }
  w1.cursorColumn = static_cast<uint8_t>((to1 - w1.rowOrigin) % width);
  w2.cursorColumn = static_cast<uint8_t>((to2 - origin) % width);
  Comparison.HexDifferenceFound = false;
  ResetMark();
  RedrawScreen(false);
}

}  // namespace

void RealignCommand() {
  if (Comparison.Zoomed || Comparison.SingleFile) return Beep();
  RefreshFileSize(Comparison.WindowOne);
  RefreshFileSize(Comparison.WindowTwo);
  if (Modes.AsciiMode)
    RealignTextView();
  else
    RealignHexView();
}
