#include "display/difference_count.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/diff_report.h"
#include "platform/terminal_output.h"
#include "scratch_file.h"
#include "windows/text_rows.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The letters the model compares without their case: ASCII, and the code page 437 letters
// that have both forms (upper, lower).
uint8_t ModelFold(uint8_t c) {
  static const uint8_t Pairs[][2] = {{128, 135}, {154, 129}, {144, 130}, {142, 132}, {143, 134},
                                     {146, 145}, {153, 148}, {165, 164}, {228, 229}, {232, 237}};
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  for (const auto& pair : Pairs)
    if (c == pair[0]) return pair[1];
  return c;
}

// The fixed patterns the model may leave out; the model matches each by hand.
const char* const ModelPatterns[] = {"[0-9]+", "^#.*", "x+"};

// Marks the bytes of `text` that pattern k of ModelPatterns matches.
void CoverByHand(int k, const std::string& text, std::vector<bool>& covered) {
  const size_t n = text.size();
  if (k == 0) {
    for (size_t i = 0; i < n; ++i)
      if (text[i] >= '0' && text[i] <= '9') covered[i] = true;
  } else if (k == 1) {
    // A dot takes any byte but a line feed.
    if (n > 0 && text[0] == '#')
      for (size_t i = 0; i < n && text[i] != '\n'; ++i) covered[i] = true;
  } else {
    for (size_t i = 0; i < n; ++i)
      if (text[i] == 'x') covered[i] = true;
  }
}

// The new rules of a case: the case, and which of the patterns are left out (bits).
struct ModelExtra {
  bool ignoreCase = false;
  int patterns = 0;
};

// A row's text as the model compares it: what the patterns match left out (every byte any match
// of any pattern covers), then tabs and blanks when they are ignored, letters folded.
std::string ModelStrip(const std::string& text, bool ignoreChars, const ModelExtra& extra = {}) {
  std::vector<bool> covered(text.size(), false);
  for (int k = 0; k < 3; ++k) {
    if ((extra.patterns >> k & 1) == 0) continue;
    CoverByHand(k, text, covered);
  }
  std::string kept;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (covered[i] || (ignoreChars && (c == ' ' || c == '\t'))) continue;
    kept += extra.ignoreCase ? static_cast<char>(ModelFold(static_cast<uint8_t>(c))) : c;
  }
  return kept;
}

// A row as the plain model splits it.
struct ModelRow {
  int64_t offset, line, row;
  std::string text;
  bool begins;  // the row begins its line
};

std::vector<ModelRow> ModelRows(const Bytes& file) {
  std::vector<ModelRow> rows;
  int64_t at = 0, line = 1;
  while (at < static_cast<int64_t>(file.size())) {
    // The model splits one character at a time.
    std::string text;
    int64_t i = at;
    while (i < static_cast<int64_t>(file.size()) && !IsLineEnd(file[i]) &&
           static_cast<int64_t>(text.size()) < LineWidth)
      text += static_cast<char>(file[i++]);
    bool ends = i >= static_cast<int64_t>(file.size());
    int64_t next = i;
    if (i < static_cast<int64_t>(file.size()) && IsLineEnd(file[i])) {
      ends = true;
      next = i + 1;
      if (file[i] == CarriageReturn && next < static_cast<int64_t>(file.size()) &&
          file[next] == LineFeed)
        ++next;
    }
    rows.push_back({at, line, static_cast<int64_t>(rows.size()), text,
                    rows.empty() || rows.back().line != line});
    at = next;
    if (ends) ++line;
  }
  return rows;
}

bool BlankText(const std::string& t) {
  return t.find_first_not_of(" \t") == std::string::npos;
}

