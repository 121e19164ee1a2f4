#include "display/diff_report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scratch_file.h"
#include "windows/ignore_patterns.h"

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
  bool plainSearch = false;
  int rowLookAhead = 0;
};

Report MakeReport(const std::string& dir, const std::string& one, const std::string& two,
                  const ReportSetup& rules, const ScanKnobs& knobs) {
  ScratchFile f1(dir, "one", one);
  ScratchFile f2(dir, "two", two);
  Report report;
  const ReportSink sink{Collect, &report.text};
  report.totals =
      WriteReport(f1.fd(), f2.fd(), rules,
                  ReportOptions{rules.realign, rules.plainSearch, rules.rowLookAhead}, sink, knobs);
  return report;
}

// Where two reports part, with a little of each from there ("" when they are the same): long
// reports are not worth a full comparison when they differ.
std::string Parting(const std::string& got, const std::string& want) {
  if (got == want) return "";
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  const size_t from = got.rfind('\n', at == 0 ? 0 : at - 1);
  const size_t begin = from == std::string::npos ? 0 : from + 1;
  return "at byte " + std::to_string(at) + ":\n  got  " + got.substr(begin, at - begin + 120) +
         "\n  want " + want.substr(begin, at - begin + 120);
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
    whole.plainSearch = true;
    const Report got = MakeReport(dir, one, two, rules, pooled);
    const Report want = MakeReport(dir, one, two, whole, plain);
    ASSERT_EQ(got.text, want.text);
    EXPECT_EQ(got.totals.differing, want.totals.differing);
    EXPECT_EQ(got.totals.runs, want.totals.runs);
  }
  ::rmdir(dir.c_str());
}

// Random bytes of a fixed seed.
std::string RandomBytes(uint64_t seed, size_t n) {
  Random random(seed);
  std::string bytes(n, 0);
  for (char& c : bytes) c = static_cast<char>(random() % 256);
  return bytes;
}

// A line of a text that differs from the other file's every few lines: a time stamp of its own
// on most lines, a few short lines that come again and again (ties among the places where the
// files agree), blank lines, and lines of one, two or three rows.
std::string NoisyLine(Random& random, int64_t number, bool repeating) {
  const int kind = static_cast<int>(random() % 12);
  if (repeating && kind < 6) return std::string(1, "AB  "[random() % 4]);
  if (kind == 0) return "";
  if (kind == 1) return std::string(random() % 3, ' ') + (random() % 2 == 0 ? "\t" : "");
  std::string line = std::to_string(random() % 100000) + " event " + std::to_string(number % 7);
  if (kind == 2) line.resize(80, 'x');
  if (kind == 3) line.resize(81 + random() % 170, 'y');
  if (kind == 4) line += " Mixed Case";
  return line;
}

// A pair in which file 2 differs from file 1 every few lines in some stretches (each line its
// own time stamp), with runs inserted and deleted, some longer than the look-ahead. Only the
// first and the last `noisy` lines differ.
void NoisyPair(Random& random, int lines, int noisy, int lookAhead, std::string& one,
               std::string& two) {
  const bool repeating = random() % 4 == 0;
  std::vector<std::string> a;
  std::vector<std::string> b;
  int every = 0;  // in a noisy stretch: every that many lines differ (0: none do)
  for (int k = 0; k < lines; ++k) {
    if (random() % 40 == 0) every = static_cast<int>(random() % 5);
    const bool quiet = k >= noisy && k < lines - noisy;
    const std::string line = NoisyLine(random, k, repeating);
    a.push_back(line);
    if (!quiet && every > 0 && k % every == 0) {
      b.push_back(NoisyLine(random, k, repeating));
    } else if (!quiet && random() % 8 == 0) {  // alike when the case is ignored
      std::string upper = line;
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      b.push_back(upper);
    } else {
      b.push_back(line);
    }
    if (!quiet && random() % 60 == 0) {  // a run only one file has
      const size_t run = random() % 3 == 0
                             ? static_cast<size_t>(lookAhead) / 2 + random() % (2 * lookAhead)
                             : 1 + random() % 6;
      std::vector<std::string>& into = random() % 2 == 0 ? a : b;
      for (size_t r = 0; r < run; ++r) into.push_back(NoisyLine(random, k, repeating));
    }
  }
  const int ends = static_cast<int>(random() % 4);  // 0, 1: LF; 2: CR LF; 3: mixed, lone CRs
  const auto join = [&](const std::vector<std::string>& text, bool endLast) {
    std::string out;
    for (size_t k = 0; k < text.size(); ++k) {
      out += text[k];
      if (k + 1 == text.size() && !endLast) break;
      const int end = ends < 2 ? 0 : ends == 2 ? 1 : static_cast<int>(random() % 3);
      out += end == 0 ? "\n" : end == 1 ? "\r\n" : "\r";
    }
    return out;
  };
  one = join(a, random() % 4 != 0);
  two = join(b, random() % 4 != 0);
}

