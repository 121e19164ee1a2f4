/*
 * Generates repeatable test files, runs benchmark programs as timed child processes, and sets up
 * the screenless state in which a child searches. A parent prepares its files first, so that they
 * are cached, and then starts children through RunChild, directly or through BestOf. A child such
 * as FindChild times its own work and prints one line, which RunChild collects and searches for
 * the peak memory figure. That line is the only channel back, so its layout and the parsing in
 * RunChild must change together.
 */
#include "bench_common.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/search_file.h"
#include "display/screen_layout.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

// Writes all of data to fd.
bool WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    // write may take fewer bytes than asked, so each pass goes on from where the last one stopped.
    const ssize_t w = write(fd, data, n);
    if (w <= 0) return false;
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Opens (creates or empties) each file for writing.
std::vector<int> CreateAll(const std::vector<std::string>& paths) {
  std::vector<int> fds;
  // The descriptors keep the order of the paths; MakeRandomFiles relies on index 1 being the
  // second file.
  for (const std::string& path : paths)
    fds.push_back(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
  return fds;
}

void CloseAll(const std::vector<int>& fds) {
  for (int fd : fds) close(fd);
}

}  // namespace

// The state must start nonzero: shifts and XORs turn 0 into 0 for ever.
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

void MakeRandomFiles(const std::vector<std::string>& paths, int64_t size, int64_t changed) {
  std::vector<char> block(4 << 20);
  uint64_t state = 0x9E3779B97F4A7C15ull;
  const std::vector<int> fds = CreateAll(paths);
  for (int64_t at = 0; at < size; at += static_cast<int64_t>(block.size())) {
    const size_t n =
        static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(block.size()), size - at));
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t r = NextRandom(state);
      // The last number is cut to fit: with n = 13 the second pass copies only 5 bytes.
      std::memcpy(block.data() + i, &r, std::min<size_t>(8, n - i));
    }
    // The first file is written before the byte is flipped in the shared block, so it keeps the
    // original. Later files get the flipped byte, and the next refill wipes it out. A `changed` of
    // -1 lies in no block and leaves the files identical.
    for (size_t k = 0; k < fds.size(); ++k) {
      if (k == 1 && changed >= at && changed < at + static_cast<int64_t>(n))
        block[static_cast<size_t>(changed - at)] ^= 0x5A;
      WriteAll(fds[k], block.data(), n);
    }
  }
  CloseAll(fds);
}

void MakeTextFiles(const std::vector<std::string>& paths, int64_t lines) {
  static const char* const words[] = {"alpha", "beta", "gamma", "delta", "file",   "window",
                                      "row",   "line", "pane",  "byte",  "search", "mirror"};
  std::string text;
  uint64_t state = 0x2545F4914F6CDD1Dull;
  const std::vector<int> fds = CreateAll(paths);
  for (int64_t i = 0; i < lines; ++i) {
    const size_t target = 10 + NextRandom(state) % 59;  // 10..68 characters, 39 on average
    const size_t start = text.size();
    while (text.size() - start < target) {
      text += words[NextRandom(state) % std::size(words)];
      text += ' ';
    }
    // Whole words usually overshoot the target, so the last one is cut. For target 12, "alpha beta
    // gamma " becomes "alpha beta g".
    text.resize(start + target);
    text += '\n';
    // Lines are gathered into writes of about 4 MiB; the second condition flushes the shorter
    // remainder after the last line.
    if (text.size() >= (4u << 20) || i + 1 == lines) {
      for (int fd : fds) WriteAll(fd, text.data(), text.size());
      text.clear();
    }
  }
  CloseAll(fds);
}

void Warm(const std::string& path) {
  std::vector<char> block(1 << 20);
  const int fd = open(path.c_str(), O_RDONLY);
  while (read(fd, block.data(), block.size()) > 0) {
  }
  close(fd);
}

BenchPairs MakeBenchPairs(const std::string& prefix, bool quick) {
  constexpr int64_t DifferenceFromEnd = 1000;
  const std::string tag = quick ? "quick" : "full";
  BenchPairs pairs;
  pairs.bin1 = prefix + tag + "-1.bin";
  pairs.bin2 = prefix + tag + "-2.bin";
  pairs.txt1 = prefix + tag + "-1.txt";
  pairs.txt2 = prefix + tag + "-2.txt";
  pairs.hexBytes = quick ? int64_t{64} << 20 : int64_t{1} << 30;
  // For the quick form this is 67108864 - 1000 = 67107864, so a forward search crosses nearly the
  // whole file.
  pairs.differingAt = pairs.hexBytes - DifferenceFromEnd;
  pairs.textLines = quick ? 1600000 : 12000000;
  // Only sizes are checked, so files with other contents but the right size are reused. If either
  // is wrong both are rewritten, since one generator run produces the pair.
  if (SizeOf(pairs.bin1) != pairs.hexBytes || SizeOf(pairs.bin2) != pairs.hexBytes) {
    std::printf("writing %s and %s\n", pairs.bin1.c_str(), pairs.bin2.c_str());
    MakeRandomFiles({pairs.bin1, pairs.bin2}, pairs.hexBytes, pairs.differingAt);
  }
  // The byte size of the text follows from the random line lengths and is not known beforehand, so
  // the test is only that both files are non-empty and equally long.
  if (SizeOf(pairs.txt1) <= 0 || SizeOf(pairs.txt1) != SizeOf(pairs.txt2)) {
    std::printf("writing %s and %s\n", pairs.txt1.c_str(), pairs.txt2.c_str());
    MakeTextFiles({pairs.txt1, pairs.txt2}, pairs.textLines);
  }
  for (const std::string& f : {pairs.bin1, pairs.bin2, pairs.txt1, pairs.txt2}) Warm(f);
  return pairs;
}

