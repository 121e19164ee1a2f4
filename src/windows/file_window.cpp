#include "windows/file_window.h"

#include <algorithm>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/terminal.h"
#include "ui/message.h"
#include "windows/text_rows.h"

namespace {

// The two row buffers and read buffers, reserved once for the whole run.
WindowStorage StorageOne;
WindowStorage StorageTwo;

// How a window is laid out in each view.
struct ModeShape {
  int initialRows;  // N: rows of the initial fill
  int shiftRows;    // S: rows dropped per refill
  int blankLimit;   // last buffer row blanked after the end marker
};
constexpr ModeShape AsciiShape{AsciiInitialRows, AsciiShiftRows, AsciiBlankLimit};
constexpr ModeShape Hex24Shape{1045, 522, 1044};
constexpr ModeShape Hex80Shape{312, 156, 312};

// The shape of the window in the current view.
const ModeShape& Shape() {
  if (Modes.AsciiMode) return AsciiShape;
  return Modes.HexWidth == 24 ? Hex24Shape : Hex80Shape;
}

// Bytes of one buffer row in the current view.
int Stride() {
  return Modes.AsciiMode ? AsciiStride : Modes.HexWidth;
}

// The end marker rows.
constexpr char AsciiEndMarker[] = "                            >>>>> End of File <<<<<";
constexpr char Hex24EndMarker[] = ">>>   Hex File End   <<<";
constexpr char Hex80EndMarker[] =
    "                            >>>   End Of File   <<<                             ";
static_assert(sizeof AsciiEndMarker - 1 == 51 && sizeof Hex24EndMarker - 1 == 24 &&
              sizeof Hex80EndMarker - 1 == 80);

// Ends the program after a failure on a compared file, with the box and, once the terminal is
// restored, the same lines on standard error. The exit status says that it failed.
// The box draws the name as glyphs; the line on standard error keeps it as the system gave it,
// but with "?" for each control character, which would act on the terminal.
[[noreturn]] void EndOnFileError(const FileWindow& w, const char* doing) {
  const std::string title = "[ File Error ]";
  const auto text = [&](const std::string& name) {
    return std::string("Error ") + doing + " File " + std::to_string(w.fileNumber) + ":  " + name +
           " . . .";
  };
  ErrorBox(title, text(NameGlyphs(w.name)));
  Console.PrintScreenStatus = 0;
  std::string printable = w.name;
  for (char& c : printable)
    if (static_cast<uint8_t>(c) < 32 || c == 127) c = '?';
  SetExitMessage(title + "\n" + text(printable));
  EndProgram(1);
}

// What a read of `want` bytes at `offset` that returned `n` tells of the file's size: it holds at
// least offset + n bytes, and it ends there when the read came back short.
void NoteRead(FileWindow& w, int64_t offset, int64_t n, int64_t want) {
  if (n < want) {
    w.fileSize = offset + n;
    w.endFound = true;
  } else {
    w.fileSize = std::max(w.fileSize, offset + n);
  }
}

// The file's bytes from `offset` on, through the read buffer: at least RowBytesNeeded of them
// unless the file ends first. `available` tells how many the pointer may be read for.
const uint8_t* TextBytesAt(FileWindow& w, int64_t offset, int64_t& available) {
  const int64_t cacheEnd = w.cacheStart + w.cacheLength;
  // Near the end of what was read the file is read on: it may have grown since. The bytes held
  // from `offset` on are kept and only what follows them is read, so that a file which cannot be
  // read twice (one that says it is empty and waits for its data) loses none of them.
  const bool held = offset >= w.cacheStart && offset + RowBytesNeeded <= cacheEnd;
  if (!held) {
    int64_t kept = 0;
    if (offset >= w.cacheStart && offset < cacheEnd) {
      kept = cacheEnd - offset;
      std::memmove(w.readCache, w.readCache + (offset - w.cacheStart), static_cast<size_t>(kept));
    }
    const int64_t want = ReadCacheBytes - kept;
    const int64_t n = ReadFileAt(w.fd, offset + kept, w.readCache + kept, want);
    if (n < 0) EndOnFileError(w, "reading");
    NoteRead(w, offset + kept, n, want);
    w.cacheStart = offset;
    w.cacheLength = kept + n;
  }
  available = std::max<int64_t>(w.cacheStart + w.cacheLength - offset, 0);
  return w.readCache + (offset - w.cacheStart);
}

// Reads one row of text at the read position into buffer row `index`: up to 80 characters of
// the current line. Returns whether the row ended its line (at CR, LF, CR LF or the file's end).
bool ReadTextRow(FileWindow& w, int index) {
  int64_t available = 0;
  const uint8_t* bytes = TextBytesAt(w, w.readOffset, available);
  const TextRow split = SplitRow(bytes, available);
  uint8_t* row = w.rowBuffer + index * AsciiStride;
  row[0] = static_cast<uint8_t>(split.length);
  std::memcpy(row + 1, bytes, static_cast<size_t>(split.length));
  w.rowLine[index] = w.nextLineNumber;
  w.rowOffset[index] = w.readOffset;
  w.readOffset += split.next;
  return split.endsLine;
}

// Whether the text has nothing at `offset`: the read there (through the read buffer) finds no byte.
bool TextEndsAt(FileWindow& w, int64_t offset) {
  if (offset >= w.cacheStart && offset < w.cacheStart + w.cacheLength) return false;
  int64_t available = 0;
  TextBytesAt(w, offset, available);
  return available == 0;
}

// Text: reads lines into buffer rows from `kept` on until at least `target` rows are added, the
// text ends, or the window is full in the middle of a long line (its rest comes with the next
// fill, under the same line number). Returns the rows added.
int FillText(FileWindow& w, int kept, int target) {
  int index = kept;
  for (;;) {
    const bool lineEnded = ReadTextRow(w, index);
    ++index;
    if (lineEnded) {
      ++w.nextLineNumber;
      if (index - kept >= target || TextEndsAt(w, w.readOffset)) break;
    } else if (index >= AsciiDataRowLimit) {
      break;
    }
  }
  return index - kept;
}

// Hex: reads up to `target` rows in one block read into buffer rows from `kept` on. Returns the
// rows added; `lastByte` is the index of the last byte read in its row (-1 when none was read).
int FillHex(FileWindow& w, int kept, int target, int& lastByte) {
  const int64_t want = static_cast<int64_t>(target) * Modes.HexWidth;
  const int64_t n = ReadFileAt(w.fd, w.readOffset, w.rowBuffer + kept * Modes.HexWidth, want);
  if (n < 0) EndOnFileError(w, "reading");
  NoteRead(w, w.readOffset, n, want);
  w.readOffset += n;
  const int rows = static_cast<int>((n + Modes.HexWidth - 1) / Modes.HexWidth);
  for (int i = 0; i < rows; ++i) w.rowLine[kept + i] = w.nextLineNumber++;
  lastByte = n > 0 ? static_cast<int>((n - 1) % Modes.HexWidth) : -1;
  return rows;
}

// Whether the file has no byte at the read position. The size found at opening is a hint: where
// it says the file ends, one byte is tried.
bool HexEndsAtReadOffset(FileWindow& w) {
  if (w.readOffset < w.fileSize) return false;
  if (w.endFound) return true;
  uint8_t probe = 0;
  const int64_t n = ReadFileAt(w.fd, w.readOffset, &probe, 1);
  if (n < 0) EndOnFileError(w, "reading");
  NoteRead(w, w.readOffset, n, 1);
  return n == 0;
}

// Stores the end marker row at buffer row `index` and blanks the rows after it.
void StoreEndMarker(FileWindow& w, int index) {
  const ModeShape& shape = Shape();
  if (Modes.AsciiMode) {
    uint8_t* row = w.rowBuffer + index * AsciiStride;
    row[0] = sizeof AsciiEndMarker - 1;
    std::memcpy(row + 1, AsciiEndMarker, sizeof AsciiEndMarker - 1);
    for (int i = index + 1; i <= shape.blankLimit; ++i) {
      uint8_t* blank = w.rowBuffer + i * AsciiStride;
      blank[0] = LineWidth;
      std::memset(blank + 1, ' ', LineWidth);
      w.rowLine[i] = 0;
    }
  } else {
    std::memcpy(w.rowBuffer + index * Modes.HexWidth,
                Modes.HexWidth == 24 ? Hex24EndMarker : Hex80EndMarker,
                static_cast<size_t>(Modes.HexWidth));
    for (int i = index + 1; i <= shape.blankLimit; ++i) {
      std::memset(w.rowBuffer + i * Modes.HexWidth, 0, static_cast<size_t>(Modes.HexWidth));
      w.rowLine[i] = 0;
    }
  }
  w.rowLine[index] = 0;
}

// Reads rows behind the `kept` rows already held and settles lastRow, atEnd and the marker.
void ReadRows(FileWindow& w, int kept, int target) {
  int lastByte = -1;
  const int added =
      Modes.AsciiMode ? FillText(w, kept, target) : FillHex(w, kept, target, lastByte);
  w.lastRow = w.firstRow + kept + added - 1;
  w.atEnd = Modes.AsciiMode ? TextEndsAt(w, w.readOffset) : HexEndsAtReadOffset(w);
  if (w.atEnd && lastByte >= 0) w.lastByteIndex = lastByte;
  if (w.atEnd) {
    StoreEndMarker(w, kept + added);
    ++w.lastRow;
  }
}

// Empties the buffer rows from `fromRow` on.
void ClearRowsFrom(FileWindow& w, int fromRow) {
  const int64_t from = static_cast<int64_t>(fromRow) * Stride();
  std::memset(w.rowBuffer + from, 0, static_cast<size_t>(WindowBytes - from));
  std::fill(w.rowLine + fromRow, w.rowLine + RowLineSlots, 0);
  std::fill(w.rowOffset + fromRow, w.rowOffset + RowLineSlots, 0);
}

}  // namespace