// A binary pair that differs every few dozen bytes: runs of other bytes, bytes only one file
// has, letters in the other case, and filler.
void NoisyBytes(Random& random, size_t size, std::string& one, std::string& two) {
  one.clear();
  two.clear();
  while (one.size() < size) {
    const size_t alike = random() % 4 == 0 ? random() % 8 : 20 + random() % 200;
    for (size_t k = 0; k < alike; ++k) {
      const char c = static_cast<char>(random() % 8 == 0 ? 'a' + random() % 26 : random() % 256);
      one += c;
      two += c;
    }
    const int kind = static_cast<int>(random() % 5);
    const size_t run = 1 + random() % 40;
    for (size_t k = 0; k < run; ++k) {
      const char c = static_cast<char>(random() % 256);
      if (kind == 0) {  // other bytes
        one += c;
        two += static_cast<char>(c ^ 0x5A);
      } else if (kind == 1) {
        one += c;
      } else if (kind == 2) {
        two += c;
      } else if (kind == 3) {  // filler
        one += '\0';
        two += '\0';
      } else {
        const char letter = static_cast<char>('a' + random() % 26);
        one += letter;
        two += static_cast<char>(letter - 'a' + 'A');
      }
    }
  }
}

// The realignment that keeps what it learned from one difference to the next, and looks at a
// short look-ahead first, chooses what the plain search of the whole look-ahead chooses at every
// difference, under every rule: the reports are the same byte for byte. Most text cases turn
// the look-ahead down to a few rows, so that the files run past it often; a few use the real
// one. The hex cases differ every few dozen bytes.
TEST(DiffReportTest, KeptRealignmentGivesThePlainSearchsReport) {
  const std::string dir = ScratchDir("mp-report-");
  std::string error;
  const PatternsPtr stamps = CompilePatterns({"^[0-9]+ "}, error);
  ASSERT_TRUE(stamps) << error;
  // Two differences with letters in the other case between them, then bytes that agree: the
  // place found is the one the case rule gives, and the letters are no part of a run.
  {
    std::string one = RandomBytes(9, 300);
    for (int k = 101; k < 104; ++k) one[k] = static_cast<char>('a' + k % 26);
    std::string two = one;
    two[100] = static_cast<char>(two[100] ^ 0x55);
    two[104] = static_cast<char>(two[104] ^ 0x55);
    for (int k = 101; k < 104; ++k) two[k] = static_cast<char>('A' + k % 26);
    ReportSetup rules;
    rules.realign = true;
    rules.ignoreCase = true;
    ReportSetup plain = rules;
    plain.plainSearch = true;
    const Report got = MakeReport(dir, one, two, rules, ScanKnobs{});
    EXPECT_EQ(got.text, MakeReport(dir, one, two, plain, ScanKnobs{}).text);
    EXPECT_EQ(got.text.rfind("00000064 00000064 1 ", 0), 0u) << got.text;
    EXPECT_NE(got.text.find("\n00000068 00000068 1 "), std::string::npos) << got.text;
  }
  Random random(20270407);
  for (int c = 0; c < 240; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool real = c % 60 == 59;
    const bool text = c % 4 != 1;
    const int lookAhead = real ? 10000 : 3 + static_cast<int>(random() % 40);
    std::string one, two;
    if (text) {
      const int lines = real ? 10600 : 20 + static_cast<int>(random() % 400);
      NoisyPair(random, lines, real ? 300 : lines, lookAhead, one, two);
    } else {
      NoisyBytes(random, 2000 + random() % 30000, one, two);
    }
    ReportSetup rules;
    rules.text = text;
    rules.realign = true;
    rules.rowLookAhead = real ? 0 : lookAhead;
    rules.ignoreChars = random() % 3 == 0;
    rules.blankRowsIgnored = text && rules.ignoreChars && random() % 2 == 0;
    rules.ignoreSet.set(' ');
    rules.ignoreSet.set('\t');
    rules.ignoreSet.set(0);
    rules.ignoreCase = random() % 4 == 0;
    if (text && random() % 4 == 0) rules.patterns = stamps;
    ScanKnobs knobs;
    knobs.blockBytes = random() % 2 == 0 ? int64_t{1} << 40 : 256 + random() % 3000;
    ReportSetup plain = rules;
    plain.plainSearch = true;
    const Report got = MakeReport(dir, one, two, rules, knobs);
    const Report want = MakeReport(dir, one, two, plain, knobs);
    ASSERT_EQ(Parting(got.text, want.text), "");
    EXPECT_EQ(got.totals.differing, want.totals.differing);
    EXPECT_EQ(got.totals.runs, want.totals.runs);
  }
  ::rmdir(dir.c_str());
}

}  // namespace

