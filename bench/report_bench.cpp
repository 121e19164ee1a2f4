// The report mode of the program (`mirrorpane --report`, `--count`) over large files, beside
// `cmp -s` and `diff` on the same pairs.
//
//   report_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR the pairs of mismatch_bench (random bytes differing in one byte
// near their end, identical text files of short lines) and two copies of its text file 1 with
// lines changed: a few spread over it, and many (every 120th line of the full file, every 160th of
// the quick one). Then the pairs no report may be slow on: logs in which every other line differs
// (each line carries its own time stamp, so that no three lines agree anywhere) of 1 MB and of
// 100 MB (10 MB quick), realigned; and the first 256 MB of the text file (all 64 MB quick) beside
// copies with a byte changed every 6 KB, 70 KB and 1 MB. Each file is read once so that all runs
// find them in the page cache, then the bench times, best of five, the built program on each pair
// beside cmp -s or, for the many differences, beside diff. cmp -s stops at the first difference,
// so the pair with a few differences, the first a tenth into it, is held to cmp -s on the
// identical pair, which it reads whole. Each run is a child process of its own, in DIR, with an
// environment that names no configuration file, so the peak resident memory reported is that
// run's own. The large reports and diff's output go to /dev/null. --quick uses 64 MB files
// instead of 1 GiB / 480 MB; --check makes the exit status 1 when a goal is missed.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench_common.h"

#ifndef MP_PROGRAM
#error "MP_PROGRAM must name the built program"
#endif

namespace {

constexpr double CmpRatioGoal = 0.3;
constexpr double DiffRatioGoal = 1.0;
constexpr double PeakMiBGoal = 8.0;
constexpr int64_t FewChanges = 5;

// Lines changed in the copy of the text file with many differences.
constexpr int64_t FullManyChanges = 100000;
constexpr int64_t QuickManyChanges = 10000;

// Seconds since the epoch at which a file was last written, 0 when it is not there.
int64_t WrittenAt(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_mtime) : 0;
}

// Writes to `to` the text file `from` with `changes` of its `lines` lines, spread evenly,
// replaced by other lines of the same kind (lower-case words, 10 to 68 characters). The file
// appears under its name only once it is whole.
bool MakeChangedCopy(const std::string& from, const std::string& to, int64_t lines,
                     int64_t changes) {
  static const char* const words[] = {"theta", "kappa", "omega", "sigma", "lambda", "zeta"};
  FILE* in = std::fopen(from.c_str(), "rb");
  const std::string part = to + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  if (in == nullptr || out == nullptr) {
    if (in != nullptr) std::fclose(in);
    if (out != nullptr) std::fclose(out);
    return false;
  }
  const int64_t step = lines / changes;
  uint64_t state = 0x853C49E6748FEA9Bull;
  std::vector<char> line(1 << 16);
  int64_t number = 0;
  while (std::fgets(line.data(), static_cast<int>(line.size()), in) != nullptr) {
    if (number % step == step / 2 && number / step < changes) {
      std::string text;
      const size_t target = 10 + NextRandom(state) % 59;
      while (text.size() < target) {
        text += words[NextRandom(state) % std::size(words)];
        text += ' ';
      }
      text.resize(target);
      text += '\n';
      std::fputs(text.c_str(), out);
    } else {
      std::fputs(line.data(), out);
    }
    ++number;
  }
  std::fclose(in);
  const bool written = std::fclose(out) == 0;
  return written && std::rename(part.c_str(), to.c_str()) == 0;
}

// Writes two logs of about `bytes` bytes each: every line a time stamp to the microsecond and an
// event, file 2's stamp other than file 1's on every other line, so that no three lines in a row
// agree anywhere. The files appear under their names only once they are whole.
bool MakeStampedPair(const std::string& one, const std::string& two, int64_t bytes) {
  static const char* const events[] = {"started", "stopped", "queued work item", "retry"};
  const std::string part1 = one + ".part";
  const std::string part2 = two + ".part";
  FILE* out1 = std::fopen(part1.c_str(), "wb");
  FILE* out2 = std::fopen(part2.c_str(), "wb");
  bool written = out1 != nullptr && out2 != nullptr;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  char line[96];
  for (int64_t n = 0, total = 0; written && total < bytes; ++n) {
    const char* event = events[NextRandom(state) % std::size(events)];
    const auto stamped = [&](int64_t micro) {
      return std::snprintf(
          line, sizeof line, "12:%02lld:%02lld.%06lld event %lld %s\n",
          static_cast<long long>(n / 3600 % 60), static_cast<long long>(n / 60 % 60),
          static_cast<long long>(micro % 1000000), static_cast<long long>(n), event);
    };
    const int length = stamped(n * 7919 + 1);
    written =
        std::fwrite(line, 1, static_cast<size_t>(length), out1) == static_cast<size_t>(length);
    if (n % 2 == 0) stamped(n * 104729 + 2);
    written = written && std::fwrite(line, 1, static_cast<size_t>(length), out2) ==
                             static_cast<size_t>(length);
    total += length;
  }
  for (FILE* out : {out1, out2})
    if (out != nullptr && std::fclose(out) != 0) written = false;
  return written && std::rename(part1.c_str(), one.c_str()) == 0 &&
         std::rename(part2.c_str(), two.c_str()) == 0;
}