FileWindow ReservedWindow(int file) {
  FileWindow w;
  AttachStorage(w, file == 2 ? StorageTwo : StorageOne);
  return w;
}

ComparisonState Comparison;
static_assert(AsciiShape.shiftRows == 150, "the comparison starts with the text view's ShiftRows");

void AttachStorage(FileWindow& w, WindowStorage& storage) {
  w.rowBuffer = storage.rows;
  w.readCache = storage.cache;
}

int InitialFillRows() {
  return Shape().initialRows;
}

int ShiftRowsForMode() {
  return Shape().shiftRows;
}

void OpenWindow(FileWindow& w, const std::string& name, int fileNumber) {
  CloseWindow(w);
  w.atEnd = false;
  w.name = name;
  w.fileNumber = fileNumber;
  int error = FileOk;
  w.fd = OpenReadOnlyFile(name, error);
  if (w.fd < 0) EndOnFileError(w, "opening");
  w.fileSize = std::max<int64_t>(FileSizeOf(w.fd), 0);
  w.endFound = false;
  w.rowOrigin = 0;
  w.readOffset = 0;
  w.cacheStart = 0;
  w.cacheLength = 0;
  w.nextLineNumber = 1;
  w.firstRow = 0;
  w.lastRow = 0;
  w.lastByteIndex = 0;
  ClearRowsFrom(w, 0);
  FillWindow(w, InitialFillRows());
  w.currentRow = 0;
}

