// The byte-level core of the string search: where in a run of file bytes a hit may begin. Each
// routine works on one byte range and the plan alone, so that separate ranges can be scanned
// independently (on the worker threads too).
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>

// Upper-case letters A..Z become a..z; every other code stays.
inline uint8_t FoldCase(uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<uint8_t>(c + 32) : c;
}

// One probe of a plan: a byte b matches it when (b | fold) == value. A letter searched for without
// its case has fold 0x20, the one bit in which its two cases differ, so that both of them match and
// nothing else does; every other probe has fold 0.
struct ScanProbe {
  uint8_t value = 0;
  uint8_t fold = 0;
};

// What a scan looks for: one or two probe bytes at a fixed distance and, when `verify` is set, the
// whole pattern from the first probe on.
struct ScanPlan {
  bool impossible = false;  // no position can be a hit; only the end of the file stops the search
  bool verify = false;      // a candidate must hold the whole pattern (folded when `fold`)
  bool fold = false;        // bytes are compared after FoldCase
  std::string pattern;      // folded when `fold`
  ScanProbe first;          // the probe at the candidate itself
  ScanProbe second;         // the probe `distance` bytes further on
  int distance = 0;         // 0: a single probe
};

// The bytes a candidate spans: the pattern when verified, else one (and never less than the one
// byte it stands on, also for the empty pattern, which has no candidate).
inline int64_t PlanSpan(const ScanPlan& plan) {
  return plan.verify ? std::max<int64_t>(static_cast<int64_t>(plan.pattern.size()), 1) : 1;
}

// A plan that finds every occurrence of `pattern` (already folded when `fold`) as a run of bytes.
ScanPlan ContiguousPlan(const std::string& pattern, bool fold);
// A plan that finds every byte equal to `anchor` (or, with `fold`, folding to it).
ScanPlan AnchorPlan(uint8_t anchor, bool fold);
// The byte of `pattern` (folded when `fold`) least likely to occur in a file, for AnchorPlan.
uint8_t RarestByte(const std::string& pattern, bool fold);

// The first candidate position in [0, limit), or limit. data[0, limit + PlanSpan - 1) is read.
int64_t FindCandidate(const uint8_t* data, int64_t limit, const ScanPlan& plan);
