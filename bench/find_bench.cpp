// The string search over large files with no hit, beside `LC_ALL=C grep -F -c` on the same files.
//
//   find_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR a text file of 12 million short lines (about 480 MB) and a 1 GiB
// file of random bytes, reads each once so that all runs find them in the page cache, then times
// the search from the top to the end of each file (text view for the text file, hex view for the
// binary one) and grep on the same file and pattern (-a for the binary one), each the median of
// a few runs (Runs): a search that runs slow only now and then (threads that keep waking each
// other, say) shows there, where the best of a few runs would hide it. Each run is a child process
// of its own, so the peak resident memory reported is that run's own. --quick uses 64 MB files;
// --check makes the exit status 1 when a goal is missed. MP_BENCH_WORKERS=n gives the searches n
// workers.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "bench_common.h"

namespace {

// Goals the search is held to: its whole run beside grep's, the text view's and the hex view's.
constexpr double TextRatioGoal = 0.3;
constexpr double HexRatioGoal = 0.15;
constexpr double PeakMiBGoal = 8.0;
constexpr int Runs = 5;

struct Sizes {
  int64_t binaryBytes;
  int64_t textLines;
};
constexpr Sizes FullSizes{int64_t{1} << 30, 12000000};
constexpr Sizes QuickSizes{int64_t{64} << 20, 1600000};

// The strings searched for; neither occurs in the files (the text has no capital letters).
constexpr char TextPattern[] = "Mirrorpane";
constexpr char BinaryPattern[] = "Mirrorpane find!";

// Children run with LC_ALL=C and the PATH alone.
std::vector<std::string> ChildEnvironment() {
  return {"LC_ALL=C", "PATH=" + std::string(std::getenv("PATH") ?: "")};
}

// The run of median time of Runs runs in that environment, with the largest peak memory of them.
RunResult Median(const std::vector<std::string>& argv) {
  const std::vector<std::string> environment = ChildEnvironment();
  std::vector<RunResult> runs;
  double peak = 0;
  for (int i = 0; i < Runs; ++i) {
    runs.push_back(RunChild(argv, &environment));
    peak = std::max(peak, runs.back().peakMiB);
  }
  std::sort(runs.begin(), runs.end(),
            [](const RunResult& a, const RunResult& b) { return a.seconds < b.seconds; });
  RunResult median = runs[runs.size() / 2];
  median.peakMiB = peak;
  return median;
}

// Child: one search from the top of the file to its end; prints its time and where it stopped.
int SearchChild(bool ascii, bool ignoreCase, const std::string& path, const std::string& pattern) {
  // "ignore" runs with IgnoreChars on and the default set (tab, line feed, carriage return, blank).
  if (Modes.IgnoreChars) {
    for (uint8_t c : {uint8_t{9}, uint8_t{10}, uint8_t{13}, uint8_t{32}}) SetIgnoreMember(c, true);
  }
  ScanKnobs knobs;
  if (const char* workers = std::getenv("MP_BENCH_WORKERS")) knobs.workers = std::atoi(workers);
  return FindChild(ascii, ignoreCase, path, pattern, knobs);
}

struct Line {
  std::string what;
  double goal;  // the most ratio+p allowed
  RunResult ours, grep;
};

// "ours" is the search's own time in the child; "ours+proc" the child's whole run (start-up,
// opening the file, the search, exit), which is what grep's figure is.
bool Report(const std::vector<Line>& lines) {
  bool met = true;
  std::printf("\n%-40s %8s %10s %8s %7s %9s %9s %9s  %s\n", "", "ours s", "ours+proc", "grep s",
              "ratio", "ratio+p", "ours MiB", "grep MiB", "goal");
  for (const Line& l : lines) {
    const double ours = std::atof(l.ours.output.c_str());
    const double ratio = ours / l.grep.seconds;
    const double ratioProcess = l.ours.seconds / l.grep.seconds;
    const bool ok = l.ours.peakMiB <= PeakMiBGoal && l.ours.status == 0 && ratioProcess <= l.goal;
    met = met && ok;
    std::printf(
        "%-40s %8.3f %10.3f %8.3f %7.2f %9.2f %9.1f %9.1f  %s ratio+p <= %.2f, peak <= %.0f MiB\n",
        l.what.c_str(), ours, l.ours.seconds, l.grep.seconds, ratio, ratioProcess, l.ours.peakMiB,
        l.grep.peakMiB, ok ? "met:" : "MISSED:", l.goal, PeakMiBGoal);
  }
  std::printf("\n");
  for (const Line& l : lines)
    std::printf("  %s: %s", l.what.c_str(),
                l.ours.output.empty() ? "(no output)\n" : l.ours.output.c_str());
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "--child") == 0) {
    Modes.IgnoreChars = std::strcmp(argv[3], "ignore") == 0;
    return SearchChild(std::strcmp(argv[2], "text") == 0, std::strcmp(argv[3], "fold") == 0,
                       argv[4], argv[5]);
  }
  const BenchOptions options = ParseBenchOptions(argc, argv);
  const bool quick = options.quick;
  const std::string& dir = options.dir;
  const Sizes sizes = quick ? QuickSizes : FullSizes;
  mkdir(dir.c_str(), 0755);
  const std::string tag = quick ? "quick" : "full";
  const std::string binary = dir + "/find-" + tag + ".bin";
  const std::string text = dir + "/find-" + tag + ".txt";
  if (SizeOf(binary) != sizes.binaryBytes) {
    std::printf("writing %s\n", binary.c_str());
    MakeRandomFiles({binary}, sizes.binaryBytes, -1);
  }
  if (SizeOf(text) <= 0) {
    std::printf("writing %s\n", text.c_str());
    MakeTextFiles({text}, sizes.textLines);
  }
  Warm(binary);
  Warm(text);
  std::printf("text: %lld bytes, %lld lines; binary: %lld bytes; no hit in either\n",
              static_cast<long long>(SizeOf(text)), static_cast<long long>(sizes.textLines),
              static_cast<long long>(sizes.binaryBytes));

  const std::string self = SelfPath();
  if (self.empty()) return 1;
  std::vector<Line> lines;
  lines.push_back({"text view, case as typed", TextRatioGoal,
                   Median({self, "--child", "text", "exact", text, TextPattern}),
                   Median({"grep", "-F", "-c", TextPattern, text})});
  lines.push_back({"text view, ignoring case", TextRatioGoal,
                   Median({self, "--child", "text", "fold", text, TextPattern}),
                   Median({"grep", "-F", "-i", "-c", TextPattern, text})});
  lines.push_back({"text view, ignoring blanks ([B] on)", TextRatioGoal,
                   Median({self, "--child", "text", "ignore", text, TextPattern}), lines[0].grep});
  lines.push_back({"hex view, case as typed", HexRatioGoal,
                   Median({self, "--child", "hex", "exact", binary, BinaryPattern}),
                   Median({"grep", "-F", "-a", "-c", BinaryPattern, binary})});
  lines.push_back({"hex view, ignoring case", HexRatioGoal,
                   Median({self, "--child", "hex", "fold", binary, BinaryPattern}),
                   Median({"grep", "-F", "-a", "-i", "-c", BinaryPattern, binary})});
  const bool met = Report(lines);
  return options.check && !met ? 1 : 0;
}