void FillWindow(FileWindow& w, int count) {
  if (count != Comparison.ShiftRows) {
    w.firstRow = 0;
    ReadRows(w, 0, count);
    return;
  }
  const int stride = Stride();
  const int held = static_cast<int>(w.lastRow - w.firstRow + 1);
  const int kept = std::max(held - count, 0);
  std::memmove(w.rowBuffer, w.rowBuffer + count * stride, static_cast<size_t>(kept) * stride);
  std::memmove(w.rowLine, w.rowLine + count, kept * sizeof w.rowLine[0]);
  std::memmove(w.rowOffset, w.rowOffset + count, kept * sizeof w.rowOffset[0]);
  ClearRowsFrom(w, kept);
  w.firstRow += count;
  ReadRows(w, kept, InitialFillRows() - kept);
}

void ShiftThreshold(FileWindow& w) {
  if (!w.atEnd && w.currentRow >= w.lastRow - Comparison.ShiftRows / 2)
    FillWindow(w, Comparison.ShiftRows);
}

void CloseWindow(FileWindow& w) {
  CloseFile(w.fd);
  w.fd = -1;
}

void RefreshFileSize(FileWindow& w) {
  if (!w.endFound) w.fileSize = std::max(w.fileSize, FileSizeOf(w.fd));
}

int64_t ReadAhead(FileWindow& w, int64_t offset, uint8_t* buffer, int64_t count) {
  const int64_t n = ReadFileAt(w.fd, offset, buffer, count);
  if (n < 0) EndOnFileError(w, "reading");
  NoteRead(w, offset, n, count);
  return n;
}

void EndOnReadError(const FileWindow& w) {
  EndOnFileError(w, "reading");
}

void RebuildWindow(FileWindow& w, int64_t firstRow, int64_t offset, int64_t lineNumber) {
  ClearRowsFrom(w, 0);
  w.firstRow = firstRow;
  w.readOffset = offset;
  w.nextLineNumber = lineNumber;
  ReadRows(w, 0, InitialFillRows());
}

