#include "commands/search_scan.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The probe that matches byte c of the pattern (already folded when `fold`).
ScanProbe ProbeOf(uint8_t c, bool fold) {
  constexpr uint8_t CaseBit = 0x20;
  const bool letter = fold && c >= 'a' && c <= 'z';
  return ScanProbe{c, letter ? CaseBit : uint8_t{0}};
}

// Whether the pattern stands at data (the span is readable).
bool Verified(const uint8_t* data, const ScanPlan& plan) {
  const size_t m = plan.pattern.size();
  const auto* p = reinterpret_cast<const uint8_t*>(plan.pattern.data());
  if (!plan.fold) return std::memcmp(data, p, m) == 0;
  for (size_t i = 0; i < m; ++i)
    if (FoldCase(data[i]) != p[i]) return false;
  return true;
}

// Whether byte c matches the probe.
bool ProbeMatches(uint8_t c, const ScanProbe& probe) {
  return (c | probe.fold) == probe.value;
}

// How often a byte turns up in ordinary text (per mille, roughly); letters count both cases
// when folding.
int Frequency(uint8_t c) {
  static const char Common[] = " etaoinshrdlcumwfgypbvkjxqz";
  if (c == ' ') return 150;
  if (c >= 'a' && c <= 'z') {
    const char* at = std::strchr(Common, c);
    // The string holds all 26 letters, so the lookup cannot fail: 'e' at index 1 scores 97, 'z' at
    // index 26 scores 22.
    return 100 - static_cast<int>(at - Common) * 3;
  }
  if (c >= 'A' && c <= 'Z') return 8;
  if (c >= '0' && c <= '9') return 10;
  if (c == 0 || c == '\t' || c == 0xFF) return 40;
  if (c < 32 || c >= 127) return 2;
  return 5;
}

}  // namespace

ScanPlan ContiguousPlan(const std::string& pattern, bool fold) {
  ScanPlan plan;
  plan.verify = true;
  plan.fold = fold;
  plan.pattern = pattern;
  if (pattern.empty()) {
    plan.impossible = true;
    return plan;
  }
  plan.distance = static_cast<int>(pattern.size()) - 1;
  plan.first = ProbeOf(static_cast<uint8_t>(pattern.front()), fold);
  plan.second = ProbeOf(static_cast<uint8_t>(pattern.back()), fold);
  return plan;
}

ScanPlan AnchorPlan(uint8_t anchor, bool fold) {
  ScanPlan plan;
  plan.fold = fold;
  plan.pattern = std::string(1, static_cast<char>(anchor));
  plan.first = ProbeOf(anchor, fold);
  plan.second = plan.first;
  return plan;
}

// The pattern must not be empty. Ties keep the earlier byte; in "a7" with folding, 'a' scores 91 +
// 8 = 99 and '7' scores 10, so '7' wins.
uint8_t RarestByte(const std::string& pattern, bool fold) {
  uint8_t best = static_cast<uint8_t>(pattern.front());
  int bestScore = 1 << 20;
  for (char ch : pattern) {
    const auto c = static_cast<uint8_t>(ch);
    int score = Frequency(c);
    if (fold && c >= 'a' && c <= 'z') score += Frequency(static_cast<uint8_t>(c - 32));
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

int64_t FindCandidate(const uint8_t* data, int64_t limit, const ScanPlan& plan) {
  if (plan.impossible) return limit;
  const int64_t d = plan.distance;
  int64_t i = 0;
#if defined(__SSE2__)
  // 64 bytes a step: both probes of 16 candidates at a time, four times over, and one mask of
  // the candidates where both match (on random bytes one in 65536 or so).
  const __m128i firstValue = _mm_set1_epi8(static_cast<char>(plan.first.value));
  const __m128i firstFold = _mm_set1_epi8(static_cast<char>(plan.first.fold));
  const __m128i secondValue = _mm_set1_epi8(static_cast<char>(plan.second.value));
  const __m128i secondFold = _mm_set1_epi8(static_cast<char>(plan.second.fold));
  const auto hits = [&](int64_t at) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at + d));
    const __m128i first = _mm_cmpeq_epi8(_mm_or_si128(a, firstFold), firstValue);
    const __m128i second = _mm_cmpeq_epi8(_mm_or_si128(b, secondFold), secondValue);
    return static_cast<uint64_t>(
        static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(first, second))));
  };
  for (; i + 64 <= limit; i += 64) {
    const uint64_t mask = hits(i) | hits(i + 16) << 16 | hits(i + 32) << 32 | hits(i + 48) << 48;
    for (uint64_t m = mask; m != 0; m &= m - 1) {
      const int64_t at = i + __builtin_ctzll(m);
      if (!plan.verify || Verified(data + at, plan)) return at;
    }
  }
#endif
  for (; i < limit; ++i)
    if (ProbeMatches(data[i], plan.first) && ProbeMatches(data[i + d], plan.second) &&
        (!plan.verify || Verified(data + i, plan)))
      return i;
  return limit;
}
