#include "display/realign.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "oracle_support.h"

namespace {

using Rows = std::vector<std::string>;
using Bytes = std::vector<uint8_t>;

const CompareRules Exact{true, false, false, {}, false, false, nullptr};
const CompareRules NoBlanks{true,  true,  false,  {},
                            false, false, nullptr};  // tabs and blanks left out of every row
const CompareRules NoBlankRows{true,  true,  true,   {},
                               false, false, nullptr};  // and blank rows passed over

::testing::AssertionResult SamePlace(const Realignment& got, const Realignment& want) {
  if (got.found == want.found &&
      (!want.found || (got.offsetOne == want.offsetOne && got.offsetTwo == want.offsetTwo)))
    return ::testing::AssertionSuccess();
  const auto text = [](const Realignment& r) {
    return r.found ? "(" + std::to_string(r.offsetOne) + ", " + std::to_string(r.offsetTwo) + ")"
                   : std::string("not found");
  };
  return ::testing::AssertionFailure() << "got " << text(got) << ", want " << text(want);
}

Realignment Text(const Rows& one, bool oneAtEnd, const Rows& two, bool twoAtEnd,
                 const CompareRules& rules) {
  const std::vector<std::string_view> views1(one.begin(), one.end());
  const std::vector<std::string_view> views2(two.begin(), two.end());
  return RealignText({views1, oneAtEnd}, {views2, twoAtEnd}, rules);
}

Realignment Hex(const Bytes& one, bool oneAtEnd, const Bytes& two, bool twoAtEnd,
                const CompareRules& rules) {
  return RealignHex({one, oneAtEnd}, {two, twoAtEnd}, rules);
}

const Realignment NotFound{};
Realignment At(int64_t i, int64_t j) {
  return {true, i, j};
}

// Rows that all differ from one another and from the short rows of the cases.
Rows UniqueRows(int count, const char* prefix) {
  Rows rows;
  for (int k = 0; k < count; ++k) rows.push_back(prefix + std::to_string(k));
  return rows;
}

Rows Join(Rows a, const Rows& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(RealignTextTest, NearestAgreeingRows) {
  struct Case {
    const char* what;
    Rows one;
    bool oneAtEnd;
    Rows two;
    bool twoAtEnd;
    CompareRules rules;
    Realignment want;
  };
  const Case cases[] = {
      {"identical", {"a", "b", "c", "d"}, false, {"a", "b", "c", "d"}, false, Exact, At(0, 0)},
      {"inserted in file 1",
       {"x", "y", "a", "b", "c"},
       false,
       {"a", "b", "c"},
       false,
       Exact,
       At(2, 0)},
      {"inserted in file 2",
       {"a", "b", "c", "d"},
       false,
       {"x", "a", "b", "c", "d"},
       false,
       Exact,
       At(0, 1)},
      // One agreeing row is not enough: the run of three after the deleted rows is.
      {"deleted from file 2",
       {"a", "b", "c", "d", "e", "f"},
       false,
       {"a", "d", "e", "f"},
       false,
       Exact,
       At(3, 1)},
      {"changed", {"x", "c", "d", "e"}, false, {"y", "c", "d", "e"}, false, Exact, At(1, 1)},
      {"changed into fewer rows",
       {"x1", "x2", "c", "d", "e"},
       false,
       {"y", "c", "d", "e"},
       false,
       Exact,
       At(2, 1)},
      {"equal sums: the smaller gap",
       {"a", "a", "b", "a", "b"},
       false,
       {"b", "a", "b", "a", "a"},
       false,
       Exact,
       At(1, 1)},
      {"equal sums and gaps: the smaller i",
       {"a", "a", "a", "b", "a"},
       false,
       {"a", "b", "a", "a", "a"},
       false,
       Exact,
       At(0, 2)},
      {"no agreement", {"a", "b", "c"}, false, {"d", "e", "f"}, false, Exact, NotFound},
      {"letter case matters", {"A", "b", "c"}, false, {"a", "b", "c"}, false, NoBlanks, NotFound},
      {"tabs and blanks left out",
       {"a b", "c\td", "e "},
       false,
       {"ab", "cd", "e"},
       false,
       NoBlanks,
       At(0, 0)},
      {"tabs and blanks compared",
       {"a b", "c\td", "e "},
       false,
       {"ab", "cd", "e"},
       false,
       Exact,
       NotFound},
      // Blank rows passed over: the run is a, b, c; file 1's run begins on its second row.
      {"blank rows passed over",
       {"", "a", " ", "b", "c"},
       false,
       {"a", "b", "\t", "c"},
       false,
       NoBlankRows,
       At(1, 0)},
      {"blank rows compared",
       {"", "a", " ", "b", "c"},
       false,
       {"a", "b", "\t", "c"},
       false,
       NoBlanks,
       NotFound},
      {"fewer rows where both end", {"x", "a", "b"}, true, {"a", "b"}, true, Exact, At(1, 0)},
      {"fewer rows, file 1 goes on", {"x", "a", "b"}, false, {"a", "b"}, true, Exact, NotFound},
      {"fewer rows, file 2 goes on", {"x", "a", "b"}, true, {"a", "b"}, false, Exact, NotFound},
      {"fewer rows that do not end together",
       {"x", "a", "b"},
       true,
       {"a", "b", "c"},
       true,
       Exact,
       NotFound},
      {"one last row", {"x", "y", "z"}, true, {"w", "z"}, true, Exact, At(2, 1)},
      {"a run of three at both ends",
       {"x", "a", "b", "c"},
       true,
       {"a", "b", "c"},
       true,
       Exact,
       At(1, 0)},
      {"blank rows after the last run",
       {"a", "b", ""},
       true,
       {"x", "a", "b"},
       true,
       NoBlankRows,
       At(0, 1)},
      {"blank rows after the last run, compared",
       {"a", "b", ""},
       true,
       {"x", "a", "b"},
       true,
       NoBlanks,
       NotFound},
      {"both on their ends", {}, true, {}, true, Exact, At(0, 0)},
      {"only blank rows left in both", {"", " "}, true, {"\t"}, true, NoBlankRows, At(0, 0)},
      {"only file 1 on its end", {}, true, {"a"}, true, Exact, NotFound},
      {"nothing given but not at the end", {}, false, {}, false, Exact, NotFound},
      // The run must lie within the first RealignLookAheadRows rows of each file.
      {"last run within the look-ahead",
       Join(UniqueRows(RealignLookAheadRows - 3, "u"), {"p", "q", "r"}),
       false,
       {"p", "q", "r"},
       false,
       Exact,
       At(RealignLookAheadRows - 3, 0)},
      {"run past the look-ahead",
       Join(UniqueRows(RealignLookAheadRows - 2, "u"), {"p", "q", "r"}),
       true,
       {"p", "q", "r"},
       true,
       Exact,
       NotFound},
      {"run past the look-ahead of file 2",
       {"p", "q", "r"},
       true,
       Join(UniqueRows(RealignLookAheadRows - 2, "u"), {"p", "q", "r"}),
       true,
       Exact,
       NotFound},
      // The end of a file past the look-ahead does not make a short tail count.
      {"tail past the look-ahead",
       Join(UniqueRows(RealignLookAheadRows - 1, "u"), {"p", "q"}),
       true,
       {"p", "q"},
       true,
       Exact,
       NotFound},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SamePlace(Text(c.one, c.oneAtEnd, c.two, c.twoAtEnd, c.rules), c.want)) << c.what;
}

// Bytes of a fixed random draw, none of them a blank (the ignored byte of the hex cases).
Bytes RandomBytes(size_t count, uint64_t seed) {
  std::mt19937_64 random(seed);
  Bytes bytes(count);
  for (uint8_t& b : bytes) {
    do b = static_cast<uint8_t>(random());
    while (b == ' ');
  }
  return bytes;
}

Bytes Repeated(size_t count, uint8_t value) {
  return Bytes(count, value);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The bytes with a blank after every fifth one.
Bytes Spaced(const Bytes& bytes) {
  Bytes spaced;
  for (size_t k = 0; k < bytes.size(); ++k) {
    spaced.push_back(bytes[k]);
    if (k % 5 == 4) spaced.push_back(' ');
  }
  return spaced;
}

CompareRules IgnoringBlanks() {
  CompareRules rules;
  rules.ignoreChars = true;
  rules.ignoreSet.set(' ');
  return rules;
}

TEST(RealignHexTest, NearestAgreeingBytes) {
  const Bytes r = RandomBytes(64, 1);
  const Bytes s = RandomBytes(64, 2);
  const Bytes x = RandomBytes(9, 3);
  const Bytes y = RandomBytes(9, 4);
  const Bytes abc = {'a', 'b', 'c'};
  const Bytes lead = {1, 2, 3, 4, 5};
  const Bytes other = {6, 7, 8, 9, 10, 11, 12, 13};
  const CompareRules exact;
  const CompareRules blanks = IgnoringBlanks();
  struct Case {
    const char* what;
    Bytes one;
    bool oneAtEnd;
    Bytes two;
    bool twoAtEnd;
    CompareRules rules;
    Realignment want;
  };
  const Case cases[] = {
      {"identical", r, false, r, false, exact, At(0, 0)},
      {"inserted in file 1", Cat({Bytes(x.begin(), x.begin() + 5), r}), false, r, false, exact,
       At(5, 0)},
      {"inserted in file 2", r, false, Cat({Bytes(y.begin(), y.begin() + 7), r}), false, exact,
       At(0, 7)},
      {"changed", Cat({Bytes(x.begin(), x.begin() + 3), r}), false, Cat({y, r}), false, exact,
       At(3, 9)},
      {"no agreement", r, false, s, false, exact, NotFound},
      // Windows that are all one value are no anchors, whatever the value.
      {"zero filler", Cat({x, Repeated(64, 0x00), r}), false, Cat({y, Repeated(64, 0x00), s}),
       false, exact, NotFound},
      {"FF filler", Cat({x, Repeated(64, 0xFF), r}), false, Cat({y, Repeated(64, 0xFF), s}), false,
       exact, NotFound},
      {"filler of another value", Cat({x, Repeated(40, 'A'), r}), false,
       Cat({y, Repeated(40, 'A'), s}), false, exact, NotFound},
      // One byte of something else in the window makes it an anchor.
      {"mostly filler", Cat({Repeated(40, 0), r}), false, Cat({Repeated(50, 0), r}), false, exact,
       At(9, 19)},
      {"blanks passed over", Spaced(r), false, r, false, blanks, At(0, 0)},
      {"blanks compared", Spaced(r), false, r, false, exact, NotFound},
      // The offsets count the passed-over bytes up to the anchor's first compared byte.
      {"offsets land on compared bytes", Cat({Repeated(2, ' '), r}), false,
       Cat({Repeated(1, ' '), Bytes(x.begin(), x.begin() + 4), Spaced(r)}), false, blanks,
       At(2, 5)},
      {"fewer bytes where both end", Cat({lead, abc}), true, Cat({other, abc}), true, exact,
       At(5, 8)},
      {"fewer bytes, file 1 goes on", Cat({lead, abc}), false, Cat({other, abc}), true, exact,
       NotFound},
      {"fewer bytes that do not end together", Cat({lead, abc}), true, Cat({other, abc, lead}),
       true, exact, NotFound},
      {"a short tail of filler", Repeated(10, 0), true, Cat({Repeated(1, 1), Repeated(10, 0)}),
       true, exact, At(0, 1)},
      {"a long tail of filler: only its last bytes", Repeated(64, 0), true, Repeated(64, 0), true,
       exact, At(64 - RealignAnchorBytes + 1, 64 - RealignAnchorBytes + 1)},
      {"passed-over bytes after the tail", Cat({lead, abc, Repeated(3, ' ')}), true,
       Cat({other, abc}), true, blanks, At(5, 8)},
      {"both on their ends", {}, true, {}, true, exact, At(0, 0)},
      {"only passed-over bytes left", Repeated(3, ' '), true, {}, true, blanks, At(0, 0)},
      {"only file 2 on its end", abc, true, {}, true, exact, NotFound},
      // The anchor must lie within the first RealignLookAheadBytes bytes of each file.
      {"last anchor within the look-ahead",
       Cat({RandomBytes(RealignLookAheadBytes - RealignAnchorBytes, 5),
            Bytes(r.begin(), r.begin() + RealignAnchorBytes)}),
       false, r, false, exact, At(RealignLookAheadBytes - RealignAnchorBytes, 0)},
      {"anchor past the look-ahead",
       Cat({RandomBytes(RealignLookAheadBytes - RealignAnchorBytes + 1, 5),
            Bytes(r.begin(), r.begin() + RealignAnchorBytes)}),
       true, Bytes(r.begin(), r.begin() + RealignAnchorBytes), true, exact, NotFound},
      {"anchor past the look-ahead of file 2", r, false,
       Cat({RandomBytes(RealignLookAheadBytes - RealignAnchorBytes + 1, 5), r}), false, exact,
       NotFound},
      // Long insertions, found further into file 2 than the first of the table's slices reaches;
      // a nearer place far into file 2 wins over a place at its start.
      {"long insertion in file 2", r, false, Cat({RandomBytes(200000, 6), r}), false, exact,
       At(0, 200000)},
      {"long insertion in file 1", Cat({RandomBytes(300000, 6), r}), false, r, false, blanks,
       At(300000, 0)},
      {"nearest far into file 2", Cat({RandomBytes(150000, 7), r}), false,
       Cat({r, RandomBytes(140000 - r.size(), 8), RandomBytes(64, 7)}), false, exact,
       At(0, 140000)},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(SamePlace(Hex(c.one, c.oneAtEnd, c.two, c.twoAtEnd, c.rules), c.want)) << c.what;
}

// ---------------------------------------------------------------------------------------------
// The oracle: the rules read plainly, tried at every pair of offsets in order of their sum.

// Picks the better of two places with the same sum.
void KeepNearer(Realignment& best, int64_t i, int64_t j) {
  const auto gap = [](int64_t a, int64_t b) { return a > b ? a - b : b - a; };
  if (!best.found || gap(i, j) < gap(best.offsetOne, best.offsetTwo) ||
      (gap(i, j) == gap(best.offsetOne, best.offsetTwo) && i < best.offsetOne))
    best = {true, i, j};
}

// Tries every (i, j) with i + j = s for s = 0, 1, ... and returns the nearest that agrees.
template <typename AgreeAt>
Realignment QuadraticSearch(int64_t lengthOne, int64_t lengthTwo, AgreeAt agreeAt) {
  for (int64_t s = 0; s <= lengthOne + lengthTwo; ++s) {
    Realignment best;
    for (int64_t i = 0; i <= s; ++i)
      if (i <= lengthOne && s - i <= lengthTwo && agreeAt(i, s - i)) KeepNearer(best, i, s - i);
    if (best.found) return best;
  }
  return {};
}

std::string ModelCompared(const std::string& row, const CompareRules& rules) {
  if (!rules.ignoreChars) return row;
  std::string out;
  for (char c : row)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// Whether row r is compared (not passed over as a blank row).
bool ModelCompares(const Rows& rows, int64_t r, const CompareRules& rules) {
  return r < static_cast<int64_t>(rows.size()) &&
         !(rules.blankRowsIgnored && ModelCompared(rows[r], rules).empty());
}

// The compared forms of up to `count` compared rows from `from` on.
Rows ModelRun(const Rows& rows, int64_t from, size_t count, const CompareRules& rules) {
  Rows run;
  for (int64_t r = from; r < static_cast<int64_t>(rows.size()) && run.size() < count; ++r)
    if (ModelCompares(rows, r, rules)) run.push_back(ModelCompared(rows[r], rules));
  return run;
}

Realignment ModelText(Rows one, bool oneAtEnd, Rows two, bool twoAtEnd, const CompareRules& rules) {
  for (auto [rows, atEnd] : {std::pair<Rows*, bool*>{&one, &oneAtEnd}, {&two, &twoAtEnd}})
    if (rows->size() > RealignLookAheadRows) {
      rows->resize(RealignLookAheadRows);
      *atEnd = false;
    }
  const auto agreeAt = [&](int64_t i, int64_t j) {
    // Nothing left to compare in both files: they already agree.
    if (i == 0 && j == 0 && oneAtEnd && twoAtEnd && ModelRun(one, 0, 1, rules).empty() &&
        ModelRun(two, 0, 1, rules).empty())
      return true;
    // A run begins on a row that is compared.
    if (!ModelCompares(one, i, rules) || !ModelCompares(two, j, rules)) return false;
    const Rows a = ModelRun(one, i, RealignRunRows, rules);
    const Rows b = ModelRun(two, j, RealignRunRows, rules);
    if (a.size() == RealignRunRows && b.size() == RealignRunRows) return a == b;
    return oneAtEnd && twoAtEnd && a == b;
  };
  return QuadraticSearch(static_cast<int64_t>(one.size()), static_cast<int64_t>(two.size()),
                         agreeAt);
}

// A file of the pair: the base with runs of it deleted and runs of other rows inserted.
template <typename T, typename MakeRun>
std::vector<T> Edited(Random& random, const std::vector<T>& base, size_t longestRun,
                      MakeRun makeRun) {
  std::vector<T> file = base;
  const size_t edits = Pick(random, 4);
  for (size_t e = 0; e < edits; ++e) {
    const size_t at = Pick(random, file.size() + 1);
    const size_t length = 1 + Pick(random, longestRun);
    if (Chance(random, 50)) {
      file.erase(file.begin() + at, file.begin() + std::min(file.size(), at + length));
    } else {
      const std::vector<T> run = makeRun(length);
      file.insert(file.begin() + at, run.begin(), run.end());
    }
  }
  return file;
}

// The part of a file from its current position on: all of it (at its end) or some of it.
template <typename T>
std::vector<T> LookAhead(Random& random, const std::vector<T>& file, bool& atEnd) {
  const size_t from = Pick(random, std::min<size_t>(file.size(), 12) + 1);
  std::vector<T> ahead(file.begin() + from, file.end());
  atEnd = Chance(random, 70);
  if (!atEnd) ahead.resize(Pick(random, ahead.size() + 1));
  return ahead;
}

bool RunTextCase(uint64_t seed) {
  Random random(seed);
  // Few distinct rows, so that equal rows and runs happen often, some equal only without blanks.
  static const char* const Alphabet[] = {"a", "b", "c", "ab", "a b", "ab\t", "", " ", "\t"};
  const auto row = [&](bool unique) {
    return unique ? "u" + std::to_string(random() % 1000) : Alphabet[Pick(random, 9)];
  };
  Rows base(Pick(random, 60));
  for (std::string& r : base) r = row(Chance(random, 20));
  const auto makeRun = [&](size_t length) {
    Rows run(length);
    for (std::string& r : run) r = row(Chance(random, 50));
    return run;
  };
  bool oneAtEnd = false;
  bool twoAtEnd = false;
  const Rows one = LookAhead(random, Edited(random, base, 6, makeRun), oneAtEnd);
  const Rows two = LookAhead(random, Edited(random, base, 6, makeRun), twoAtEnd);
  const CompareRules rules = Pick(random, 3) == 0   ? Exact
                             : Pick(random, 2) == 0 ? NoBlanks
                                                    : NoBlankRows;
  const Realignment want = ModelText(one, oneAtEnd, two, twoAtEnd, rules);
  const ::testing::AssertionResult same =
      SamePlace(Text(one, oneAtEnd, two, twoAtEnd, rules), want);
  EXPECT_TRUE(same) << "text case seed " << seed;
  return same;
}

// The compared bytes from `from` on, at most `count`.
Bytes ModelBytes(const Bytes& bytes, int64_t from, size_t count, const CompareRules& rules) {
  Bytes run;
  for (int64_t k = from; k < static_cast<int64_t>(bytes.size()) && run.size() < count; ++k)
    if (!(rules.ignoreChars && rules.ignoreSet[bytes[k]])) run.push_back(bytes[k]);
  return run;
}

Realignment ModelHex(Bytes one, bool oneAtEnd, Bytes two, bool twoAtEnd,
                     const CompareRules& rules) {
  for (auto [bytes, atEnd] : {std::pair<Bytes*, bool*>{&one, &oneAtEnd}, {&two, &twoAtEnd}})
    if (bytes->size() > static_cast<size_t>(RealignLookAheadBytes)) {
      bytes->resize(RealignLookAheadBytes);
      *atEnd = false;
    }
  const auto compared = [&](const Bytes& bytes, int64_t k) {
    return k < static_cast<int64_t>(bytes.size()) &&
           !(rules.ignoreChars && rules.ignoreSet[bytes[k]]);
  };
  const auto agreeAt = [&](int64_t i, int64_t j) {
    // Nothing left to compare in both files: they already agree.
    if (i == 0 && j == 0 && oneAtEnd && twoAtEnd && ModelBytes(one, 0, 1, rules).empty() &&
        ModelBytes(two, 0, 1, rules).empty())
      return true;
    // An anchor begins on a compared byte; the first bytes tell most pairs apart at once.
    if (!compared(one, i) || !compared(two, j) || one[i] != two[j]) return false;
    const Bytes a = ModelBytes(one, i, RealignAnchorBytes, rules);
    const Bytes b = ModelBytes(two, j, RealignAnchorBytes, rules);
    if (a.size() == RealignAnchorBytes && b.size() == RealignAnchorBytes) {
      bool oneValue = true;
      for (uint8_t c : a) oneValue = oneValue && c == a[0];
      return a == b && !oneValue;
    }
    return oneAtEnd && twoAtEnd && a == b;
  };
  return QuadraticSearch(static_cast<int64_t>(one.size()), static_cast<int64_t>(two.size()),
                         agreeAt);
}

// Random bytes of a few kinds: any value, a few values, filler, a short repeated pattern.
Bytes RandomRun(Random& random, size_t length, const uint8_t* few) {
  Bytes run(length);
  switch (Pick(random, 4)) {
    case 0:
      for (uint8_t& b : run) b = static_cast<uint8_t>(random());
      break;
    case 1:
      for (uint8_t& b : run) b = few[Pick(random, 3)];
      break;
    case 2: {
      const uint8_t value = Chance(random, 70) ? few[Pick(random, 3)] : 0xFF;
      std::fill(run.begin(), run.end(), value);
      break;
    }
    default: {
      const size_t period = 1 + Pick(random, 3);
      for (size_t k = 0; k < length; ++k) run[k] = few[k % period];
    }
  }
  return run;
}

bool RunHexCase(uint64_t seed) {
  Random random(seed);
  uint8_t few[3] = {0x00, static_cast<uint8_t>(random()), static_cast<uint8_t>(random())};
  Bytes base;
  const size_t parts = Pick(random, 8);
  for (size_t p = 0; p < parts; ++p) {
    const Bytes run = RandomRun(random, 1 + Pick(random, 70), few);
    base.insert(base.end(), run.begin(), run.end());
  }
  const auto makeRun = [&](size_t length) { return RandomRun(random, length, few); };
  bool oneAtEnd = false;
  bool twoAtEnd = false;
  const Bytes one = LookAhead(random, Edited(random, base, 80, makeRun), oneAtEnd);
  const Bytes two = LookAhead(random, Edited(random, base, 80, makeRun), twoAtEnd);
  CompareRules rules;
  if (Chance(random, 50)) {
    rules.ignoreChars = true;
    const size_t members = Pick(random, 3);
    for (size_t m = 0; m < members; ++m)
      rules.ignoreSet.set(Chance(random, 70) ? few[Pick(random, 3)] : random() % 256);
  }
  const Realignment want = ModelHex(one, oneAtEnd, two, twoAtEnd, rules);
  const ::testing::AssertionResult same = SamePlace(Hex(one, oneAtEnd, two, twoAtEnd, rules), want);
  EXPECT_TRUE(same) << "hex case seed " << seed;
  return same;
}

TEST(RealignOracleTest, TextFindsWhatTheQuadraticSearchFinds) {
  // MP_ORACLE_SEED and MP_ORACLE_CASES let a longer run try other cases.
  const uint64_t base = EnvNumber("MP_ORACLE_SEED", 20270301);
  const uint64_t cases = EnvNumber("MP_ORACLE_CASES", 4000);
  for (uint64_t i = 0; i < cases; ++i)
    if (!RunTextCase(base + i)) break;
}

TEST(RealignOracleTest, HexFindsWhatTheQuadraticSearchFinds) {
  const uint64_t base = EnvNumber("MP_ORACLE_SEED", 20270301);
  const uint64_t cases = EnvNumber("MP_ORACLE_CASES", 4000);
  for (uint64_t i = 0; i < cases; ++i)
    if (!RunHexCase(base + i)) break;
}

}  // namespace