namespace {

// Text: where row `row` of a window whose walk began on its current row `start` begins: rows
// before `start` come from the window itself.
RowMark MarkOf(const FileWindow& w, int64_t start, int64_t row, const WalkedRow& walked) {
  if (row >= start) return walked(row);
  const int64_t i = row - w.firstRow;
  return RowMark{w.rowOffset[i], w.rowLine[i], w.rowLine[i + 1] != w.rowLine[i]};
}

// The last row a text fill holding rows from `firstRow` on reads: the end of the line that
// reaches the initial fill's row count, or the window's limit inside a very long line.
int64_t TextFillEnd(const FileWindow& w, int64_t start, int64_t firstRow, const WalkedRow& walked) {
  const int64_t last = firstRow + AsciiDataRowLimit - 1;
  for (int64_t row = firstRow + InitialFillRows() - 1; row < last; ++row)
    if (MarkOf(w, start, row, walked).endsLine) return row;
  return last;
}

// Hex: the first file offset from `from` on whose byte the walk compares (not in IgnoreSet), or
// `limit` when there is none before it.
int64_t FirstComparedFrom(const FileWindow& w, int64_t from, int64_t limit) {
  if (!Modes.IgnoreChars) return from;
  static uint8_t chunk[ReadCacheBytes];
  while (from < limit) {
    const int64_t count = std::min<int64_t>(ReadCacheBytes, limit - from);
    const int64_t n = ReadFileAt(w.fd, from, chunk, count);
    if (n < 0) EndOnReadError(w);
    if (n == 0) break;
    for (int64_t i = 0; i < n; ++i)
      if (!InIgnoreSet(chunk[i])) return from + i;
    from += n;
  }
  return limit;
}

}  // namespace

void FastForwardText(FileWindow& w, int64_t target, const WalkedRow& walked) {
  const int64_t start = w.currentRow;
  const int64_t lastPassed = target - 1;
  const int64_t halfShift = Comparison.ShiftRows / 2;
  int64_t firstRow = w.firstRow;
  int64_t lastRow = w.lastRow;
  bool lastKnown = true;
  bool shifted = false;
  while (!w.atEnd) {
    if (lastKnown) {
      if (lastPassed < lastRow - halfShift) break;
      firstRow += Comparison.ShiftRows;
      shifted = true;
      lastKnown = false;
    } else if (lastPassed >= firstRow + AsciiDataRowLimit - 1 - halfShift) {
      firstRow += Comparison.ShiftRows;  // this fill's end is certainly passed: no need to find it
    } else {
      lastRow = TextFillEnd(w, start, firstRow, walked);
      lastKnown = true;
    }
  }
  if (shifted) {
    const RowMark mark = MarkOf(w, start, firstRow, walked);
    RebuildWindow(w, firstRow, mark.offset, mark.line);
  }
  // Only a file changed behind the program's back could leave the row outside the window.
  w.currentRow = std::clamp(target, w.firstRow, w.lastRow);
}

int64_t FastForwardHex(FileWindow& w, int64_t start, int64_t lastCompared, int64_t next) {
  const int64_t width = Modes.HexWidth;
  const int64_t rows = InitialFillRows();
  const int64_t origin = w.rowOrigin;
  const int64_t dataRows = (w.fileSize - origin + width - 1) / width;
  const int64_t lastRowPassed = (lastCompared - origin) / width;
  int64_t firstRow = w.firstRow;
  int64_t lastRow = w.lastRow;
  bool atEnd = w.atEnd;
  int64_t trigger = 0;
  int64_t heldEnd = 0;
  bool shifted = false;
  while (!atEnd && lastRowPassed >= lastRow - Comparison.ShiftRows / 2) {
    trigger = lastRow - Comparison.ShiftRows / 2;
    heldEnd = origin + (lastRow + 1) * width;
    firstRow += Comparison.ShiftRows;
    atEnd = origin + (firstRow + rows) * width >= w.fileSize;
    lastRow = atEnd ? dataRows : firstRow + rows - 1;
    shifted = true;
  }
  if (shifted) {
    // The last refill came at the first compared byte in or after row `trigger`; it leaves that
    // byte's column as the cursor column.
    const int64_t at = FirstComparedFrom(w, std::max(start, origin + trigger * width), heldEnd);
    w.cursorColumn = static_cast<uint8_t>((at - origin) % width);
    RebuildWindow(w, firstRow, origin + firstRow * width, firstRow + 1);
  }
  w.currentRow = std::clamp(lastRowPassed, w.firstRow, w.lastRow);
  return std::clamp<int64_t>(next - (origin + w.firstRow * width), 0,
                             (w.lastRow - w.firstRow + 1) * width);
}
