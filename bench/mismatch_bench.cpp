// The next-mismatch search over large files, beside `cmp` on the same pairs.
//
//   mismatch_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR a pair of files that differ in one byte near their end and a pair
// of identical text files of short lines, reads each once so that all runs find them in the page
// cache, then times, best of five, the hex search (24- and 80-byte rows) and the text search
// from the top to their stop, the text search over the binary pair, and `cmp` on the same pairs;
// then the string search for a string neither file 1 holds, in the text view over the text file
// and in the hex view over the binary one, beside `LC_ALL=C grep -F -c` on the same files; and
// "G" to line 11,000,000 of the text file beside `wc -l` on it; and P from the ends of a pair
// that differs at byte 1,000, and of the text pair, beside `cmp -s` over as many bytes.
// Each run is a child process of its own, so the peak resident memory reported is that run's own.
// It also reports the peak memory after paging both windows to the end of the files. --quick uses
// 64 MB files instead of 1 GiB / 480 MB; --check makes the exit status 1 when a goal is missed.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench_common.h"
#include "commands/goto_command.h"
#include "display/difference_count.h"
#include "display/mismatch_search.h"
#include "display/previous_difference.h"
#include "display/scrolling.h"
#include "platform/headless.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"
#include "windows/pair_context.h"
#include "windows/window_landing.h"

namespace {

// Goals the search is held to.
constexpr double HexRatioGoal = 0.15;
constexpr double TextRatioGoal = 0.3;
constexpr double FindRatioGoal = 0.3;
constexpr double GoToRatioGoal = 1.0;  // no slower than wc -l
constexpr double CountRatioGoal = 0.3;
constexpr double PreviousRatioGoal = 0.3;
constexpr double PatternRatioGoal = 1.0;  // "*" leaving out a pattern: no slower than grep -E

// The strings the no-hit searches look for: the text has no capital letters, and 16 given bytes
// are as good as absent from random ones.
constexpr char TextPattern[] = "Mirrorpane";
constexpr char BinaryPattern[] = "Mirrorpane find!";
constexpr double PeakMiBGoal = 8.0;

// The time stamps of a log line, left out by "*" in the pattern runs.
constexpr const char* TimePattern = "[0-9]{2}:[0-9]{2}:[0-9]{2}";

// Writes two logs of `lines` lines each that differ by the time stamp of every line.
void MakeStampedLogs(const std::string& one, const std::string& two, int64_t lines) {
  std::FILE* f1 = std::fopen(one.c_str(), "wb");
  std::FILE* f2 = std::fopen(two.c_str(), "wb");
  if (f1 == nullptr || f2 == nullptr) return;
  char line[96];
  for (int64_t i = 0; i < lines; ++i) {
    const int s = static_cast<int>(i % 86400);
    const int n1 = std::snprintf(line, sizeof line, "%02d:%02d:%02d worker %lld took a job\n",
                                 s / 3600, s / 60 % 60, s % 60, static_cast<long long>(i % 977));
    std::fwrite(line, 1, static_cast<size_t>(n1), f1);
    const int t = (s + 7) % 86400;
    const int n2 = std::snprintf(line, sizeof line, "%02d:%02d:%02d worker %lld took a job\n",
                                 t / 3600, t / 60 % 60, t % 60, static_cast<long long>(i % 977));
    std::fwrite(line, 1, static_cast<size_t>(n2), f2);
  }
  std::fclose(f1);
  std::fclose(f2);
}

// ---------------------------------------------------------------------------------------------
// Child processes.

// Child: one search from the top of both files; prints its own time and where it stopped.
int SearchChild(bool ascii, int hexWidth, const std::string& one, const std::string& two,
                const ScanKnobs& knobs) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(Comparison.WindowOne, one, 1);
  OpenWindow(Comparison.WindowTwo, two, 2);
  const auto begin = std::chrono::steady_clock::now();
  NextMismatch(knobs);
  const double seconds = SecondsSince(begin);
  const std::string message = HeadlessBoxes.empty() ? "" : HeadlessBoxes.back();
  std::printf("%.4f row %lld column %d \"%s\" peak %.2f\n", seconds,
              static_cast<long long>(Comparison.WindowOne.currentRow),
              Comparison.WindowOne.cursorColumn, message.c_str(), PeakMiBOf(getpid()));
  return 0;
}

