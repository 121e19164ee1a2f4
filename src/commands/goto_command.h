// "G": go to a line (text view) or a byte offset (hex view) in both files, or the zoomed one.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"
#include "windows/file_window.h"

// What a typed entry of the go-to box says.
enum class GoToEntry {
  Empty,   // nothing but blanks: the command is left
  Number,  // a line number (from 1) or a byte offset (from 0)
  Junk,    // anything else: refused, asked again
};

// Reads an entry: blanks around it, a decimal number, or in the hex view (`offsets`) also a
// hexadecimal one after "$" or "0x". A number too large to hold is read as the largest one (past
// every file's end). Line numbers start at 1, so "0" is junk for them.
GoToEntry ParseGoToEntry(const std::string& text, bool offsets, int64_t& value);

// Text: makes the first row of line `line` (from 1) the window's current row, as forward moves
// one row at a time would leave it (reloading the file from its start first when the line lies
// before the rows held). Returns false when the file ends before that line: the window then
// stands on its end marker row.
bool GoToLine(FileWindow& w, int64_t line, const ScanKnobs& knobs = {});
// Hex: makes the row holding byte `offset` the current row with the cursor on that byte, in the
// same way. Returns false when the offset lies past the file's end (the end marker row).
bool GoToByte(FileWindow& w, int64_t offset);

// The command: asks for the line or offset and moves the files there.
void GoToCommand();