BackPair MakeBackPair(const std::string& prefix, bool quick) {
  constexpr int64_t DifferenceFromStart = 1000;
  const std::string tag = quick ? "quick" : "full";
  BackPair pair;
  pair.one = prefix + tag + "-back-1.bin";
  pair.two = prefix + tag + "-back-2.bin";
  pair.bytes = quick ? int64_t{64} << 20 : int64_t{1} << 30;
  pair.differingAt = DifferenceFromStart;
  if (SizeOf(pair.one) != pair.bytes || SizeOf(pair.two) != pair.bytes) {
    std::printf("writing %s and %s\n", pair.one.c_str(), pair.two.c_str());
    MakeRandomFiles({pair.one, pair.two}, pair.bytes, pair.differingAt);
  }
  for (const std::string& f : {pair.one, pair.two}) Warm(f);
  return pair;
}

// Unlike ru_maxrss, VmHWM belongs to the program the process runs now, not to the copy of this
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
  // The kernel gives the figure in units of 1024 bytes, so 8192 becomes 8.0 MiB.
  return kib / 1024.0;
}

// The peak is read from the running child every millisecond; it only grows, so the last value
// read is the peak but for growth in the child's final millisecond.
RunResult RunChild(const std::vector<std::string>& argv,
                   const std::vector<std::string>* environment, ChildOutput output) {
  int out[2];
  if (pipe(out) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output == ChildOutput::Kept)
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<char*> args;
  // These pointers borrow the strings of argv, which must stay alive and unchanged until the
  // spawn. The list ends with a null pointer, as exec requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> env;
  if (environment != nullptr) {
    for (const std::string& e : *environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
  }
  RunResult result;
  const auto begin = std::chrono::steady_clock::now();
  pid_t pid = 0;
  // A bare name such as "grep" is looked up in PATH, while a name with a slash is used as it is.
  // Failure comes back as the return value.
  const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(),
                                  environment != nullptr ? env.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read loop below would never see end of file.
  close(out[1]);
  if (failed != 0) {
    close(out[0]);
    return result;
  }
  int status = 0;
  for (;;) {
    // WNOHANG returns 0 while the child still runs, which leaves room to sample its memory between
    // checks.
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    result.peakMiB = std::max(result.peakMiB, PeakMiBOf(pid));
    usleep(1000);
  }
  // Taken before the output is read, so draining the pipe is not counted. The sleep above can add
  // about a millisecond to the time.
  result.seconds = SecondsSince(begin);
  char buffer[4096];
  ssize_t n;
  while ((n = read(out[0], buffer, sizeof buffer)) > 0) result.output.append(buffer, n);
  close(out[0]);
  // A child ended by a signal has no exit code and reports -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // Our own children report their exact peak as the last number of their output line.
  const size_t mark = result.output.rfind("peak ");
  // Skips the five characters of "peak ", so "peak 6.50" gives 6.5. Without that mark the sampled
  // value stands.
  if (mark != std::string::npos) result.peakMiB = std::atof(result.output.c_str() + mark + 5);
  return result;
}

// The machine may be busy with other work, and the best run is the one least disturbed by it.
RunResult BestOf(int runs, const std::vector<std::string>& argv,
                 const std::vector<std::string>* environment, ChildOutput output) {
  RunResult best;
  double peak = 0;
  for (int i = 0; i < runs; ++i) {
    RunResult r = RunChild(argv, environment, output);
    peak = std::max(peak, r.peakMiB);
    // The first run is taken unconditionally, because the default time of 0 would beat every real
    // one. Times 0.30, 0.25 and 0.28 with peaks 6, 5 and 7 give 0.25 and 7.
    if (i == 0 || r.seconds < best.seconds) best = r;
  }
  best.peakMiB = peak;
  return best;
}

double SecondsSince(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Sets program-wide state, so FindChild calls it before opening its window.
void PrepareHeadless(bool ascii, int hexWidth) {
  Headless = true;
  Console.ScreenRows = 25;
  SetTextMode(25);
  SetGeometry(80, 25);
  Modes.AsciiMode = ascii;
  Modes.HexWidth = hexWidth;
  Comparison.ShiftRows = ShiftRowsForMode();
}

int FindChild(bool ascii, bool ignoreCase, const std::string& path, const std::string& pattern,
              const ScanKnobs& knobs) {
  PrepareHeadless(ascii, 24);
  OpenWindow(Comparison.WindowOne, path, 1);
  bool found = false;
  const auto begin = std::chrono::steady_clock::now();
  SearchFile(pattern, ignoreCase, Comparison.WindowOne, 1, found, knobs);
  const double seconds = SecondsSince(begin);
  // The time must come first, because the reports read it with atof from the start of the output,
  // and the peak last, where RunChild looks for it.
  std::printf("%.4f row %lld found %d peak %.2f\n", seconds,
              static_cast<long long>(Comparison.WindowOne.currentRow), found ? 1 : 0,
              PeakMiBOf(getpid()));
  return 0;
}

// Unknown arguments are skipped, as is a final --dir with no value, which leaves the default
// directory.
BenchOptions ParseBenchOptions(int argc, char** argv) {
  BenchOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--quick") == 0)
      options.quick = true;
    else if (std::strcmp(argv[i], "--check") == 0)
      options.check = true;
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
      options.dir = argv[++i];
  }
  return options;
}

std::string SelfPath() {
  char path[4096] = {};
  // readlink adds no terminator; the zeroed buffer and the byte held back provide it.
  if (readlink("/proc/self/exe", path, sizeof path - 1) <= 0) return "";
  return path;
}
