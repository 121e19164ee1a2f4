// Where two files agree again after an insertion or a deletion: the search over the rows or bytes
// ahead of both current positions, without windows, screen or settings of its own.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "windows/compare_rules.h"

constexpr int RealignLookAheadRows = 10000;         // text rows looked at in each file
constexpr int64_t RealignLookAheadBytes = 1 << 20;  // hex bytes looked at in each file
constexpr int RealignRunRows = 3;                   // rows that must agree in a row
constexpr int RealignAnchorBytes = 32;              // bytes that must agree in a row

// The text rows of one file from its current row on.
struct RealignRows {
  std::span<const std::string_view> rows;  // raw display rows as the window holds them (no marker
                                           // row)
  bool atEnd = false;                      // the file ends right after the last of them
};

// The bytes of one file from its current byte on.
struct RealignBytes {
  std::span<const uint8_t> bytes;
  bool atEnd = false;  // the file ends right after the last of them
};

// The outcome: how far to move each file so that both stand where they agree.
struct Realignment {
  bool found = false;
  int64_t offsetOne = 0;  // rows (text) or bytes (hex) from file 1's current position
  int64_t offsetTwo = 0;  // the same for file 2
};

// Text: the nearest rows from which RealignRunRows rows of file 1 equal as many rows of file 2.
//
// Nearest is the smallest offsetOne + offsetTwo, then the smaller difference of the two, then
// the smaller offsetOne; both 0 means the current rows already agree. When blank rows are
// ignored they are passed over in each file, so that a run is RealignRunRows rows that are not
// blank; the offsets still count every row, up to the run's first row (which is never blank).
// Near the ends a shorter run is enough when it reaches the end of both files at once (both
// atEnd, the same number of rows left to compare in each); and two files that both have nothing
// left to compare already agree. At most RealignLookAheadRows rows of each file are looked at;
// beyond that a file's atEnd does not count.
Realignment RealignText(const RealignRows& one, const RealignRows& two, const CompareRules& rules);

// Hex: the nearest bytes from which RealignAnchorBytes bytes of file 1 equal as many bytes of
// file 2, those bytes not all of one value (runs of filler such as 00 or FF are no anchor).
//
// Nearest as for the text. With ignoreChars the bytes of ignoreSet are passed over in each file
// on its own, as the next-mismatch search passes them: the anchor is RealignAnchorBytes compared
// bytes, and the offsets count every byte up to the anchor's first compared byte, so that the
// cursor put there stands on a byte that is compared (ignored bytes before it are stepped over).
// Near the ends fewer bytes are enough when both files end within the bytes given and the same
// bytes, fewer than RealignAnchorBytes of any value, are left to compare in each; two files that
// both have nothing left to compare already agree. At most RealignLookAheadBytes bytes of each
// file are looked at; beyond that a file's atEnd does not count. Beyond the bytes given it takes
// about 1.2 MiB, and a copy of the compared bytes of each file when some are passed over.
Realignment RealignHex(const RealignBytes& one, const RealignBytes& two, const CompareRules& rules);
