#include "display/diff_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_file.h"

// The report's pieces are checked on random pairs against two things that do not share its
// shortcuts: the text report applied as a patch must turn file 1 into file 2, and the report made
// with the worker pool and the short look-aheads must equal the one made by the plain walk with
// the whole look-ahead every time.

namespace {

using Random = std::mt19937_64;

struct Report {
  std::string text;
  ReportTotals totals;
};

void Collect(void* context, std::string_view bytes) {
  static_cast<std::string*>(context)->append(bytes);
}

// The comparison rules of a report and its own options, set in one place by a case.
struct ReportSetup : CompareRules {
  bool realign = false;
  bool shortLooksFirst = true;
};

Report MakeReport(const std::string& dir, const std::string& one, const std::string& two,
                  const ReportSetup& rules, const ScanKnobs& knobs) {
  ScratchFile f1(dir, "one", one);
  ScratchFile f2(dir, "two", two);
  Report report;
  const ReportSink sink{Collect, &report.text};
  report.totals = WriteReport(f1.fd(), f2.fd(), rules,
                              ReportOptions{rules.realign, rules.shortLooksFirst}, sink, knobs);
  return report;
}

// The lines of a text with their ends (LF, CR LF, or none at the very end).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const size_t next = end == std::string::npos ? text.size() : end + 1;
    lines.push_back(text.substr(at, next - at));
    at = next;
  }
  return lines;
}

// Applies a report in diff's normal format to `one`, as patch does; "" with `error` set when it
// does not apply.
std::string Patched(const std::string& one, const std::string& report, std::string& error) {
  const std::vector<std::string> lines = LinesOf(one);
  const std::vector<std::string> hunks = LinesOf(report);
  std::string out;
  size_t copied = 0;  // lines of file 1 written or dropped so far
  for (size_t h = 0; h < hunks.size();) {
    long a = 0, b = 0, c = 0, d = 0;
    char op = 0;
    const std::string& header = hunks[h++];
    const char* p = header.c_str();
    char* end = nullptr;
    a = std::strtol(p, &end, 10);
    b = a;
    if (*end == ',') b = std::strtol(end + 1, &end, 10);
    op = *end;
    c = std::strtol(end + 1, &end, 10);
    d = c;
    if (*end == ',') d = std::strtol(end + 1, &end, 10);
    if (*end != '\n' || (op != 'a' && op != 'c' && op != 'd')) {
      error = "bad header: " + header;
      return "";
    }
    const size_t keepTo = op == 'a' ? static_cast<size_t>(a) : static_cast<size_t>(a - 1);
    if (keepTo < copied || keepTo > lines.size()) {
      error = "hunk out of order: " + header;
      return "";
    }
    for (; copied < keepTo; ++copied) out += lines[copied];
    const auto take = [&](const char* prefix, long count, std::string* into) {
      for (long k = 0; k < count; ++k, ++h) {
        if (h >= hunks.size() || hunks[h].compare(0, 2, prefix) != 0) return false;
        std::string line = hunks[h].substr(2);
        if (h + 1 < hunks.size() && hunks[h + 1] == "\\ No newline at end of file\n") {
          line.pop_back();
          ++h;
        }
        if (into != nullptr) *into += line;
      }
      return true;
    };
    if (op != 'a') {
      std::string removed;
      if (!take("< ", b - a + 1, &removed)) {
        error = "short hunk: " + header;
        return "";
      }
      std::string expected;
      for (long k = a - 1; k < b && static_cast<size_t>(k) < lines.size(); ++k)
        expected += lines[k];
      if (removed != expected) {
        error = "removed lines differ: " + header;
        return "";
      }
      copied = static_cast<size_t>(b);
    }
    if (op == 'c' && (h >= hunks.size() || hunks[h++] != "---\n")) {
      error = "no --- in " + header;
      return "";
    }
    if (op != 'd' && !take("> ", d - c + 1, &out)) {
      error = "short hunk: " + header;
      return "";
    }
  }
  for (; copied < lines.size(); ++copied) out += lines[copied];
  return out;
}

// A random line: words, sometimes long enough for two or three rows, sometimes blank; or, for
// the pairs that repeat themselves, one of three short lines.
std::string RandomLine(Random& random, bool repeating = false) {
  if (repeating) return std::string(1, "AB "[random() % 3]);
  static const char* const Words[] = {"alpha", "beta", "gamma", "delta", "x", "yy", "\t", "  "};
  std::string line;
  const int kind = static_cast<int>(random() % 10);
  const size_t length = kind == 0   ? 0
                        : kind == 1 ? 79 + random() % 4
                        : kind == 2 ? 150 + random() % 100
                                    : random() % 30;
  while (line.size() < length) line += Words[random() % 8];
  line.resize(length);
  return line;
}