// Child: P from the ends of both files (hex: their last bytes; text: their end marker rows,
// reached by G past the last line), back to the nearest difference; prints its own time and
// where it stopped.
int PreviousChild(bool ascii, int hexWidth, const std::string& one, const std::string& two,
                  const ScanKnobs& knobs) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(Comparison.WindowOne, one, 1);
  OpenWindow(Comparison.WindowTwo, two, 2);
  for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo}) {
    if (ascii)
      GoToLine(*w, int64_t{1} << 40, knobs);
    else
      GoToByte(*w, std::max<int64_t>(w->fileSize - 1, 0));
  }
  const auto begin = std::chrono::steady_clock::now();
  PreviousMismatch(PairNow(knobs));
  const double seconds = SecondsSince(begin);
  const FileWindow& w = Comparison.WindowOne;
  const int64_t at = ascii ? w.rowOffset[w.currentRow - w.firstRow]
                           : HexRowStart(w, w.currentRow) + w.cursorColumn;
  const std::string message = HeadlessBoxes.empty() ? "" : HeadlessBoxes.back();
  std::printf("%.4f row %lld offset %lld \"%s\" peak %.2f\n", seconds,
              static_cast<long long>(w.currentRow), static_cast<long long>(at), message.c_str(),
              PeakMiBOf(getpid()));
  return 0;
}

// Child: the count of the differences of both files from their start, as "#" runs it.
int CountChild(bool ascii, int hexWidth, const std::string& one, const std::string& two,
               const ScanKnobs& knobs) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(Comparison.WindowOne, one, 1);
  OpenWindow(Comparison.WindowTwo, two, 2);
  const auto begin = std::chrono::steady_clock::now();
  CountStart start;
  start.fd1 = Comparison.WindowOne.fd;
  start.fd2 = Comparison.WindowTwo.fd;
  start.span = std::max<int64_t>(Comparison.WindowOne.fileSize, 1);
  start.slices = 67;
  const CompareRules rules = RulesFromSettings();
  const DifferenceCount count = CountDifferences(start, rules, CountWatch{}, knobs);
  const double seconds = SecondsSince(begin);
  std::printf("%.4f differing %lld runs %lld peak %.2f\n", seconds,
              static_cast<long long>(count.differing), static_cast<long long>(count.runs),
              PeakMiBOf(getpid()));
  return 0;
}

// Child: pages both windows to their ends as PgDn does.
int PagingChild(bool ascii, int hexWidth, const std::string& one, const std::string& two) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(Comparison.WindowOne, one, 1);
  OpenWindow(Comparison.WindowTwo, two, 2);
  const auto begin = std::chrono::steady_clock::now();
  const auto done = [](const FileWindow& w) { return w.atEnd && w.currentRow == w.lastRow; };
  while (!done(Comparison.WindowOne) || !done(Comparison.WindowTwo)) {
    PageForward(Comparison.WindowOne);
    PageForward(Comparison.WindowTwo);
  }
  const double seconds = SecondsSince(begin);
  std::printf("%.4f rows %lld peak %.2f\n", seconds,
              static_cast<long long>(Comparison.WindowOne.currentRow), PeakMiBOf(getpid()));
  return 0;
}

// Child: "G" to a line of a text file (11,000,000 of the full file, seven eighths of its lines in
// the quick one), from the top.
int GoToChild(const std::string& path, int64_t line, const ScanKnobs& knobs) {
  PrepareHeadless(true, 24);
  OpenWindow(Comparison.WindowOne, path, 1);
  const auto begin = std::chrono::steady_clock::now();
  const bool reached = GoToLine(Comparison.WindowOne, line, knobs);
  const double seconds = SecondsSince(begin);
  std::printf(
      "%.4f line %lld reached %d peak %.2f\n", seconds,
      static_cast<long long>(RowLineOf(Comparison.WindowOne, Comparison.WindowOne.currentRow)),
      reached ? 1 : 0, PeakMiBOf(getpid()));
  return 0;
}

