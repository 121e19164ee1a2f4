// The in-memory window of rows of one compared file, filled from the file and moved forward.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "base/settings.h"

constexpr int WindowBytes = 25110;     // bytes of each rowBuffer
constexpr int AsciiStride = 81;        // one text row: a length byte and 80 characters
constexpr int RowLineSlots = 1048;     // entries of rowLine
constexpr int ReadCacheBytes = 65536;  // bytes of each window's text read buffer
constexpr int AsciiRowsThatFit = 310;  // text rows in rowBuffer
constexpr int AsciiInitialRows = 300;  // text: rows of the initial fill
constexpr int AsciiShiftRows = 150;    // text: ShiftRows
constexpr int AsciiBlankLimit = 299;   // text: last buffer row blanked after the end marker
constexpr int HexEndGuard = 25104;     // hex: no search position reaches this buffer byte

// The state of one file's window. Absolute rows are counted from 0 over the whole file.
//
// Who writes what: windows/ writes every field (opening, the fills, the landings of
// window_landing.h, which are the one way a command brings a window to a row, a line or a byte).
// Above it, the searches and the scrolling of display/ and the commands of commands/ move
// currentRow forward or back among the rows held and set cursorColumn; nothing else is written
// outside windows/.
struct FileWindow {
  int fd = -1;                      // the file, opened read-only (text and hex views alike)
  uint8_t* rowBuffer = nullptr;     // WindowBytes bytes: text rows of 81 bytes or hex rows
  uint8_t* readCache = nullptr;     // ReadCacheBytes bytes: text is read through it
  int64_t rowLine[RowLineSlots]{};  // per buffer row: file line (text) or row number (hex), 0 = end
  int64_t rowOffset[RowLineSlots]{};  // text: file offset of the row's first character
  int64_t firstRow = 0;               // absolute row held in buffer row 0
  int64_t lastRow = 0;                // absolute row of the last filled row (the marker once atEnd)
  int64_t currentRow = 0;             // the highlighted row of the pane, the row compared
  // hex: file offset of the first byte of absolute row 0 (0 .. HexWidth - 1); realign moves it so
  // that the agreeing bytes of the two files stand in one column, a load puts it back to 0
  int64_t rowOrigin = 0;
  uint8_t cursorColumn = 0;    // hex: cursor byte in the current row; text: marker base column
  int lastByteIndex = 0;       // hex: last byte of the final data row, once atEnd
  bool atEnd = false;          // the end of the file has been read; the marker row exists
  int64_t nextLineNumber = 1;  // number given to the next line (text) or row (hex) read
  int64_t readOffset = 0;      // file offset of the next byte to read
  // Bytes known to be in the file: its size at opening (only a hint: /proc files say 0, files
  // grow), raised by every read that finds more; its end once a read came back short (endFound).
  int64_t fileSize = 0;
  bool endFound = false;    // a read found the file's end at fileSize
  int64_t cacheStart = 0;   // file offset of readCache[0]
  int64_t cacheLength = 0;  // valid bytes in readCache
  int fileNumber = 1;       // 1 or 2, for the error texts
  std::string name;         // the file's name as the user gave it
};

// Hex: the file offset of the first byte of absolute row `row`.
inline int64_t HexRowStart(const FileWindow& w, int64_t row) {
  return w.rowOrigin + row * Modes.HexWidth;
}

// A closed window on the row and read buffers reserved for file 1 or 2 for the whole run.
FileWindow ReservedWindow(int file);

// The comparison on the screen: the two windows, how they are shown, the column mark, what the
// searches have found, and what the commands tell the key loop. The command loop (re)loads the
// windows and clears the search state at every load; the commands change the rest. Each field
// says which layers write it.
struct ComparisonState {
  FileWindow WindowOne = ReservedWindow(1);  // file 1, the upper pane (see FileWindow)
  FileWindow WindowTwo = ReservedWindow(2);  // file 2, the lower pane (unused in single-file mode)
  int ShiftRows = 150;      // rows dropped per refill: 150 text, 522 hex-24, 156 hex-80
                            // (commands: the key loop, at each load)
  bool SingleFile = false;  // only file 1 is loaded (shell: the start; filesel: the prompts)
  bool Zoomed = false;      // one file fills the screen (shell, filesel: the start; commands: Z)
  int ZoomFile = 1;         // the zoomed file, 1 or 2 (as Zoomed)
  // column marker switch: 0 none; text: added to cursorColumn; hex: > 0 shown (display: the
  // next-mismatch search and the first differing characters; commands: the moves that clear it,
  // the count's landing, G, R, the find)
  int MarkOffset = 0;
  bool CompareStarted = false;      // the pair on row 0 has been compared since the last load
                                    // (display: the search; commands: loads, G, the count)
  bool HexDifferenceFound = false;  // the last hex search stopped on a differing byte (as above)
  bool Found1 = false;              // the find command has found its string in file 1 (commands)
  bool Found2 = false;              // ... in file 2 (commands)
  bool KeyLoopDone = false;         // ends the inner key loop (commands)
  bool ReloadRequested = false;     // the key loop ended to reopen both files from their start
                                    // (commands)
};
extern ComparisonState Comparison;