// Writes to `to` the first `bytes` bytes of `from` (all of it when it is shorter), with the byte
// at every `spacing`-th offset from spacing / 2 on changed, unless it ends a line (spacing 0:
// none changed). The file appears under its name only once it is whole.
bool MakeSpacedCopy(const std::string& from, const std::string& to, int64_t bytes,
                    int64_t spacing) {
  FILE* in = std::fopen(from.c_str(), "rb");
  const std::string part = to + ".part";
  FILE* out = std::fopen(part.c_str(), "wb");
  bool written = in != nullptr && out != nullptr;
  std::vector<char> block(1 << 20);
  for (int64_t at = 0; written && at < bytes;) {
    const size_t want =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), bytes - at));
    const size_t n = std::fread(block.data(), 1, want, in);
    if (n == 0) break;
    if (spacing > 0) {
      int64_t k = spacing / 2;  // the first changed offset in this block
      if (k < at) k += (at - k + spacing - 1) / spacing * spacing;
      for (; k < at + static_cast<int64_t>(n); k += spacing) {
        char& c = block[static_cast<size_t>(k - at)];
        if (c != '\n' && c != '\r') c = c == 'X' ? 'Y' : 'X';
      }
    }
    written = std::fwrite(block.data(), 1, n, out) == n;
    at += static_cast<int64_t>(n);
  }
  if (in != nullptr) std::fclose(in);
  if (out != nullptr && std::fclose(out) != 0) written = false;
  return written && std::rename(part.c_str(), to.c_str()) == 0;
}

// A file's size for the lines of the report: "N MiB" when it is a whole number of them, else
// "N MB" (10^6 bytes).
std::string MegabytesOf(const std::string& path) {
  const int64_t size = SizeOf(path);
  if (size > 0 && size % (int64_t{1} << 20) == 0) return std::to_string(size >> 20) + " MiB";
  return std::to_string((size + 500000) / 1000000) + " MB";
}

// The children's whole environment: no configuration file of the user's is found, nothing is
// looked up in a locale.
std::vector<std::string> ChildEnvironment(const std::string& dir) {
  return {"HOME=" + dir, "XDG_CONFIG_HOME=" + dir + "/no-config", "MP=/nonexistent", "LC_ALL=C",
          "PATH=" + std::string(std::getenv("PATH") ?: "/usr/bin:/bin")};
}

// How a run is started: its arguments, and whether its standard output is thrown away.
struct Command {
  std::vector<std::string> argv;
  ChildOutput output = ChildOutput::Kept;
  int status = 0;  // the exit status it must end with
};

struct Line {
  std::string what;
  Command ours, peer;
  double goal = 0;  // ratio goal, 0 for none
  RunResult ourRun = {}, peerRun = {};
};

// The command as a shell line a reader can run again in DIR.
std::string ShellLine(const Command& c) {
  std::string text;
  for (const std::string& a : c.argv) text += (text.empty() ? "" : " ") + a;
  if (c.output == ChildOutput::Discarded) text += " >/dev/null";
  return text;
}