// The count of the step-by-step rules: every pair in turn.
// `landFrom` and `land`: the first differing pair whose file 1 offset is at or after landFrom.
DifferenceCount ModelCount(const Bytes& one, const Bytes& two, const CountStart& start,
                           const CompareRules& rules, int64_t landFrom, CountPair& land,
                           const ModelExtra& extra = {}) {
  // Blank once the patterns' matches are out (the blanks themselves always count here).
  const auto passed = [&](const ModelRow& r) {
    return rules.blankRowsIgnored && BlankText(ModelStrip(r.text, false, {false, extra.patterns}));
  };
  DifferenceCount count;
  count.differingIn.assign(static_cast<size_t>(start.slices), 0);
  count.comparedIn.assign(static_cast<size_t>(start.slices), 0);
  bool previous = false;
  const auto note = [&](bool differ, const CountPair& pair) {
    const auto s = static_cast<size_t>(SliceOf(start, pair.offset1));
    ++count.comparedIn[s];
    if (differ) {
      ++count.differingIn[s];
      ++count.differing;
      if (!previous) ++count.runs;
      if (count.first.offset1 < 0) count.first = pair;
      if (land.offset1 < 0 && pair.offset1 >= landFrom) land = pair;
      count.last = pair;
    }
    previous = differ;
  };
  if (rules.text) {
    // Lines, not rows: a run of differing pairs goes on over alike pairs up to a pair where both
    // files begin a line, and counts the lines it spans in the file that has more of them.
    std::vector<ModelRow> a, b;
    for (const ModelRow& r : ModelRows(one))
      if (r.offset >= start.from1 && !passed(r)) a.push_back(r);
    for (const ModelRow& r : ModelRows(two))
      if (r.offset >= start.from2 && !passed(r)) b.push_back(r);
    // The walk begins its first rows' lines where it begins.
    for (auto* side : {&a, &b}) {
      for (ModelRow& r : *side) {
        if (r.offset == (side == &a ? start.from1 : start.from2)) r.begins = true;
      }
    }
    bool inRun = false;
    int64_t first1 = 0, first2 = 0, last1 = 0, last2 = 0;
    const auto close = [&] {
      if (inRun) count.differing += std::max(last1 - first1 + 1, last2 - first2 + 1);
      inRun = false;
    };
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
      const bool equal = ModelStrip(a[i].text, rules.ignoreChars, extra) ==
                         ModelStrip(b[i].text, rules.ignoreChars, extra);
      const CountPair pair{a[i].offset, b[i].offset, a[i].line, b[i].line, a[i].row, b[i].row};
      const auto s = static_cast<size_t>(SliceOf(start, pair.offset1));
      ++count.comparedIn[s];
      if (equal && inRun && a[i].begins && b[i].begins) close();
      if (!equal) {
        ++count.differingIn[s];
        if (!inRun) {
          ++count.runs;
          first1 = pair.line1;
          first2 = pair.line2;
        }
        inRun = true;
        if (count.first.offset1 < 0) count.first = pair;
        if (land.offset1 < 0 && pair.offset1 >= landFrom) land = pair;
        count.last = pair;
      }
      if (inRun) {
        last1 = pair.line1;
        last2 = pair.line2;
      }
    }
    close();
  } else {
    std::vector<int64_t> a, b;
    for (int64_t i = start.from1; i < static_cast<int64_t>(one.size()); ++i)
      if (!rules.ignoreChars || !rules.ignoreSet.test(one[i])) a.push_back(i);
    for (int64_t i = start.from2; i < static_cast<int64_t>(two.size()); ++i)
      if (!rules.ignoreChars || !rules.ignoreSet.test(two[i])) b.push_back(i);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      note(extra.ignoreCase ? ModelFold(one[a[i]]) != ModelFold(two[b[i]]) : one[a[i]] != two[b[i]],
           CountPair{a[i], b[i]});
  }
  return count;
}

