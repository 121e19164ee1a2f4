// The next-mismatch search over large files, beside `cmp` on the same pairs.
//
//   mismatch_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR a pair of files that differ in one byte near their end and a pair
// of identical text files of short lines, reads each once so that all runs find them in the page
// cache, then times, best of five, the hex search (24- and 80-byte rows) and the text search
// from the top to their stop, the text search over the binary pair, and `cmp` on the same pairs;
// then the string search for a string neither file 1 holds, in the text view over the text file
// and in the hex view over the binary one, beside `LC_ALL=C grep -F -c` on the same files.
// Each run is a child process of its own, so the peak resident memory reported is that run's own.
// It also reports the peak memory after paging both windows to the end of the files. --quick uses
// 64 MB files instead of 1 GiB / 480 MB; --check makes the exit status 1 when a goal is missed.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/search_file.h"
#include "config/settings.h"
#include "display/mismatch_search.h"
#include "display/screen_layout.h"
#include "display/scrolling.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/block_scan.h"
#include "windows/file_window.h"

namespace {

// Goals the search is held to.
constexpr double HexRatioGoal = 0.15;
constexpr double TextRatioGoal = 0.3;
constexpr double FindRatioGoal = 0.3;

// The strings the no-hit searches look for: the text has no capital letters, and 16 given bytes
// are as good as absent from random ones.
constexpr char TextPattern[] = "Mirrorpane";
constexpr char BinaryPattern[] = "Mirrorpane find!";
constexpr double PeakMiBGoal = 8.0;

struct Sizes {
  int64_t hexBytes;
  int64_t textLines;
};
constexpr Sizes FullSizes{int64_t{1} << 30, 12000000};
constexpr Sizes QuickSizes{int64_t{64} << 20, 1600000};

// ---------------------------------------------------------------------------------------------
// The files.

uint64_t NextRandom(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

int64_t SizeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t w = write(fd, data, n);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Random bytes; the second file is the first with one byte changed `fromEnd` bytes before its end.
void MakeBinaryPair(const std::string& one, const std::string& two, int64_t size, int64_t fromEnd) {
  std::vector<char> block(4 << 20);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const int fd1 = open(one.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fd2 = open(two.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t r = NextRandom(state);
      std::memcpy(block.data() + i, &r, std::min<size_t>(8, n - i));
    }
    WriteAll(fd1, block.data(), n);
    const int64_t changed = size - fromEnd;
    if (changed >= at && changed < at + static_cast<int64_t>(n)) block[changed - at] ^= 0x5A;
    WriteAll(fd2, block.data(), n);
  }
  close(fd1);
  close(fd2);
}

// Identical text files of `lines` lines of words, 40 bytes a line on average.
void MakeTextPair(const std::string& one, const std::string& two, int64_t lines) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "file",   "window",
                                      "row",   "line", "pane",  "byte",  "search", "mirror"};
  std::string text;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  const int fd1 = open(one.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int fd2 = open(two.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t i = 0; i < lines; ++i) {
    const size_t target = 10 + NextRandom(state) % 59;  // 10..68 characters, 39 on average
    const size_t start = text.size();
    while (text.size() - start < target) {
      text += words[NextRandom(state) % std::size(words)];
      text += ' ';
    }
    text.resize(start + target);
    text += '\n';
    if (text.size() >= (4u << 20) || i + 1 == lines) {
      WriteAll(fd1, text.data(), text.size());
      WriteAll(fd2, text.data(), text.size());
      text.clear();
    }
  }
  close(fd1);
  close(fd2);
}

// Reads a file through once so that it is in the page cache.
void Warm(const std::string& path) {
  std::vector<char> block(1 << 20);
  const int fd = open(path.c_str(), O_RDONLY);
  while (read(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

// ---------------------------------------------------------------------------------------------
// Child processes.

struct RunResult {
  double seconds = 0;
  double peakMiB = 0;
  std::string output;
  int status = -1;
};

// The high-water mark of a process's resident memory in MiB (VmHWM), 0 when it cannot be read.
// Unlike ru_maxrss it belongs to the program the process runs now, not to the copy of this
// process it started as before its exec.
double PeakMiBOf(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return 0;
  char line[256];
  double kib = 0;
  while (std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
  std::fclose(f);
  return kib / 1024.0;
}

// Runs argv as a child and returns its wall time, peak resident memory and standard output.
// The peak is read from the running child every millisecond; it only grows, so the last value
// read is the peak but for growth in the child's final millisecond.
RunResult RunChild(const std::vector<std::string>& argv) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  RunResult result;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    return result;
  }
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    result.peakMiB = std::max(result.peakMiB, PeakMiBOf(pid));
    usleep(1000);
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(out[0]);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Our own children report their exact peak as the last number of their output line.
  const size_t mark = result.output.rfind("peak ");
  if (mark != std::string::npos) result.peakMiB = std::atof(result.output.c_str() + mark + 5);
  return result;
}

// The best of five runs (time), with the largest peak memory of them: the machine may be busy
// with other work, and the best run is the one least disturbed by it.
RunResult BestOfFive(const std::vector<std::string>& argv) {
  RunResult best;
  double peak = 0;
  for (int i = 0; i < 5; ++i) {
    RunResult r = RunChild(argv);
    peak = std::max(peak, r.peakMiB);
    if (i == 0 || r.seconds < best.seconds) best = r;
  }
  best.peakMiB = peak;
  return best;
}

std::string LastMessage;
void KeepMessage(const std::string& text) {
  LastMessage = text;
}

// The program's state for a headless search in this process.
void PrepareHeadless(bool ascii, int hexWidth) {
  Headless = true;
  ScreenRows = 25;
  SetTextMode(25);
  SetGeometry(80, 25);
  AsciiMode = ascii;
  HexWidth = hexWidth;
  ShiftRows = ShiftRowsForMode();
  SearchMessageHook = KeepMessage;
}

// Child: one search from the top of both files; prints its own time and where it stopped.
int SearchChild(bool ascii, int hexWidth, const std::string& one, const std::string& two) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(WindowOne, one, 1);
  OpenWindow(WindowTwo, two, 2);
  const auto begin = std::chrono::steady_clock::now();
  NextMismatch(one, two);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.4f row %lld column %d \"%s\" peak %.2f\n", seconds,
              static_cast<long long>(WindowOne.currentRow), WindowOne.cursorColumn,
              LastMessage.c_str(), PeakMiBOf(getpid()));
  return 0;
}

// Child: the string search of file 1 from its top to its end.
int FindChild(bool ascii, const std::string& path, const std::string& pattern) {
  PrepareHeadless(ascii, 24);
  OpenWindow(WindowOne, path, 1);
  bool found = false;
  const auto begin = std::chrono::steady_clock::now();
  SearchFile(pattern, false, WindowOne, 1, found);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.4f row %lld found %d peak %.2f\n", seconds,
              static_cast<long long>(WindowOne.currentRow), found ? 1 : 0, PeakMiBOf(getpid()));
  return 0;
}

