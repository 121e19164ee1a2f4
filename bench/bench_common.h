// What the benchmarks share: the generated files, the child runs that are timed, and the
// headless program state a child searches in.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "windows/block_scan.h"

// The next number of a xorshift generator (the files come out the same on every run).
uint64_t NextRandom(uint64_t& state);

// A file's size in bytes, -1 when it is not there.
int64_t SizeOf(const std::string& path);

// Writes `size` random bytes to each file of `paths`, the same in each but for the byte at
// offset `changed` (when it lies in the files), which the files after the first have changed.
void MakeRandomFiles(const std::vector<std::string>& paths, int64_t size, int64_t changed);

// Writes the same `lines` lines of lower-case words, 40 bytes a line on average, to each file.
void MakeTextFiles(const std::vector<std::string>& paths, int64_t lines);

// The pairs the comparison benchmarks share in their directory: a binary pair of random bytes
// alike but for one byte near its end, and a text pair of identical files. Names and sizes
// follow the form (quick or full), so that each benchmark finds the files another wrote.
struct BenchPairs {
  std::string bin1, bin2, txt1, txt2;
  int64_t hexBytes = 0;     // of each binary file
  int64_t differingAt = 0;  // the offset of the byte in which the binary files differ
  int64_t textLines = 0;    // of each text file
};
// The pairs with names beginning with `prefix` (a directory and "/", or "" for the current one),
// written where they are missing or have the wrong size, and read once into the page cache.
BenchPairs MakeBenchPairs(const std::string& prefix, bool quick);

// A binary pair of the size of the one above, alike but for one byte near its start (byte
// 1,000): a walk back from its ends goes as far as a walk forward over the other to its
// difference near the end.
struct BackPair {
  std::string one, two;
  int64_t bytes = 0;        // of each file
  int64_t differingAt = 0;  // the offset of the byte in which they differ
};
// The pair with names beginning with `prefix`, written where missing or of the wrong size, and
// read once into the page cache.
BackPair MakeBackPair(const std::string& prefix, bool quick);

// Reads a file through once so that it is in the page cache.
void Warm(const std::string& path);

// A child's run: wall time, peak resident memory, standard output and exit status.
struct RunResult {
  double seconds = 0;
  double peakMiB = 0;
  std::string output;
  int status = -1;
};

// The high-water mark of a process's resident memory in MiB (VmHWM), 0 when it cannot be read.
double PeakMiBOf(pid_t pid);

// What becomes of a child's standard output: kept in RunResult::output (read once the child has
// ended, so it must stay within what a pipe holds), or sent to /dev/null.
enum class ChildOutput { Kept, Discarded };

// Runs argv as a child, its standard input from /dev/null, and returns its run. `environment`
// (NAME=value texts) replaces this process's environment for the child when given.
RunResult RunChild(const std::vector<std::string>& argv,
                   const std::vector<std::string>* environment = nullptr,
                   ChildOutput output = ChildOutput::Kept);

// The best of `runs` runs (time), with the largest peak memory of them.
RunResult BestOf(int runs, const std::vector<std::string>& argv,
                 const std::vector<std::string>* environment = nullptr,
                 ChildOutput output = ChildOutput::Kept);

// Seconds gone since `begin`.
double SecondsSince(std::chrono::steady_clock::time_point begin);

// The program's state for a headless search in this process: an 80 x 25 screen, the view.
void PrepareHeadless(bool ascii, int hexWidth);

// Child: the string search of file 1 from its top to its end; prints its own time and where it
// stopped.
int FindChild(bool ascii, bool ignoreCase, const std::string& path, const std::string& pattern,
              const ScanKnobs& knobs = ScanKnobs{});

// The command line of a benchmark: --quick, --check, --dir DIR.
struct BenchOptions {
  bool quick = false;
  bool check = false;
  std::string dir = "/tmp/mirrorpane-bench";
};
BenchOptions ParseBenchOptions(int argc, char** argv);

// The path of this program, for starting it again as a child; empty when it cannot be read.
std::string SelfPath();