// A pair of texts: file 2 made from file 1 by inserting, deleting and changing runs of lines,
// with LF or CR LF ends (mixed now and then) and sometimes no end on the last line.
void RandomPair(Random& random, int lines, std::string& one, std::string& two) {
  // Ties among the places where the files agree, in short pairs (the whole look-ahead of the
  // oracle's plain walk makes long ones slow).
  const bool repeating = lines < 1000 && random() % 5 == 0;
  std::vector<std::string> a;
  for (int k = 0; k < lines; ++k) a.push_back(RandomLine(random, repeating));
  std::vector<std::string> b = a;
  const int edits = static_cast<int>(random() % 6);
  for (int e = 0; e < edits; ++e) {
    const size_t at = b.empty() ? 0 : random() % (b.size() + 1);
    const size_t run = 1 + random() % (random() % 4 == 0 ? 400 : 5);
    switch (random() % 3) {
      case 0:
        for (size_t k = 0; k < run; ++k)
          b.insert(b.begin() + static_cast<long>(at), RandomLine(random, repeating));
        break;
      case 1:
        b.erase(b.begin() + static_cast<long>(at),
                b.begin() + static_cast<long>(std::min(b.size(), at + run)));
        break;
      default:
        for (size_t k = at; k < std::min(b.size(), at + run); ++k)
          b[k] = RandomLine(random, repeating);
        break;
    }
  }
  const int ends = static_cast<int>(random() % 4);  // 0, 1: LF; 2: CR LF; 3: mixed
  const auto join = [&](const std::vector<std::string>& text, bool endLast) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
      out += text[k];
      if (k + 1 == text.size() && !endLast) break;
      out += ends == 2 || (ends == 3 && random() % 2 == 0) ? "\r\n" : "\n";
    }
    return out;
  };
  one = join(a, random() % 5 != 0);
  two = join(b, random() % 5 != 0);
}

TEST(DiffReportTest, TextReportPatchesFileOneIntoFileTwo) {
  const std::string dir = ScratchDir("mp-report-");
  Random random(20261225);
  for (int c = 0; c < 300; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    std::string one, two;
    // Now and then long enough for reads and look-aheads to end inside a row.
    RandomPair(random, c % 10 == 0 ? 9000 : static_cast<int>(random() % 300), one, two);
    ReportSetup rules;
    rules.text = true;
    rules.realign = c % 2 == 0;
    ScanKnobs knobs;
    knobs.blockBytes = random() % 2 == 0 ? int64_t{1} << 40 : 256 + random() % 3000;
    knobs.workers = 1 + static_cast<int>(random() % 4);
    const Report report = MakeReport(dir, one, two, rules, knobs);
    std::string error;
    const std::string patched = Patched(one, report.text, error);
    ASSERT_EQ(error, "") << report.text;
    ASSERT_EQ(patched, two) << report.text;
    EXPECT_EQ(report.totals.runs == 0, one == two);
    EXPECT_EQ(report.totals.failedFile, 0);
  }
  ::rmdir(dir.c_str());
}

TEST(DiffReportTest, PoolAndShortLookAheadsGiveThePlainWalksReport) {
  const std::string dir = ScratchDir("mp-report-");
  Random random(20261226);
  for (int c = 0; c < 300; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    std::string one, two;
    RandomPair(random, c % 10 == 0 ? 9000 : static_cast<int>(random() % 300), one, two);
    ReportSetup rules;
    rules.text = c % 3 != 0;
    rules.realign = random() % 3 != 0;
    rules.ignoreChars = random() % 3 == 0;
    rules.blankRowsIgnored = rules.text && rules.ignoreChars && random() % 2 == 0;
    rules.ignoreSet.set(' ');
    rules.ignoreSet.set('\t');
    if (!rules.text && random() % 2 == 0) {
      // Bytes inserted into a binary pair, runs of filler among them.
      for (int k = 0; k < 3; ++k)
        two.insert(random() % (two.size() + 1), std::string(1 + random() % 70, "\0q"[k % 2]));
    }
    ScanKnobs pooled;
    pooled.blockBytes = 256 + static_cast<int64_t>(random() % 3000);
    pooled.workers = 1 + static_cast<int>(random() % 4);
    ScanKnobs plain;
    plain.blockBytes = int64_t{1} << 40;  // never worth the pool
    ReportSetup whole = rules;
    whole.shortLooksFirst = false;
    const Report got = MakeReport(dir, one, two, rules, pooled);
    const Report want = MakeReport(dir, one, two, whole, plain);
    ASSERT_EQ(got.text, want.text);
    EXPECT_EQ(got.totals.differing, want.totals.differing);
    EXPECT_EQ(got.totals.runs, want.totals.runs);
  }
  ::rmdir(dir.c_str());
}

}  // namespace

