// The one splitter of text into rows, for the fills, the long scans and the counting on the
// worker threads: a line ends at CR, LF or CR LF (the LF belongs to the CR before it), and a line
// of L characters makes one row when L <= LineWidth, else ceil(L / LineWidth) rows of LineWidth
// characters, the last one shorter.
#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/settings.h"

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr int RowBytesNeeded =
    LineWidth + 2;  // a row's LineWidth characters and a CR LF after them

// Whether c ends a line.
inline bool IsLineEnd(uint8_t c) {
  return c == CarriageReturn || c == LineFeed;
}

// The CR and LF bits of the 16 bytes at p, one bit per byte.
inline uint32_t LineEndBits16(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i cr = _mm_set1_epi8(static_cast<char>(CarriageReturn));
  const __m128i lf = _mm_set1_epi8(static_cast<char>(LineFeed));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
#else
  uint32_t mask = 0;
  for (int k = 0; k < 16; ++k)
    if (IsLineEnd(p[k])) mask |= uint32_t{1} << k;
  return mask;
#endif
}

// The CR and LF bits of the 64 bytes at p.
uint64_t LineEndBits(const uint8_t* p);

// Whether the line end at p is a CR with its LF after it (p[1] readable).
inline bool IsCrLf(const uint8_t* p) {
  return p[0] == CarriageReturn && p[1] == LineFeed;
}

// The bytes of the line end at p when `known` bytes from p on are known: 2 for a CR with its LF
// after it, else 1 (an LF, a lone CR, or a CR whose next byte is not known yet).
inline int64_t LineEndBytes(const uint8_t* p, int64_t known) {
  return known > 1 && IsCrLf(p) ? 2 : 1;
}

// Index of the first CR or LF in bytes[0, n), or n.
inline int64_t FindLineEnd(const uint8_t* bytes, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint32_t mask = LineEndBits16(bytes + i);
    if (mask != 0) return i + __builtin_ctz(mask);
  }
  for (; i < n; ++i)
    if (IsLineEnd(bytes[i])) return i;
  return n;
}

// Rows a line of `length` characters makes.
int64_t RowsOfLine(int64_t length);

// One row, split from its first character on.
struct TextRow {
  int64_t length;  // its characters, 0..LineWidth
  int64_t next;    // where the row after it begins (past the line end when it ends its line)
  bool endsLine;   // it is its line's last row
};

// Splits off the row that begins at bytes[0], of which `available` bytes are known. When fewer
// than RowBytesNeeded are known, they are taken as all there is: the text ends after them.
TextRow SplitRow(const uint8_t* bytes, int64_t available);

// The line ends of a stretch of text that begins anywhere in a line, counted so that stretches
// scanned apart can be joined in order.
struct LineTally {
  int64_t firstEnd = -1;  // index of the stretch's first line end, -1 when it has none
  int64_t lineEnds = 0;   // line ends (a CR LF is one)
  int64_t innerRows = 0;  // rows of the lines after the first line end, up to the last one
  int64_t tailStart = 0;  // index where the line after the last line end begins (one past the
                          // stretch when its CR ends it and the LF opens what follows)
};

// The tally of two stretches one after the other, from the tally of each (the one on the left
// `leftLength` bytes long, its indexes from its start; the right one's from its own). A CR LF
// split between them is told as TallyLines tells it: the left one's tailStart past the CR's LF,
// the right one not counting the LF.
LineTally JoinTally(const LineTally& left, int64_t leftLength, const LineTally& right);

// Counts the line ends of bytes[0, n), which lie at index `base` of their stretch. bytes[-1] is
// the byte before them and bytes[n] the one after, each read only when `before` / `after` say it
// exists, and the bytes must be readable up to the next multiple of 64 past n. `lineStart` is
// where the current line began, as a stretch index; it is moved on.
void TallyLines(const uint8_t* bytes, int64_t n, int64_t base, bool before, bool after,
                LineTally& tally, int64_t& lineStart);

// Where a walk through the lines of a text stands between two pieces of it.
struct LineWalk {
  bool lineOpen = false;  // a line has begun and not ended
  bool skipLf = false;    // a CR ended the last piece: an LF first in the next belongs to it
};

// Splits the next piece of a text into lines by the line rule above: `piece(bytes, n, begins)`
// for each stretch of a line's characters (`begins`: the line begins with it) and `end(cr)`
// after each line end (`cr`: it holds a CR).
template <typename Piece, typename End>
void WalkLinePiece(LineWalk& walk, const uint8_t* p, int64_t n, Piece& piece, End& end) {
  int64_t i = 0;
  if (walk.skipLf && n > 0 && p[0] == LineFeed) i = 1;
  if (n > 0) walk.skipLf = false;
  while (i < n) {
    const int64_t length = FindLineEnd(p + i, n - i);
    piece(p + i, length, !walk.lineOpen);
    walk.lineOpen = true;
    i += length;
    if (i == n) break;
    const bool cr = p[i] == CarriageReturn;
    if (cr && i + 1 == n) walk.skipLf = true;
    i += LineEndBytes(p + i, n - i);
    end(cr);
    walk.lineOpen = false;
  }
}