// A random file: text lines of every length and line end, or bytes from a small alphabet.
Bytes RandomFile(std::mt19937_64& random, bool text, int64_t size, bool rich = false) {
  Bytes out;
  // Rich: letters of both cases and digits too, for the case rule and the patterns.
  const char* alphabet =
      text ? (rich ? "aB#7" : "ab \t") : (rich ? "aA\x00\x80\x87" : "ab\x00\xff ");
  const int letters = text ? 4 : 5;
  while (static_cast<int64_t>(out.size()) < size) {
    if (text && random() % 8 == 0) {
      const int kind = static_cast<int>(random() % 3);
      if (kind != 1) out.push_back(CarriageReturn);
      if (kind != 0) out.push_back(LineFeed);
    } else if (text && random() % 200 == 0) {
      out.insert(out.end(), 100 + random() % 200, 'x');  // a line of several rows
    } else {
      out.push_back(static_cast<uint8_t>(alphabet[random() % letters]));
    }
  }
  return out;
}

// A copy with a few changed, inserted or deleted bytes.
Bytes Changed(std::mt19937_64& random, Bytes file, bool text) {
  // From 0 to 5 changes, so some copies stay equal to the source; an insertion or deletion shifts
  // the bytes behind it, which can make long stretches differ.
  const int changes = static_cast<int>(random() % 6);
  for (int i = 0; i < changes && !file.empty(); ++i) {
    const size_t at = random() % file.size();
    switch (random() % 3) {
      case 0:
        file[at] = text ? 'Z' : static_cast<uint8_t>(random());
        break;
      case 1:
        file.insert(file.begin() + static_cast<int64_t>(at), 'q');
        break;
      default:
        file.erase(file.begin() + static_cast<int64_t>(at));
        break;
    }
  }
  return file;
}