namespace {

// Random bytes of a fixed seed.
std::string RandomBytes(uint64_t seed, size_t n) {
  Random random(seed);
  std::string bytes(n, 0);
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  return bytes;
}

// A file 2 of random junk and then file 1, with 32 bytes of file 1 planted in the junk so that
// they agree farther away than the junk's end, yet within the first look-ahead.
void JunkBeforeAnchor(std::string& one, std::string& two) {
  one = RandomBytes(1, 6000);
  two = RandomBytes(2, 4070) + one;
  two.replace(2080, 32, one, 2000, 32);
}

// A file cut short while it is reported: the hunks written before stay whole, and the report
// stops before the one whose lines are no longer there, saying which file changed.
struct Cutting {
  std::string text;
  int fd = -1;  // the file to cut, open for writing
  int64_t size = 0;
};

void CollectAndCut(void* context, std::string_view bytes) {
  auto& cutting = *static_cast<Cutting*>(context);
  cutting.text.append(bytes);
  if (cutting.fd >= 0) {
    EXPECT_EQ(::ftruncate(cutting.fd, cutting.size), 0);
    ::close(cutting.fd);
    cutting.fd = -1;
  }
}

TEST(DiffReportTest, AFileCutShortWhileItIsReportedEndsTheReport) {
  const std::string dir = ScratchDir("mp-report-");
  std::string one, two;
  for (int i = 0; i < 3000; ++i) {
    const std::string line = "a line of the first file, number " + std::to_string(i) + "\n";
    one += line;
    two += i < 2000 ? "changed " + line : line;
  }
  const auto alikeEnd = static_cast<int64_t>(two.size());
  for (int i = 0; i < 50000; ++i)
    two += "a line only the second file has " + std::to_string(i) + "\n";
  ScratchFile f1(dir, "one", one), f2(dir, "two", two);
  Cutting cutting;
  cutting.fd = ::open((dir + "/two").c_str(), O_WRONLY);
  cutting.size = alikeEnd + 100;  // the tail's first lines stay, most of it goes
  const ReportSink sink{CollectAndCut, &cutting};
  CompareRules rules;
  rules.text = true;
  const ReportTotals totals = WriteReport(f1.fd(), f2.fd(), rules, ReportOptions{}, sink);
  EXPECT_EQ(totals.changedFile, 2);
  EXPECT_EQ(totals.failedFile, 0);
  // The first hunk is there whole, and nothing of the tail's hunk.
  EXPECT_EQ(cutting.text.rfind("1,2000c1,2000\n", 0), 0u);
  EXPECT_EQ(cutting.text.find("3000a"), std::string::npos);
  size_t removed = 0;
  size_t added = 0;
  for (const std::string& line : LinesOf(cutting.text)) {
    removed += line.rfind("< ", 0) == 0 ? 1 : 0;
    added += line.rfind("> ", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(removed, 2000u);
  EXPECT_EQ(added, 2000u);
  EXPECT_EQ(cutting.text.back(), '\n');
  ::rmdir(dir.c_str());
}

// An insertion or a deletion longer than the realignment's look-ahead: the report still gets back
// in step behind it, with one hunk (one run) for it.
TEST(DiffReportTest, RealignedReportGetsBackInStepAfterMoreThanTheLookAhead) {
  const std::string dir = ScratchDir("mp-report-");
  std::string lines;
  for (int i = 0; i < 20000; ++i) lines += "line " + std::to_string(i) + "\n";
  std::string inserted;
  for (int i = 0; i < 25000; ++i) inserted += "new " + std::to_string(i) + "\n";
  const size_t split = lines.find("line 8\n");  // after file line 8
  const std::string head = lines.substr(0, split);
  const std::string rest = lines.substr(split);
  const std::string bytes = RandomBytes(7, 300000);
  const std::string extra = RandomBytes(8, (1 << 20) + 56);
  const struct {
    const char* what;
    bool text;
    std::string one, two;
    const char* header;  // the start of the one hunk or run
  } cases[] = {
      {"9,998 lines inserted", true, lines,
       head + inserted.substr(0, inserted.find("new 9998\n")) + rest, "8a9,10006\n"},
      {"25,000 lines inserted", true, lines, head + inserted + rest, "8a9,25008\n"},
      {"25,000 lines deleted", true, head + inserted + rest, lines, "9,25008d8\n"},
      {"1 MiB and 56 bytes inserted", false, bytes,
       bytes.substr(0, 1000) + extra + bytes.substr(1000), "000003e8 000003e8 1048632 - "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSetup rules;
    rules.text = c.text;
    rules.realign = true;
    const Report got = MakeReport(dir, c.one, c.two, rules, ScanKnobs{});
    EXPECT_EQ(got.totals.runs, 1);
    EXPECT_EQ(got.text.rfind(c.header, 0), 0u) << got.text.substr(0, 200);
    if (c.text) {
      std::string error;
      EXPECT_EQ(Patched(c.one, got.text, error), c.two);
      EXPECT_EQ(error, "");
    }
  }
  ::rmdir(dir.c_str());
}

TEST(DiffReportTest, DirectedCases) {
  const std::string dir = ScratchDir("mp-report-");
  std::string junkOne, junkTwo;
  JunkBeforeAnchor(junkOne, junkTwo);
  const std::string longLine(20000, 'q');
  std::string longTwo = longLine;
  longTwo[10000] = 'Z';
  const struct {
    const char* what;
    bool text;
    std::string one, two;
    std::string want;  // empty: only the same as the plain walk's
  } cases[] = {
      {"a line inserted at the top of a repeating text comes before a deletion", true,
       "A\nB\nA\nB\nA\nB\n", "B\nA\nB\nA\nB\nA\nB\n", "0a1\n> B\n"},
      {"line ends are written as they are, a lone CR as CR LF", true, "a\r\nb\r\nc\nd",
       "a\r\nB\rC\nd\n",
       "2,4c2,4\n< b\r\n< c\n< d\n\\ No newline at end of file\n---\n> B\r\n> C\n> d\n"},
      {"a difference deep in a long line after the pool stopped inside it", true,
       "head\n" + longLine + "\nend\n", "HEAD\n" + longTwo + "\nend\n", ""},
      {"an anchor nearer than one in the first look-ahead lies across its end", false, junkOne,
       junkTwo, ""},
      // The one-sided run goes where it leaves no pair differing: before the filler.
      {"bytes inserted before filler", false,
       RandomBytes(4, 200) + std::string(100, '\0') + RandomBytes(5, 300),
       RandomBytes(4, 200) + std::string(33, 'I') + std::string(100, '\0') + RandomBytes(5, 300),
       "000000c8 000000c8 33 - 49494949494949494949494949494949...\n"},
      {"bytes inserted, and filler that is no anchor", false,
       std::string(100, '\0') + RandomBytes(3, 200),
       std::string(100, '\0') + "ins" + RandomBytes(3, 200), "00000064 00000064 3 - 696e73\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ReportSetup rules;
    rules.text = c.text;
    rules.realign = true;
    ScanKnobs pooled;
    pooled.blockBytes = 256;
    ScanKnobs plain;
    plain.blockBytes = int64_t{1} << 40;
    ReportSetup whole = rules;
    whole.shortLooksFirst = false;
    const Report got = MakeReport(dir, c.one, c.two, rules, pooled);
    EXPECT_EQ(got.text, MakeReport(dir, c.one, c.two, whole, plain).text);
    if (!c.want.empty()) {
      EXPECT_EQ(got.text, c.want);
    }
    // What patch gives: file 2, but for a lone CR, which becomes CR LF (patch cannot take the
    // lines of a file 1 with lone CRs away: to it they are parts of lines).
    const auto loneCr = [](const std::string& text) {
      for (size_t at = 0; (at = text.find('\r', at)) != std::string::npos; ++at) {
        if (text.compare(at, 2, "\r\n") != 0) return true;
      }
      return false;
    };
    if (c.text && !loneCr(c.one)) {
      std::string want = c.two;
      for (size_t at = 0; (at = want.find('\r', at)) != std::string::npos; at += 2) {
        if (want.compare(at, 2, "\r\n") != 0) want.insert(at + 1, "\n");
      }
      std::string error;
      EXPECT_EQ(Patched(c.one, got.text, error), want);
      EXPECT_EQ(error, "");
    }
  }
  ::rmdir(dir.c_str());
}

}  // namespace
