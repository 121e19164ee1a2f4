#include "windows/text_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The CR and LF bits of the 16 bytes at p.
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

// Whether the line end at p is a CR with its LF after it (p[1] readable).
inline bool IsCrLf(const uint8_t* p) {
  return p[0] == CarriageReturn && p[1] == LineFeed;
}

}  // namespace

uint64_t LineEndBits(const uint8_t* p) {
  uint64_t mask = 0;
  for (int k = 0; k < 4; ++k) mask |= static_cast<uint64_t>(LineEndBits16(p + 16 * k)) << (16 * k);
  return mask;
}

int64_t FindLineEnd(const uint8_t* bytes, int64_t n) {
  int64_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const uint32_t mask = LineEndBits16(bytes + i);
    if (mask != 0) return i + __builtin_ctz(mask);
  }
  for (; i < n; ++i)
    if (IsLineEnd(bytes[i])) return i;
  return n;
}

int64_t RowsOfLine(int64_t length) {
  return length <= LineWidth ? 1 : (length + LineWidth - 1) / LineWidth;
}

TextRow SplitRow(const uint8_t* bytes, int64_t available) {
  const int64_t length = FindLineEnd(bytes, available < LineWidth ? available : LineWidth);
  if (length < available && IsLineEnd(bytes[length])) {
    const bool crLf = length + 1 < available && IsCrLf(bytes + length);
    return TextRow{length, length + (crLf ? 2 : 1), true};
  }
  // LineWidth characters with more of the line behind them, unless the text ends right here.
  return TextRow{length, length, length == available};
}

void TallyLines(const uint8_t* bytes, int64_t n, int64_t base, bool before, bool after,
                LineTally& tally, int64_t& lineStart) {
  for (int64_t group = 0; group < n; group += 64) {
    uint64_t mask = LineEndBits(bytes + group);
    if (n - group < 64) mask &= (uint64_t{1} << (n - group)) - 1;
    while (mask != 0) {
      const int64_t i = group + __builtin_ctzll(mask);
      mask &= mask - 1;
      if (bytes[i] == LineFeed && (i > 0 || before) && bytes[i - 1] == CarriageReturn) continue;
      const int64_t at = base + i;
      if (tally.firstEnd < 0)
        tally.firstEnd = at;
      else
        tally.innerRows += RowsOfLine(at - lineStart);
      ++tally.lineEnds;
      const bool crLf = (i + 1 < n || after) && IsCrLf(bytes + i);
      lineStart = at + (crLf ? 2 : 1);
    }
  }
}