TEST(DifferenceCountTest, CountEqualsTheStepByStepCount) {
  const std::string dir = ScratchDir("mp-count-");
  std::mt19937_64 random(20261225);
  for (int c = 0; c < 400; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool text = c % 2 == 0;
    // Sizes around the pieces the walk reads and its buffer's refills.
    const int64_t sizes[] = {0, 1, 4095, 4096, 4097, 70000, (1 << 20) + 300};
    const int64_t size =
        c % 25 == 0 ? sizes[6] : sizes[random() % 6] + static_cast<int64_t>(random() % 64);
    // The case rule and the patterns come from a generator of their own, so that the cases
    // without them stay what they were.
    std::mt19937_64 extraRandom(static_cast<uint64_t>(c) * 7919 + 13);
    ModelExtra extra;
    const bool rich = extraRandom() % 2 == 0;
    if (rich) {
      extra.ignoreCase = extraRandom() % 2 == 0;
      extra.patterns = text ? static_cast<int>(extraRandom() % 8) : 0;
    }
    Bytes one = RandomFile(random, text, size, rich);
    Bytes two =
        random() % 5 == 0 ? RandomFile(random, text, size, rich) : Changed(random, one, text);
    if (rich && extraRandom() % 2 == 0) {
      // Rows that differ by case alone, or by what the patterns match, and blank ones.
      for (size_t i = 0; i < two.size(); i += 1 + extraRandom() % 40) {
        const uint8_t folded = ModelFold(two[i]);
        two[i] = folded != two[i] ? folded : two[i] == '7' ? '3' : two[i] == 'a' ? 'A' : two[i];
      }
      for (size_t i = 0; i + 3 < one.size(); i += 1 + extraRandom() % 300)
        one[i] = one[i + 1] = static_cast<uint8_t>(extraRandom() % 2 == 0 ? ' ' : 'x');
    }
    ScratchFile f1(dir, "one", one), f2(dir, "two", two);
    CompareRules rules;
    rules.text = text;
    rules.ignoreChars = random() % 2 == 0;
    rules.blankRowsIgnored = text && rules.ignoreChars && random() % 2 == 0;
    rules.ignoreSet.set(' ');
    rules.ignoreSet.set('\t');
    if (!text) rules.ignoreSet.set(0);
    rules.ignoreCase = extra.ignoreCase;
    if (extra.patterns != 0) {
      std::vector<std::string> patterns;
      for (int k = 0; k < 3; ++k)
        if ((extra.patterns >> k & 1) != 0) patterns.push_back(ModelPatterns[k]);
      std::string error;
      rules.patterns = CompilePatterns(patterns, error);
      ASSERT_TRUE(rules.patterns) << error;
    }
    SCOPED_TRACE("case rule " + std::to_string(extra.ignoreCase) + ", patterns " +
                 std::to_string(extra.patterns) + ", ignoring " +
                 std::to_string(rules.ignoreChars) + ", blank rows " +
                 std::to_string(rules.blankRowsIgnored));
    CountStart start;
    start.fd1 = f1.fd();
    start.fd2 = f2.fd();
    start.slices = 1 + static_cast<int>(random() % 70);
    if (text) {
      const std::vector<ModelRow> rows = ModelRows(two);
      if (!rows.empty() && random() % 2 == 0) {
        const ModelRow& r = rows[random() % rows.size()];
        start.from2 = r.offset;
        start.row2 = r.row;
        start.line2 = r.line;
      }
    } else if (!two.empty() && random() % 2 == 0) {
      start.from2 = static_cast<int64_t>(random() % two.size());
    }
    start.span = std::max<int64_t>(static_cast<int64_t>(one.size()) - start.from1, 1);
    // Enter's landing: the first difference at or after a slice.
    const int64_t from = SliceBegin(start, static_cast<int>(random() % start.slices));
    CountPair wantLand;
    const DifferenceCount want = ModelCount(one, two, start, rules, from, wantLand, extra);
    // Small blocks put differences on block edges of the worker pool.
    ScanKnobs knobs;
    knobs.blockBytes = 256 + static_cast<int64_t>(random() % 3000);
    knobs.workers = 1 + static_cast<int>(random() % 4);
    const DifferenceCount got = CountDifferences(start, rules, CountWatch{}, knobs);
    ASSERT_EQ(got.differing, want.differing);
    EXPECT_EQ(got.runs, want.runs);
    EXPECT_EQ(got.first.offset1, want.first.offset1);
    EXPECT_EQ(got.first.offset2, want.first.offset2);
    EXPECT_EQ(got.first.line1, want.first.line1);
    EXPECT_EQ(got.first.line2, want.first.line2);
    EXPECT_EQ(got.first.row1, want.first.row1);
    EXPECT_EQ(got.first.row2, want.first.row2);
    EXPECT_EQ(got.last.offset1, want.last.offset1);
    EXPECT_EQ(got.last.line1, want.last.line1);
    EXPECT_EQ(got.differingIn, want.differingIn);
    EXPECT_EQ(got.comparedIn, want.comparedIn);
    EXPECT_FALSE(got.stopped);
    const CountPair land = FirstDifferenceFrom(start, rules, from, knobs);
    EXPECT_EQ(land.offset1, wantLand.offset1);
    EXPECT_EQ(land.offset2, wantLand.offset2);
    EXPECT_EQ(land.row1, wantLand.row1);
    EXPECT_EQ(land.row2, wantLand.row2);
  }
  ::rmdir(dir.c_str());
}

