/*
 * Finds line ends through 64-bit masks and turns the gaps between them into row counts. TallyLines
 * adds to the caller's tally and lineStart, so the pieces of a stretch must come in order.
 * JoinTally merges neighbouring stretches, while SplitRow cuts a single row.
 */
#include "windows/text_rows.h"

uint64_t LineEndBits(const uint8_t* p) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) mask |= static_cast<uint64_t>(LineEndBits16(p + 16 * k)) << (16 * k);
  return mask;
}

TextRow SplitRow(const uint8_t* bytes, int64_t available) {
  const int64_t length = FindLineEnd(bytes, available < LineWidth ? available : LineWidth);
  // A line end right after a full row belongs to that row, so no empty row follows.
  if (length < available && IsLineEnd(bytes[length])) {
    return TextRow{length, length + LineEndBytes(bytes + length, available - length), true};
  }
  // LineWidth characters with more of the line behind them, unless the text ends right here.
  return TextRow{length, length, length == available};
}

int64_t RowsOfLine(int64_t length) {
  return length <= LineWidth ? 1 : (length + LineWidth - 1) / LineWidth;
}

void TallyLines(const uint8_t* bytes, int64_t n, int64_t base, bool before, bool after,
                LineTally& tally, int64_t& lineStart) {
  for (int64_t group = 0; group < n; group += 64) {
    uint64_t mask = LineEndBits(bytes + group);
    // With 10 bytes left, bits 0 to 9 stay; a shift by 64 would be undefined.
    if (n - group < 64) mask &= (uint64_t{1} << (n - group)) - 1;
    while (mask != 0) {
      const int64_t i = group + __builtin_ctzll(mask);
      mask &= mask - 1;
      if (bytes[i] == LineFeed && (i > 0 || before) && bytes[i - 1] == CarriageReturn) continue;
      const int64_t at = base + i;
      // The first line may have begun in an earlier stretch, so its rows are left to JoinTally.
      if (tally.firstEnd < 0)
        tally.firstEnd = at;
      else
        tally.innerRows += RowsOfLine(at - lineStart);
      ++tally.lineEnds;
      lineStart = at + LineEndBytes(bytes + i, i + 1 < n || after ? 2 : 1);
    }
  }
}

LineTally JoinTally(const LineTally& left, int64_t leftLength, const LineTally& right) {
  if (right.firstEnd < 0) return left;
  LineTally joined = right;
  joined.firstEnd = leftLength + right.firstEnd;
  joined.tailStart = leftLength + right.tailStart;
  if (left.firstEnd < 0) return joined;
  joined.firstEnd = left.firstEnd;
  joined.lineEnds += left.lineEnds;
  // With leftLength 100, left.tailStart 90 and right.firstEnd 30, the line across the join has 40
  // characters.
  joined.innerRows += left.innerRows + RowsOfLine(leftLength + right.firstEnd - left.tailStart);
  return joined;
}
