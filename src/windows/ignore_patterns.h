// Regular expressions whose matches are left out of text rows when they are compared: the time
// stamps, addresses and counters by which logs and generated files differ. A set is compiled once
// and then only read, by any thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PatternSet;

// Most patterns a comparison leaves out (the lines of the configuration file and of the box).
constexpr int MaxIgnorePatterns = 8;

// The compiled patterns, shared by every rules record made while they stand.
using PatternsPtr = std::shared_ptr<const PatternSet>;

// Compiles `patterns` (byte patterns in the Perl syntax; empty ones are dropped). On a pattern
// that does not compile: null, and `error` says which and why in the library's words.
PatternsPtr CompilePatterns(const std::vector<std::string>& patterns, std::string& error);

// The patterns a set was compiled from.
const std::vector<std::string>& PatternTexts(const PatternSet& set);

// Copies row[0, length) to `out` without what any pattern matches in it (the matches of each
// pattern are found in the whole row, and every byte one of them covers is left out). `out` must
// hold `length` bytes. Returns the bytes kept. An empty match leaves nothing out.
int64_t StripPatterns(const PatternSet& set, const uint8_t* row, int64_t length, uint8_t* out);

// Sets covered[i] to 1 for each byte of row[0, length) that a pattern matches, else to 0.
void CoveredBytes(const PatternSet& set, const uint8_t* row, int64_t length, uint8_t* covered);

// How many times a pattern gave up on a row (its match limit: a pattern that would backtrack for
// ever) since the count was last taken; such a row keeps what that pattern had not yet matched.
int64_t TakePatternGiveUps();