// Alike text whose scans end on a map slice's edge: a CR LF across it (file 2 may lack the LF)
// or a long line going on across it.
TEST(DifferenceCountTest, TextCountCreditsRowsAcrossSliceEdges) {
  const std::string dir = ScratchDir("mp-count-");
  constexpr int64_t Size = 40000;
  const int64_t edge = Size / 2;  // the second slice's first byte
  const struct {
    const char* name;
    Bytes one, two;
  } cases[] = {
      {"CR LF in both", {}, {}},
      {"CR LF, file 2 has no LF", {}, {}},
      {"a long line", {}, {}},
  };
  for (size_t c = 0; c < std::size(cases); ++c) {
    SCOPED_TRACE(cases[c].name);
    Bytes one;
    while (static_cast<int64_t>(one.size()) < Size) {
      one.insert(one.end(), 37, 'a');
      one.push_back(LineFeed);
    }
    one.resize(Size);
    Bytes two = one;
    if (c < 2) {
      one[edge - 1] = two[edge - 1] = CarriageReturn;
      one[edge] = two[edge] = LineFeed;
      if (c == 1) two[edge] = 'b';
    } else {
      for (int64_t i = edge - 300; i < edge + 300; ++i) one[i] = two[i] = 'x';
    }
    ScratchFile f1(dir, "one", one), f2(dir, "two", two);
    CountStart start;
    start.fd1 = f1.fd();
    start.fd2 = f2.fd();
    start.span = Size;
    start.slices = 2;
    CompareRules rules;
    rules.text = true;
    CountPair land;
    const DifferenceCount want = ModelCount(one, two, start, rules, 0, land);
    ScanKnobs knobs;
    knobs.blockBytes = 256;
    knobs.workers = 2;
    const DifferenceCount got = CountDifferences(start, rules, CountWatch{}, knobs);
    EXPECT_EQ(got.differing, want.differing);
    EXPECT_EQ(got.first.offset1, want.first.offset1);
    EXPECT_EQ(got.first.offset2, want.first.offset2);
    EXPECT_EQ(got.first.line2, want.first.line2);
    EXPECT_EQ(got.last.row2, want.last.row2);
    EXPECT_EQ(got.differingIn, want.differingIn);
    EXPECT_EQ(got.comparedIn, want.comparedIn);
  }
  ::rmdir(dir.c_str());
}

