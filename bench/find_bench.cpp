// The string search over large files with no hit, beside `LC_ALL=C grep -F -c` on the same files.
//
//   find_bench [--quick] [--dir DIR] [--check]
//
// Generates (or reuses) in DIR a text file of 12 million short lines (about 480 MB) and a 1 GiB
// file of random bytes, reads each once so that all runs find them in the page cache, then times,
// best of three, the search from the top to the end of each file (text view for the text file,
// hex view for the binary one) and grep on the same file and pattern (-a for the binary one).
// Each run is a child process of its own, so the peak resident memory reported is that run's
// own. --quick uses 64 MB files; --check makes the exit status 1 when a goal is missed.
#include <fcntl.h>
#include <spawn.h>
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
#include "display/screen_layout.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

// Goals the search is held to.
constexpr double RatioGoal = 0.3;
constexpr double PeakMiBGoal = 8.0;

struct Sizes {
  int64_t binaryBytes;
  int64_t textLines;
};
constexpr Sizes FullSizes{int64_t{1} << 30, 12000000};
constexpr Sizes QuickSizes{int64_t{64} << 20, 1600000};

// The strings searched for; neither occurs in the files (the text has no capital letters).
constexpr char TextPattern[] = "Mirrorpane";
constexpr char BinaryPattern[] = "Mirrorpane find!";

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

void MakeBinary(const std::string& path, int64_t size) {
  std::vector<char> block(4 << 20);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t r = NextRandom(state);
      std::memcpy(block.data() + i, &r, std::min<size_t>(8, n - i));
    }
    WriteAll(fd, block.data(), n);
  }
  close(fd);
}

// `lines` lines of lower-case words, 40 bytes a line on average.
void MakeText(const std::string& path, int64_t lines) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "file",   "window",
                                      "row",   "line", "pane",  "byte",  "search", "mirror"};
  std::string text;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t i = 0; i < lines; ++i) {
    const size_t target = 10 + NextRandom(state) % 59;
    const size_t start = text.size();
    while (text.size() - start < target) {
      text += words[NextRandom(state) % std::size(words)];
      text += ' ';
    }
    text.resize(start + target);
    text += '\n';
    if (text.size() >= (4u << 20) || i + 1 == lines) {
      WriteAll(fd, text.data(), text.size());
      text.clear();
    }
  }
  close(fd);
}

void Warm(const std::string& path) {
  std::vector<char> block(1 << 20);
  const int fd = open(path.c_str(), O_RDONLY);
  while (read(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

struct RunResult {
  double seconds = 0;
  double peakMiB = 0;
  std::string output;
  int status = -1;
};

// The high-water mark of a process's resident memory in MiB (VmHWM), 0 when it cannot be read.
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

// Runs argv as a child (with LC_ALL=C) and returns its wall time, peak memory and output.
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
  std::vector<std::string> envText{"LC_ALL=C", "PATH=" + std::string(std::getenv("PATH") ?: "")};
  std::vector<char*> env;
  for (std::string& e : envText) env.push_back(e.data());
  env.push_back(nullptr);
  RunResult result;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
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
  const size_t mark = result.output.rfind("peak ");
  if (mark != std::string::npos) result.peakMiB = std::atof(result.output.c_str() + mark + 5);
  return result;
}

RunResult BestOfThree(const std::vector<std::string>& argv) {
  RunResult best;
  double peak = 0;
  for (int i = 0; i < 3; ++i) {
    RunResult r = RunChild(argv);
    peak = std::max(peak, r.peakMiB);
    if (i == 0 || r.seconds < best.seconds) best = r;
  }
  best.peakMiB = peak;
  return best;
}

// Child: one search from the top of the file to its end; prints its time and where it stopped.
int SearchChild(bool ascii, bool ignoreCase, const std::string& path, const std::string& pattern) {
  Headless = true;
  // "ignore" runs with IgnoreChars on and the default set (tab, line feed, carriage return, blank).
  if (IgnoreChars) {
    for (uint8_t c : {uint8_t{9}, uint8_t{10}, uint8_t{13}, uint8_t{32}}) SetIgnoreMember(c, true);
  }
  ScreenRows = 25;
  SetTextMode(25);
  SetGeometry(80, 25);
  AsciiMode = ascii;
  HexWidth = 24;
  ShiftRows = ShiftRowsForMode();
  OpenWindow(WindowOne, path, 1);
  bool found = false;
  const auto begin = std::chrono::steady_clock::now();
  SearchFile(pattern, ignoreCase, WindowOne, 1, found);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%.4f row %lld found %d peak %.2f\n", seconds,
              static_cast<long long>(WindowOne.currentRow), found ? 1 : 0, PeakMiBOf(getpid()));
  return 0;
}

struct Line {
  std::string what;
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
    const bool ok =
        l.ours.peakMiB <= PeakMiBGoal && l.ours.status == 0 && ratioProcess <= RatioGoal;
    met = met && ok;
    std::printf(
        "%-40s %8.3f %10.3f %8.3f %7.2f %9.2f %9.1f %9.1f  %s ratio+p <= 0.3, peak <= 8 MiB\n",
        l.what.c_str(), ours, l.ours.seconds, l.grep.seconds, ratio, ratioProcess, l.ours.peakMiB,
        l.grep.peakMiB, ok ? "met:" : "MISSED:");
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
    IgnoreChars = std::strcmp(argv[3], "ignore") == 0;
    return SearchChild(std::strcmp(argv[2], "text") == 0, std::strcmp(argv[3], "fold") == 0,
                       argv[4], argv[5]);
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
  const std::string binary = dir + "/find-" + tag + ".bin";
  const std::string text = dir + "/find-" + tag + ".txt";
  if (SizeOf(binary) != sizes.binaryBytes) {
    std::printf("writing %s\n", binary.c_str());
    MakeBinary(binary, sizes.binaryBytes);
  }
  if (SizeOf(text) <= 0) {
    std::printf("writing %s\n", text.c_str());
    MakeText(text, sizes.textLines);
  }
  Warm(binary);
  Warm(text);
  std::printf("text: %lld bytes, %lld lines; binary: %lld bytes; no hit in either\n",
              static_cast<long long>(SizeOf(text)), static_cast<long long>(sizes.textLines),
              static_cast<long long>(sizes.binaryBytes));

  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return 1;
  std::vector<Line> lines;
  lines.push_back({"text view, case as typed",
                   BestOfThree({self, "--child", "text", "exact", text, TextPattern}),
                   BestOfThree({"grep", "-F", "-c", TextPattern, text})});
  lines.push_back({"text view, ignoring case",
                   BestOfThree({self, "--child", "text", "fold", text, TextPattern}),
                   BestOfThree({"grep", "-F", "-i", "-c", TextPattern, text})});
  lines.push_back({"text view, ignoring blanks ([B] on)",
                   BestOfThree({self, "--child", "text", "ignore", text, TextPattern}),
                   lines[0].grep});
  lines.push_back({"hex view, case as typed",
                   BestOfThree({self, "--child", "hex", "exact", binary, BinaryPattern}),
                   BestOfThree({"grep", "-F", "-a", "-c", BinaryPattern, binary})});
  lines.push_back({"hex view, ignoring case",
                   BestOfThree({self, "--child", "hex", "fold", binary, BinaryPattern}),
                   BestOfThree({"grep", "-F", "-a", "-i", "-c", BinaryPattern, binary})});
  const bool met = Report(lines);
  return check && !met ? 1 : 0;
}