// The best of five runs.
RunResult BestOfFive(const std::vector<std::string>& argv) {
  return BestOf(5, argv);
}

// ---------------------------------------------------------------------------------------------
// The report.

struct Line {
  std::string what;
  RunResult ours, cmp;
  double goal;  // ratio goal, 0 for none
  // The goal holds for the command's own time ("ours"): the child first moves the windows to
  // where the command starts, which is not part of it.
  bool ownTime = false;
};

// "ours" is the search's own time in the child; "ours+proc" the child's whole run (start-up,
// opening both files, the search, exit), which is what cmp's figure is.
bool Report(const std::vector<Line>& lines) {
  bool met = true;
  std::printf("\n%-42s %8s %10s %8s %7s %9s %9s %8s  %s\n", "", "ours s", "ours+proc", "peer s",
              "ratio", "ratio+p", "ours MiB", "peer MiB", "goal");
  for (const Line& l : lines) {
    const double ours = std::atof(l.ours.output.c_str());
    const double ratio = ours / l.cmp.seconds;
    const double ratioProcess = l.ours.seconds / l.cmp.seconds;
    bool ok = l.ours.peakMiB <= PeakMiBGoal && l.ours.status == 0;
    std::string goal = "peak <= 8 MiB";
    if (l.goal > 0) {
      ok = ok && (l.ownTime ? ratio : ratioProcess) <= l.goal;
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", l.goal);
      goal = (l.ownTime ? "ratio <= " : "ratio+p <= ") + std::string(text) + ", " + goal;
    }
    met = met && ok;
    std::printf("%-42s %8.3f %10.3f %8.3f %7.2f %9.2f %9.1f %8.1f  %s %s\n", l.what.c_str(), ours,
                l.ours.seconds, l.cmp.seconds, ratio, ratioProcess, l.ours.peakMiB, l.cmp.peakMiB,
                ok ? "met:" : "MISSED:", goal.c_str());
  }
  std::printf("(peer: cmp on the same pair, unless the line names another)\n\n");
  for (const Line& l : lines)
    std::printf("  %s: %s", l.what.c_str(),
                l.ours.output.empty() ? "(no output)\n" : l.ours.output.c_str());
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "--child") == 0) {
    // The view: "text", "hex" or "hex80", with "-ignore" for IgnoreChars on and the default
    // ignore set (tab, line feed, carriage return, blank: blank lines are skipped in the text
    // view).
    const bool ascii = std::strncmp(argv[3], "text", 4) == 0;
    const int hexWidth = std::strncmp(argv[3], "hex80", 5) == 0 ? 80 : 24;
    Modes.IgnoreChars = std::strstr(argv[3], "-ignore") != nullptr;
    // "-pattern": the time stamps left out of compared rows.
    if (std::strstr(argv[3], "-pattern") != nullptr) Modes.IgnorePatterns = {TimePattern};
    // MP_BENCH_WORKERS sets the scan's worker threads (to compare with fewer, or a cold cache).
    ScanKnobs knobs;
    if (const char* workers = std::getenv("MP_BENCH_WORKERS")) knobs.workers = std::atoi(workers);
    if (std::strcmp(argv[2], "search") == 0)
      return SearchChild(ascii, hexWidth, argv[4], argv[5], knobs);
    if (std::strcmp(argv[2], "previous") == 0)
      return PreviousChild(ascii, hexWidth, argv[4], argv[5], knobs);
    if (std::strcmp(argv[2], "count") == 0)
      return CountChild(ascii, hexWidth, argv[4], argv[5], knobs);
    if (std::strcmp(argv[2], "find") == 0) return FindChild(ascii, false, argv[4], argv[5], knobs);
    if (std::strcmp(argv[2], "goto") == 0) return GoToChild(argv[4], std::atoll(argv[5]), knobs);
    return PagingChild(ascii, hexWidth, argv[4], argv[5]);
  }
  const BenchOptions options = ParseBenchOptions(argc, argv);
  const bool quick = options.quick;
  const std::string& dir = options.dir;
  mkdir(dir.c_str(), 0755);
  const BenchPairs pairs = MakeBenchPairs(dir + "/", quick);
  const std::string &bin1 = pairs.bin1, &bin2 = pairs.bin2, &txt1 = pairs.txt1, &txt2 = pairs.txt2;
  std::printf(
      "hex pair: 2 x %lld bytes, differing at byte %lld; text pair: 2 x %lld bytes, %lld lines, "
      "identical\n",
      static_cast<long long>(pairs.hexBytes), static_cast<long long>(pairs.differingAt),
      static_cast<long long>(SizeOf(txt1)), static_cast<long long>(pairs.textLines));

  const std::string selfPath = SelfPath();
  if (selfPath.empty()) return 1;
  std::vector<Line> lines;
  lines.push_back({"hex search, one difference near the end",
                   BestOfFive({selfPath, "--child", "search", "hex", bin1, bin2}),
                   BestOfFive({"cmp", bin1, bin2}), HexRatioGoal});
  lines.push_back({"hex search, 80-byte rows",
                   BestOfFive({selfPath, "--child", "search", "hex80", bin1, bin2}), lines[0].cmp,
                   HexRatioGoal});
  lines.push_back({"text search, identical files",
                   BestOfFive({selfPath, "--child", "search", "text", txt1, txt2}),
                   BestOfFive({"cmp", txt1, txt2}), TextRatioGoal});
  lines.push_back({"text search on the binary pair",
                   BestOfFive({selfPath, "--child", "search", "text", bin1, bin2}), lines[0].cmp,
                   TextRatioGoal});
  lines.push_back({"hex search, ignoring blanks",
                   BestOfFive({selfPath, "--child", "search", "hex-ignore", bin1, bin2}),
                   lines[0].cmp, 0});
  lines.push_back({"text search, ignoring blanks, blank lines",
                   BestOfFive({selfPath, "--child", "search", "text-ignore", txt1, txt2}),
                   lines[2].cmp, 0});
  lines.push_back({"hex paging to the end (PgDn)",
                   RunChild({selfPath, "--child", "page", "hex", bin1, bin2}),
                   BestOfFive({"cmp", bin1, bin2}), 0});
  lines.push_back({"text paging to the end (PgDn)",
                   RunChild({selfPath, "--child", "page", "text", txt1, txt2}),
                   BestOfFive({"cmp", txt1, txt2}), 0});
  // The count reads both files to their end, cmp -s to the first difference (1000 bytes before
  // the end of the binary pair; the text pair is identical).
  lines.push_back({"count of the differences, hex (peer: cmp -s)",
                   BestOfFive({selfPath, "--child", "count", "hex", bin1, bin2}),
                   BestOfFive({"cmp", "-s", bin1, bin2}), CountRatioGoal});
  lines.push_back({"count of the differences, text (peer: cmp -s)",
                   BestOfFive({selfPath, "--child", "count", "text", txt1, txt2}),
                   BestOfFive({"cmp", "-s", txt1, txt2}), CountRatioGoal});
  lines.push_back({"count, text, ignoring blanks, blank lines",
                   BestOfFive({selfPath, "--child", "count", "text-ignore", txt1, txt2}),
                   lines.back().cmp, CountRatioGoal});
  lines.push_back({"count, hex, ignoring blanks (peer: cmp -s)",
                   BestOfFive({selfPath, "--child", "count", "hex-ignore", bin1, bin2}),
                   lines[lines.size() - 3].cmp, CountRatioGoal});
  // P from the last bytes of a pair back to its difference at byte 1,000 walks as far as cmp -s
  // walks forward on the pair that differs 1,000 bytes before its end, which is its peer (cmp -s
  // on the P pair itself stops after 1,000 bytes); the text pair is identical both ways.
  const BackPair back = MakeBackPair(dir + "/", quick);
  const RunResult cmpBinary = BestOfFive({"cmp", "-s", bin1, bin2});
  const RunResult cmpText = BestOfFive({"cmp", "-s", txt1, txt2});
  lines.push_back({"P from the end, hex (peer: cmp -s, mirror pair)",
                   BestOfFive({selfPath, "--child", "previous", "hex", back.one, back.two}),
                   cmpBinary, PreviousRatioGoal, true});
  lines.push_back({"P from the end, hex, 80-byte rows",
                   BestOfFive({selfPath, "--child", "previous", "hex80", back.one, back.two}),
                   cmpBinary, PreviousRatioGoal, true});
  lines.push_back({"P from the end, text view, binary pair",
                   BestOfFive({selfPath, "--child", "previous", "text", back.one, back.two}),
                   cmpBinary, PreviousRatioGoal, true});
  lines.push_back({"P from the end, text, identical (peer: cmp -s)",
                   BestOfFive({selfPath, "--child", "previous", "text", txt1, txt2}), cmpText,
                   PreviousRatioGoal, true});
  lines.push_back({"P from the end, hex, ignoring blanks",
                   BestOfFive({selfPath, "--child", "previous", "hex-ignore", back.one, back.two}),
                   cmpBinary, 0, true});
  lines.push_back({"P from the end, text, ignoring blanks, blank lines",
                   BestOfFive({selfPath, "--child", "previous", "text-ignore", txt1, txt2}),
                   cmpText, 0, true});
  // grep in the C locale, as a byte search (its fastest form).
  setenv("LC_ALL", "C", 1);
  lines.push_back({"no-hit search, text view (peer: grep -F)",
                   BestOfFive({selfPath, "--child", "find", "text", txt1, TextPattern}),
                   BestOfFive({"grep", "-F", "-c", TextPattern, txt1}), FindRatioGoal});
  lines.push_back({"no-hit search, hex view (peer: grep -F -a)",
                   BestOfFive({selfPath, "--child", "find", "hex", bin1, BinaryPattern}),
                   BestOfFive({"grep", "-F", "-a", "-c", BinaryPattern, bin1}), FindRatioGoal});
  // "*" with the time stamps left out: over the identical pair, and over logs that differ by
  // the stamp of every line (the pattern applied to each), beside grep -c -E on one file.
  const std::string log1 = dir + "/stamped-1-" + (quick ? "quick" : "full") + ".log";
  const std::string log2 = dir + "/stamped-2-" + (quick ? "quick" : "full") + ".log";
  if (SizeOf(log1) <= 0 || SizeOf(log2) != SizeOf(log1)) {
    std::printf("writing %s and %s\n", log1.c_str(), log2.c_str());
    MakeStampedLogs(log1, log2, pairs.textLines);
  }
  Warm(log1);
  Warm(log2);
  lines.push_back({"* leaving out time stamps, identical (peer: grep -c -E)",
                   BestOfFive({selfPath, "--child", "search", "text-pattern", txt1, txt2}),
                   BestOfFive({"grep", "-c", "-E", TimePattern, txt1}), PatternRatioGoal});
  lines.push_back({"* leaving out time stamps, stamps differ (peer: grep -c -E)",
                   BestOfFive({selfPath, "--child", "search", "text-pattern", log1, log2}),
                   BestOfFive({"grep", "-c", "-E", TimePattern, log1}), PatternRatioGoal});
  const std::string goToLine = std::to_string(quick ? pairs.textLines / 8 * 7 : 11000000);
  lines.push_back({"G to line " + goToLine + ", text (peer: wc -l)",
                   BestOfFive({selfPath, "--child", "goto", "text", txt1, goToLine}),
                   BestOfFive({"wc", "-l", txt1}), GoToRatioGoal});
  const bool met = Report(lines);
  return options.check && !met ? 1 : 0;
}