// The column mark a view starts with: none in the text view, the cursor byte in the hex view.
inline void ResetMark() {
  Comparison.MarkOffset = Modes.AsciiMode ? 0 : 1;
}

// Room of a window of one's own (WindowOne and WindowTwo have theirs): rows and read buffer.
struct WindowStorage {
  uint8_t rows[WindowBytes];
  uint8_t cache[ReadCacheBytes];
};
void AttachStorage(FileWindow& w, WindowStorage& storage);

// Rows of the initial fill for the current mode: 300 text, 1045 hex-24, 312 hex-80.
int InitialFillRows();
// ShiftRows for the current mode.
int ShiftRowsForMode();
// Text: the most data rows a window holds, so that the end marker row still fits (309).
constexpr int AsciiDataRowLimit = AsciiRowsThatFit - 1;

// The bytes of absolute row `row` of a window (text: the length-prefixed row; hex: HexWidth bytes).
// The row must be held: firstRow <= row < firstRow + rows that fit.
inline uint8_t* RowData(const FileWindow& w, int64_t row) {
  return w.rowBuffer + (row - w.firstRow) * (Modes.AsciiMode ? AsciiStride : Modes.HexWidth);
}
// rowLine of absolute row `row` (held).
inline int64_t RowLineOf(const FileWindow& w, int64_t row) {
  return w.rowLine[row - w.firstRow];
}

// Opens the file for the current mode and fills the window from its start; a file that cannot be
// opened shows "[ File Error ]" and ends the program. fileNumber is 1 or 2.
void OpenWindow(FileWindow& w, const std::string& name, int fileNumber);
// Reads rows into the window: count == ShiftRows shifts and refills, otherwise an initial fill.
void FillWindow(FileWindow& w, int count);
// After a forward move of currentRow: refills when not atEnd and currentRow >= lastRow -
// ShiftRows/2.
void ShiftThreshold(FileWindow& w);
// Closes the window's file (errors ignored).
void CloseWindow(FileWindow& w);

// Before a search reads ahead of the window: a file that has grown since its size was last seen is
// searched to its new size (the size is a hint until a read finds the end).
void RefreshFileSize(FileWindow& w);

// Reads up to `count` bytes of the window's file at `offset`, ahead of what the window holds, and
// notes what the read tells of the file's size as the fills do (one that comes back short has
// found the end). Ends the program when the read fails.
int64_t ReadAhead(FileWindow& w, int64_t offset, uint8_t* buffer, int64_t count);

// Ends the program after a failed read of the window's file, with a box and, once the terminal
// is restored, the same lines on standard error.
[[noreturn]] void EndOnReadError(const FileWindow& w);

// Refills a window so that it holds what the fills from the start of the file would hold with
// `firstRow` in buffer row 0: rows from `firstRow` on, read from file offset `offset` where row
// `firstRow` begins (a row of file line `lineNumber` in text, row firstRow + 1 in hex).
// The fast search uses it to land on the state that row-by-row stepping would leave.
void RebuildWindow(FileWindow& w, int64_t firstRow, int64_t offset, int64_t lineNumber);

// Where a text row begins in its file, as a walk over the file finds it.
struct RowMark {
  int64_t offset;  // file offset of its first character
  int64_t line;    // its file line number
  bool endsLine;   // the line ends with this row
};
// Where row `row` (at or after the window's current row) begins, from a walk over those rows.
using WalkedRow = std::function<RowMark(int64_t row)>;

// Text: brings a window from its current row to row `target` as forward moves one row at a time
// would, every refill they bring included, without reading the rows passed over: `walked` tells
// where each of them begins (asked only for rows from the current row on, and at most half a
// shift past target - 1). A search that ran over the rows itself lands the window with it.
void FastForwardText(FileWindow& w, int64_t target, const WalkedRow& walked);
// Hex: brings a window to where a byte-by-byte walk from file offset `start` leaves it when it
// has compared every byte up to offset `lastCompared` (the bytes of IgnoreSet passed over when
// IgnoreChars) and goes on at `next`, every refill included. Returns the buffer position of
// `next`.
int64_t FastForwardHex(FileWindow& w, int64_t start, int64_t lastCompared, int64_t next);
