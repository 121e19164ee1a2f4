// The report mode of the program (`mirrorpane --report`, `--count`) over large files, beside
// `cmp -s` and `diff` on the same pairs.
//
//   report_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR the pairs of mismatch_bench (random bytes differing in one byte
// near their end, identical text files of short lines) and two copies of its text file 1 with
// lines changed: a few spread over it, and many (every 120th line of the full file, every 160th of
// the quick one); reads each once so that all runs find them in the page cache, then times, best
// of five, the built program on each pair beside cmp -s or, for the many differences, beside
// diff. cmp -s stops at the first difference, so the pair with a few differences, the first a
// tenth into it, is held to cmp -s on the identical pair, which it reads whole. Each run is a
// child process of its own, in DIR, with an environment that names no configuration file, so the
// peak resident memory reported is that run's own. The large reports and diff's output go to
// /dev/null. --quick uses 64 MB files instead of 1 GiB / 480 MB; --check makes the exit status 1
// when a goal is missed.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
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
  std::printf("\n%-54s %8s %8s %7s %9s %9s  %s\n", "", "ours s", "peer s", "ratio", "ours MiB",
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
    std::printf("%-54s %8.3f %8.3f %7.2f %9.1f %9.1f  %s %s\n", l.what.c_str(), l.ourRun.seconds,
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
  for (const std::string& f : {few, many}) Warm(f);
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
  };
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
