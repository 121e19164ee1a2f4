// "G": go to a line (text view) or a byte offset (hex view) in both files, or the zoomed one.
#pragma once
#include <cstdint>
#include <string>

#include "windows/window_landing.h"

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

// The command: asks for the line or offset and moves the files there.
void GoToCommand();