// Child: pages both windows to their ends as PgDn does.
int PagingChild(bool ascii, int hexWidth, const std::string& one, const std::string& two) {
  PrepareHeadless(ascii, hexWidth);
  OpenWindow(WindowOne, one, 1);
  OpenWindow(WindowTwo, two, 2);
  const auto begin = std::chrono::steady_clock::now();
  const auto done = [](const FileWindow& w) { return w.atEnd && w.currentRow == w.lastRow; };
  while (!done(WindowOne) || !done(WindowTwo)) {
    PageForward(WindowOne);
    PageForward(WindowTwo);
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.4f rows %lld peak %.2f\n", seconds, static_cast<long long>(WindowOne.currentRow),
              PeakMiBOf(getpid()));
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The report.

struct Line {
  std::string what;
  RunResult ours, cmp;
  double goal;  // ratio goal, 0 for none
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
      ok = ok && ratioProcess <= l.goal;
      char text[32];
      std::snprintf(text, sizeof text, "%.2f", l.goal);
      goal = "ratio+p <= " + std::string(text) + ", " + goal;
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
    IgnoreChars = std::strstr(argv[3], "-ignore") != nullptr;
    // MP_BENCH_WORKERS sets the scan's worker threads (to compare with fewer, or a cold cache).
    if (const char* workers = std::getenv("MP_BENCH_WORKERS")) ScanWorkers = std::atoi(workers);
    if (std::strcmp(argv[2], "search") == 0) return SearchChild(ascii, hexWidth, argv[4], argv[5]);
    if (std::strcmp(argv[2], "find") == 0) return FindChild(ascii, argv[4], argv[5]);
    return PagingChild(ascii, hexWidth, argv[4], argv[5]);
  }
  bool quick = false;
  bool check = false;
  std::string dir = "/tmp/mirrorpane-bench";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      quick = true;
    else if (std::strcmp(argv[i], "--check") == 0)
      check = true;
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
      dir = argv[++i];
  }
  const Sizes sizes = quick ? QuickSizes : FullSizes;
  mkdir(dir.c_str(), 0755);
  const std::string tag = quick ? "quick" : "full";
  const std::string bin1 = dir + "/" + tag + "-1.bin", bin2 = dir + "/" + tag + "-2.bin";
  const std::string txt1 = dir + "/" + tag + "-1.txt", txt2 = dir + "/" + tag + "-2.txt";
  const int64_t fromEnd = 1000;
  if (SizeOf(bin1) != sizes.hexBytes || SizeOf(bin2) != sizes.hexBytes) {
    std::printf("writing %s and %s\n", bin1.c_str(), bin2.c_str());
    MakeBinaryPair(bin1, bin2, sizes.hexBytes, fromEnd);
  }
  if (SizeOf(txt1) <= 0 || SizeOf(txt1) != SizeOf(txt2)) {
    std::printf("writing %s and %s\n", txt1.c_str(), txt2.c_str());
    MakeTextPair(txt1, txt2, sizes.textLines);
  }
  for (const std::string& f : {bin1, bin2, txt1, txt2}) Warm(f);
  std::printf(
      "hex pair: 2 x %lld bytes, differing at byte %lld; text pair: 2 x %lld bytes, %lld lines, "
      "identical\n",
      static_cast<long long>(sizes.hexBytes), static_cast<long long>(sizes.hexBytes - fromEnd),
      static_cast<long long>(SizeOf(txt1)), static_cast<long long>(sizes.textLines));

  const std::string self = "/proc/self/exe";
  char selfPath[4096] = {};
  if (readlink(self.c_str(), selfPath, sizeof selfPath - 1) <= 0) return 1;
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
  // grep in the C locale, as a byte search (its fastest form).
  setenv("LC_ALL", "C", 1);
  lines.push_back({"no-hit search, text view (peer: grep -F)",
                   BestOfFive({selfPath, "--child", "find", "text", txt1, TextPattern}),
                   BestOfFive({"grep", "-F", "-c", TextPattern, txt1}), FindRatioGoal});
  lines.push_back({"no-hit search, hex view (peer: grep -F -a)",
                   BestOfFive({selfPath, "--child", "find", "hex", bin1, BinaryPattern}),
                   BestOfFive({"grep", "-F", "-a", "-c", BinaryPattern, bin1}), FindRatioGoal});
  const bool met = Report(lines);
  return check && !met ? 1 : 0;
}