bool Report(const std::vector<Line>& lines, const std::string& dir,
            const std::vector<std::string>& environment) {
  bool met = true;
  std::printf("\n%-70s %8s %8s %7s %9s %9s  %s\n", "", "ours s", "peer s", "ratio", "ours MiB",
              "peer MiB", "goal");
  for (const Line& l : lines) {
    const double ratio = l.ourRun.seconds / l.peerRun.seconds;
    const bool statusRight = l.ourRun.status == l.ours.status && l.peerRun.status == l.peer.status;
    bool ok = statusRight && l.ourRun.peakMiB <= PeakMiBGoal;
    std::string goal = "peak <= 8 MiB";
    if (l.goal > 0) {
      ok = ok && ratio <= l.goal;
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", l.goal);
      goal = "ratio <= " + std::string(text) + ", " + goal;
    }
    if (!statusRight) {
      char text[96];
      std::snprintf(text, sizeof text, ", exit status %d (peer %d), not %d (peer %d)",
                    l.ourRun.status, l.peerRun.status, l.ours.status, l.peer.status);
      goal += text;
    }
    met = met && ok;
    std::printf("%-70s %8.3f %8.3f %7.2f %9.1f %9.1f  %s %s\n", l.what.c_str(), l.ourRun.seconds,
                l.peerRun.seconds, ratio, l.ourRun.peakMiB, l.peerRun.peakMiB,
                ok ? "met:" : "MISSED:", goal.c_str());
  }
  std::printf("(times: the whole run of each process, best of five)\n\nThe runs, in %s with:\n ",
              dir.c_str());
  for (const std::string& e : environment) std::printf(" %s", e.c_str());
  std::printf("\n");
  for (const Line& l : lines) {
    std::printf("  %s:\n    %s\n    %s\n", l.what.c_str(), ShellLine(l.ours).c_str(),
                ShellLine(l.peer).c_str());
    if (l.ours.output == ChildOutput::Kept) {
      const std::string& out = l.ourRun.output;
      const size_t end = out.find('\n');
      std::printf("    ours said: %s%s\n", out.substr(0, end).c_str(),
                  end != std::string::npos && end + 1 < out.size() ? " ..." : "");
    }
  }
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const BenchOptions options = ParseBenchOptions(argc, argv);
  const int64_t manyChanges = options.quick ? QuickManyChanges : FullManyChanges;
  mkdir(options.dir.c_str(), 0755);
  char resolved[PATH_MAX];
  if (realpath(options.dir.c_str(), resolved) == nullptr || chdir(resolved) != 0) {
    std::fprintf(stderr, "report_bench: cannot work in %s\n", options.dir.c_str());
    return 1;
  }
  const std::string dir = resolved;
  // mismatch_bench's files, and two copies of the text file with lines changed.
  const BenchPairs pairs = MakeBenchPairs("", options.quick);
  const std::string &bin1 = pairs.bin1, &bin2 = pairs.bin2, &txt1 = pairs.txt1, &txt2 = pairs.txt2;
  const std::string tag = options.quick ? "quick" : "full";
  const std::string few = tag + "-few.txt", many = tag + "-many.txt";
  for (const auto& [copy, changes] : {std::pair{few, FewChanges}, {many, manyChanges}}) {
    if (SizeOf(copy) <= 0 || WrittenAt(copy) < WrittenAt(txt1)) {
      std::printf("writing %s\n", copy.c_str());
      if (!MakeChangedCopy(txt1, copy, pairs.textLines, changes)) {
        std::fprintf(stderr, "report_bench: cannot write %s/%s\n", dir.c_str(), copy.c_str());
        return 1;
      }
    }
  }
  // The pairs no report may be slow on.
  const std::string stamped1 = "stamped-1m-1.log", stamped2 = "stamped-1m-2.log";
  const int64_t stampedBytes = options.quick ? 10000000 : 100000000;
  const std::string bigStamped1 = tag + "-stamped-1.log", bigStamped2 = tag + "-stamped-2.log";
  for (const auto& [one, two, bytes] : {std::tuple{stamped1, stamped2, int64_t{1000000}},
                                        {bigStamped1, bigStamped2, stampedBytes}}) {
    if (SizeOf(one) <= 0 || SizeOf(two) != SizeOf(one)) {
      std::printf("writing %s and %s\n", one.c_str(), two.c_str());
      if (!MakeStampedPair(one, two, bytes)) {
        std::fprintf(stderr, "report_bench: cannot write %s/%s\n", dir.c_str(), one.c_str());
        return 1;
      }
    }
  }
  const int64_t spacedBytes = options.quick ? SizeOf(txt1) : int64_t{256} << 20;
  const std::string spaced1 = options.quick ? txt1 : tag + "-256m.txt";
  struct Spaced {
    const char* what;
    int64_t spacing;
    std::string file;
  };
  std::vector<Spaced> spacings = {{"6 KB", 6000, ""}, {"70 KB", 70000, ""}, {"1 MB", 1000000, ""}};
  if (!options.quick && SizeOf(spaced1) != spacedBytes) {
    std::printf("writing %s\n", spaced1.c_str());
    if (!MakeSpacedCopy(txt1, spaced1, spacedBytes, 0)) {
      std::fprintf(stderr, "report_bench: cannot write %s/%s\n", dir.c_str(), spaced1.c_str());
      return 1;
    }
  }
  for (Spaced& s : spacings) {
    s.file = tag + "-every-" + std::to_string(s.spacing) + ".txt";
    if (SizeOf(s.file) != SizeOf(spaced1) || WrittenAt(s.file) < WrittenAt(spaced1)) {
      std::printf("writing %s\n", s.file.c_str());
      if (!MakeSpacedCopy(spaced1, s.file, spacedBytes, s.spacing)) {
        std::fprintf(stderr, "report_bench: cannot write %s/%s\n", dir.c_str(), s.file.c_str());
        return 1;
      }
    }
  }
  for (const std::string& f : {few, many, stamped1, stamped2, bigStamped1, bigStamped2, spaced1})
    Warm(f);
  for (const Spaced& s : spacings) Warm(s.file);
  std::printf(
      "hex pair: 2 x %lld bytes, differing at byte %lld; text pair: %lld lines (%lld bytes), "
      "identical, and with %lld or %lld of its lines changed\n",
      static_cast<long long>(pairs.hexBytes), static_cast<long long>(pairs.differingAt),
      static_cast<long long>(pairs.textLines), static_cast<long long>(SizeOf(txt1)),
      static_cast<long long>(FewChanges), static_cast<long long>(manyChanges));

  const std::string program = MP_PROGRAM;
  const std::string manyText = std::to_string(manyChanges);
  const auto kept = ChildOutput::Kept;
  const auto discarded = ChildOutput::Discarded;
  std::vector<Line> lines = {
      {"hex report, one difference (peer: cmp -s)",
       {{program, "--report", bin1, bin2}, kept, 1},
       {{"cmp", "-s", bin1, bin2}, kept, 1},
       CmpRatioGoal},
      {"hex count, one difference (peer: cmp -s)",
       {{program, "--count", bin1, bin2}, kept, 1},
       {{"cmp", "-s", bin1, bin2}, kept, 1},
       CmpRatioGoal},
      {"text report, identical (peer: cmp -s)",
       {{program, "--report", "-x", txt1, txt2}, kept, 0},
       {{"cmp", "-s", txt1, txt2}, kept, 0},
       CmpRatioGoal},
      // cmp -s stops at the first of the 5 differences, a tenth into the files, while the
      // report reads both to their end: its peer is cmp -s reading the identical pair whole.
      {"text report, 5 lines differ (peer: cmp -s, identical)",
       {{program, "--report", "-x", txt1, few}, kept, 1},
       {{"cmp", "-s", txt1, txt2}, kept, 0},
       CmpRatioGoal},
      {"text report, " + manyText + " lines differ (peer: diff)",
       {{program, "--report", "-x", txt1, many}, discarded, 1},
       {{"diff", txt1, many}, discarded, 1},
       DiffRatioGoal},
      {"text report --realign, " + manyText + " differ (peer: diff)",
       {{program, "--report", "-x", "--realign", txt1, many}, discarded, 1},
       {{"diff", txt1, many}, discarded, 1},
       DiffRatioGoal},
      {"text count, " + manyText + " lines differ (peer: diff)",
       {{program, "--count", "-x", txt1, many}, kept, 1},
       {{"diff", txt1, many}, discarded, 1},
       0},
      // Every other line differs, and no three agree: each difference is searched past.
      {"text report --realign, every other line of 1 MB differs (peer: diff)",
       {{program, "--report", "-x", "--realign", stamped1, stamped2}, discarded, 1},
       {{"diff", stamped1, stamped2}, discarded, 1},
       DiffRatioGoal},
      {"text report --realign, every other line of " + MegabytesOf(bigStamped1) +
           " differs (peer: diff)",
       {{program, "--report", "-x", "--realign", bigStamped1, bigStamped2}, discarded, 1},
       {{"diff", bigStamped1, bigStamped2}, discarded, 1},
       DiffRatioGoal},
  };
  // A byte changed every so often: the stretches between are just longer than a hand-off to the
  // worker pool waits for, or far longer.
  for (const Spaced& s : spacings) {
    const std::string size = MegabytesOf(spaced1);
    lines.push_back({"text report, " + size + ", a byte changed every " + s.what + " (peer: diff)",
                     {{program, "--report", "-x", spaced1, s.file}, discarded, 1},
                     {{"diff", spaced1, s.file}, discarded, 1},
                     DiffRatioGoal});
    lines.push_back({"text count, " + size + ", a byte changed every " + s.what + " (peer: diff)",
                     {{program, "--count", "-x", spaced1, s.file}, kept, 1},
                     {{"diff", spaced1, s.file}, discarded, 1},
                     DiffRatioGoal});
  }
  const std::vector<std::string> environment = ChildEnvironment(dir);
  // A peer's command that comes again is timed once.
  std::map<std::string, RunResult> peerRuns;
  for (Line& l : lines) {
    l.ourRun = BestOf(5, l.ours.argv, &environment, l.ours.output);
    const std::string peer = ShellLine(l.peer);
    if (peerRuns.count(peer) == 0)
      peerRuns[peer] = BestOf(5, l.peer.argv, &environment, l.peer.output);
    l.peerRun = peerRuns[peer];
  }
  const bool met = Report(lines, dir, environment);
  return options.check && !met ? 1 : 0;
}