// The text count counts lines as the report's hunks do: a long line whose rows differ is one line,
// a run goes on over alike rows up to where both files begin a line, and lines changed side by
// side are one run.
TEST(DifferenceCountTest, TheTextCountCountsLinesAsTheReportDoes) {
  const std::string dir = ScratchDir("mp-count-");
  const std::string longLine(200, 'a');
  std::string changedLong = longLine;
  changedLong[5] = changedLong[90] = changedLong[170] = 'b';
  std::string firstRowOnly = longLine;
  firstRowOnly[3] = 'c';
  const struct {
    const char* what;
    std::string one, two;
    int64_t lines, runs;
  } cases[] = {
      {"every row of a long line", "x\n" + longLine + "\ny\n", "x\n" + changedLong + "\ny\n", 1, 1},
      {"the first row of a long line", "x\n" + longLine + "\ny\n", "x\n" + firstRowOnly + "\ny\n",
       1, 1},
      {"two lines side by side", "a\nb\nc\nd\n", "a\nB\nC\nd\n", 2, 1},
      {"two lines apart", "a\nb\nc\nd\n", "A\nb\nC\nd\n", 2, 2},
      {"a long line against short ones", "x\n" + longLine + "\ny\n", "x\np\nq\nr\ny\n", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFile f1(dir, "one", c.one), f2(dir, "two", c.two);
    CountStart start{f1.fd(), f2.fd(), 0, 0, 1, 0, 0, static_cast<int64_t>(c.one.size()), 10};
    CompareRules rules;
    rules.text = true;
    const DifferenceCount got = CountDifferences(start, rules, CountWatch{});
    EXPECT_EQ(got.differing, c.lines);
    EXPECT_EQ(got.runs, c.runs);
    const ReportTotals report = WriteReport(f1.fd(), f2.fd(), rules, ReportOptions{}, ReportSink{});
    EXPECT_EQ(got.differing, report.differing);
    EXPECT_EQ(got.runs, report.runs);
  }
  ::rmdir(dir.c_str());
}

// A key arrives at the third look for one.
int Looks = 0;
bool StopAtTheThirdLook() {
  return ++Looks >= 3;
}

// A key stops the count where it stands: the pairs before that place are counted, no more, and
// the place is file 1's line (text) or offset (hex). A difference before it is in the totals.
TEST(DifferenceCountTest, AKeyStopsTheCountAndTellsWhereItGot) {
  const std::string dir = ScratchDir("mp-count-");
  std::string lines;
  for (int i = 0; i < 200000; ++i) lines += "line " + std::to_string(i % 7) + "\n";
  const Bytes one(lines.begin(), lines.end());
  Bytes two = one;
  two[10] = 'x';  // in line 2
  ScratchFile f1(dir, "one", one), f2(dir, "two", two);
  CountStart start{f1.fd(), f2.fd(), 0, 0, 1, 0, 0, static_cast<int64_t>(one.size()), 10};
  CountWatch watch;
  watch.stopWanted = StopAtTheThirdLook;
  for (const bool text : {false, true}) {
    SCOPED_TRACE(text ? "text" : "hex");
    CompareRules rules;
    rules.text = text;
    Looks = 0;
    const DifferenceCount got = CountDifferences(start, rules, watch);
    ASSERT_TRUE(got.stopped);
    int64_t compared = 0;
    for (const int64_t n : got.comparedIn) compared += n;
    EXPECT_EQ(got.differing, 1);
    EXPECT_EQ(got.first.offset1, text ? 7 : 10);  // the row of line 2, or the byte
    // Lines are counted from 1, offsets from 0: the pairs before the stop are the ones counted.
    EXPECT_EQ(compared, text ? got.stopLine - 1 : got.stopLine);
    EXPECT_GT(got.stopLine, text ? 2 : 10);
    EXPECT_LT(got.stopLine, text ? 200000 : static_cast<int64_t>(one.size()));
  }
  ::rmdir(dir.c_str());
}

// A key test slow enough that the pool's stretch lasts a while.
bool SlowKeyTest() {
  ::usleep(2000);
  return false;
}

struct Shown {
  int64_t furthest = 0;
};

void NoteShown(void* context, int64_t offset1, int64_t, int64_t, int64_t) {
  auto& shown = *static_cast<Shown*>(context);
  shown.furthest = std::max(shown.furthest, offset1);
}

// The position fields move while the pool compares a long alike stretch, not only while the
// calling thread walks.
TEST(DifferenceCountTest, ThePositionIsShownWhileThePoolRuns) {
  const std::string dir = ScratchDir("mp-count-");
  const Bytes one(4 << 20, 'q');
  ScratchFile f1(dir, "one", one), f2(dir, "two", one);
  CountStart start{f1.fd(), f2.fd(), 0, 0, 1, 0, 0, static_cast<int64_t>(one.size()), 10};
  Shown shown;
  CountWatch watch;
  watch.stopWanted = SlowKeyTest;
  watch.progress = NoteShown;
  watch.context = &shown;
  ScanKnobs knobs;
  knobs.blockBytes = 16 * 1024;
  knobs.workers = 2;
  const bool headless = Headless;
  Headless = false;  // the position fields are paced by the clock
  const DifferenceCount count = CountDifferences(start, CompareRules{}, watch, knobs);
  Headless = headless;
  EXPECT_EQ(count.differing, 0);
  EXPECT_GT(shown.furthest, int64_t{1} << 20);
  ::rmdir(dir.c_str());
}

// A shade is four times the differing share, rounded up: 25 of 100 gives 1, 26 gives 1.04 and so
// 2, and 1 of 1000 still gives 1. With nothing compared the shade is 0.
TEST(DifferenceCountTest, ShadesGrowByQuarters) {
  const struct {
    int64_t differing, compared;
    int shade;
  } cases[] = {{0, 10, 0},   {1, 1000, 1}, {25, 100, 1},  {26, 100, 2}, {50, 100, 2},
               {51, 100, 3}, {76, 100, 4}, {100, 100, 4}, {0, 0, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(SliceShade(c.differing, c.compared), c.shade) << c.differing << "/" << c.compared;
}

}  // namespace