namespace {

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

// Searches that find no place to realign read the look-ahead into the readers' buffers, which
// moves what they hold: a hunk longer than the buffers, read again to be written, is still
// the one that was compared (not a file that changed while it was read).
TEST(DiffReportTest, AHunkPastSearchesThatFoundNothingIsWrittenWhole) {
  const std::string dir = ScratchDir("mp-report-");
  for (const bool hex : {false, true}) {
    SCOPED_TRACE(hex ? "hex" : "text");
    // Hex: random bytes, several look-aheads long, with no anchor anywhere.
    std::string one = hex ? RandomBytes(11, 3 << 20) : "";
    std::string two = hex ? RandomBytes(12, 3 << 20) : "";
    for (int i = 0; i < (hex ? 0 : 30000); ++i) {
      one += "a line of the first file, number " + std::to_string(i) + "\n";
      two += "a line of the second file, number " + std::to_string(i) + "\n";
    }
    ReportSetup rules;
    rules.text = !hex;
    rules.realign = true;
    const Report got = MakeReport(dir, one, two, rules, ScanKnobs{});
    EXPECT_EQ(got.totals.changedFile, 0);
    EXPECT_EQ(got.totals.failedFile, 0);
    if (hex) {
      // Each run shows the bytes the files hold at its offsets.
      std::istringstream lines(got.text);
      std::string offset1, offset2, shown1, shown2;
      int64_t length = 0;
      int checked = 0;
      while (lines >> offset1 >> offset2 >> length >> shown1 >> shown2) {
        const auto held = [length](const std::string& file, const std::string& offset) {
          static constexpr char Digits[] = "0123456789abcdef";
          const size_t from = std::stoull(offset, nullptr, 16);
          std::string text;
          for (size_t k = from; k < from + std::min<size_t>(16, length) && k < file.size(); ++k) {
            text += Digits[static_cast<uint8_t>(file[k]) >> 4];
            text += Digits[static_cast<uint8_t>(file[k]) & 15];
          }
          return length > 16 ? text + "..." : text;
        };
        if (shown1 != "-") {
          EXPECT_EQ(shown1, held(one, offset1)) << offset1;
        }
        if (shown2 != "-") {
          EXPECT_EQ(shown2, held(two, offset2)) << offset2;
        }
        ++checked;
      }
      EXPECT_GT(checked, 10000);
    } else {
      EXPECT_EQ(got.text.rfind("1,30000c1,30000\n", 0), 0u);
      std::string error;
      EXPECT_EQ(Parting(Patched(one, got.text, error), two), "");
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
      // The last rows agree, and so do the rows before them, but file 1's lies before the pair
      // where the search begins (also after an earlier search took in all of file 1).
      {"the files' ends agree, from before the difference in file 1", true, "x\nA\nB\n",
       "x\nA\nC\nA\nB\n", "2a3,4\n> C\n> A\n"},
      {"the files' ends agree, from before the difference, after an earlier one", true,
       "aaaaaaaa\nx\nA\nB\n", "bbbbbbbb\nx\nA\nC\nA\nB\n", ""},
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
    whole.plainSearch = true;
    const Report got = MakeReport(dir, c.one, c.two, rules, pooled);
    EXPECT_EQ(got.text, MakeReport(dir, c.one, c.two, whole, plain).text);
    // With a look-ahead too short for the short looks, the kept search answers.
    ReportSetup kept = rules;
    kept.rowLookAhead = 4;
    ReportSetup keptWhole = whole;
    keptWhole.rowLookAhead = 4;
    EXPECT_EQ(MakeReport(dir, c.one, c.two, kept, pooled).text,
              MakeReport(dir, c.one, c.two, keptWhole, plain).text);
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
