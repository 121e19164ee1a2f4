#include "windows/block_scan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/settings.h"
#include "platform/files.h"

namespace {

// A line of the model: where it begins, where its line end is, where the next one begins.
struct ModelLine {
  int64_t start, end, next;
};

// The lines of text as the fills split them (the last one, without a line end, left out).
std::vector<ModelLine> ModelLines(const std::string& data) {
  std::vector<ModelLine> lines;
  int64_t start = 0;
  for (int64_t i = 0; i < static_cast<int64_t>(data.size()); ++i) {
    if (data[i] != '\r' && data[i] != '\n') continue;
    const bool crLf =
        data[i] == '\r' && i + 1 < static_cast<int64_t>(data.size()) && data[i + 1] == '\n';
    lines.push_back({start, i, i + (crLf ? 2 : 1)});
    start = lines.back().next;
    if (crLf) ++i;
  }
  return lines;
}

// The tally the scan should have at offset `at`: every line whose end lies before it.
TextTally ModelTally(const std::vector<ModelLine>& lines, int64_t at) {
  TextTally tally;
  int64_t lineStart = 0;
  for (const ModelLine& line : lines) {
    if (line.end >= at) break;
    tally.rows += RowsOfLine(line.end - line.start);
    ++tally.lines;
    lineStart = line.next;
  }
  tally.column = at - lineStart;
  return tally;
}

// Whether `offset` begins a row that is preceded by `rows` rows and `lineCount` line ends.
bool IsRowStart(const std::vector<ModelLine>& lines, int64_t offset, int64_t rows,
                int64_t lineCount) {
  int64_t rowsBefore = 0;
  int64_t start = 0;
  for (int64_t k = 0;; ++k) {
    const int64_t end = k < static_cast<int64_t>(lines.size()) ? lines[k].end : INT64_MAX;
    if (offset >= start && offset < std::max(end, start + 1)) {
      const int64_t within = offset - start;
      return within % LineWidth == 0 && rowsBefore + within / LineWidth == rows && k == lineCount;
    }
    if (k >= static_cast<int64_t>(lines.size())) return false;
    rowsBefore += RowsOfLine(end - start);
    start = lines[k].next;
  }
}

int StopCalls = 0;
int StopAfterCalls = 0;
// Stops the scan after a given number of looks.
bool StopAfterSome() {
  return ++StopCalls > StopAfterCalls;
}

// The first place in bytes[0, limit) where the needle begins.
int64_t FindNeedle(const uint8_t* bytes, int64_t limit, int64_t n, const void* context) {
  const std::string& needle = *static_cast<const std::string*>(context);
  const auto length = static_cast<int64_t>(needle.size());
  for (int64_t i = 0; i < limit && i + length <= n; ++i)
    if (std::memcmp(bytes + i, needle.data(), needle.size()) == 0) return i;
  return -1;
}

class BlockScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    pattern += "/mp-scan-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
  }
  void TearDown() override {
    for (int fd : fds) CloseFile(fd);
    const std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }

  // Writes a file and opens it.
  int Open(const std::string& name, const std::string& data) {
    std::ofstream(dir + name, std::ios::binary) << data;
    int error = 0;
    const int fd = OpenReadOnlyFile(dir + name, error);
    fds.push_back(fd);
    return fd;
  }

  ScanRequest Compare(const std::string& a, const std::string& b, bool countText = false) {
    ScanRequest request;
    request.job = ScanJob::Compare;
    request.countText = countText;
    request.fd1 = Open("a" + std::to_string(fds.size()), a);
    request.fd2 = Open("b" + std::to_string(fds.size()), b);
    request.length = static_cast<int64_t>(std::min(a.size(), b.size()));
    request.knobs = knobs;
    return request;
  }

  std::string dir;
  std::vector<int> fds;
  ScanKnobs knobs;  // of the requests made from here on
};

TEST_F(BlockScanTest, FindsTheFirstDifferenceWhereverBlocksEnd) {
  knobs.blockBytes = 256;
  struct Case {
    int64_t size;
    std::vector<int64_t> changed;  // bytes of the second file changed
    int64_t from;                  // where the stretch begins in both files
    int workers;
  };
  const Case cases[] = {
      {4096, {}, 0, 4},              // equal: no hit, all of it clean
      {4096, {256}, 0, 4},           // first byte of a block
      {4096, {255}, 0, 4},           // last byte of a block
      {4096, {257, 3000}, 0, 8},     // the first of two
      {4096, {3000, 257}, 0, 1},     // one worker
      {4096, {0}, 0, 3},             // the very first byte
      {4095, {4094}, 0, 8},          // the very last byte of a short final block
      {300000, {131072 + 5}, 0, 8},  // past a worker's first piece of a large block
      {5000, {1000}, 100, 4},        // the stretch starts inside the files
  };
  for (const Case& c : cases) {
    if (c.size == 300000) knobs.blockBytes = 200000;
    knobs.workers = c.workers;
    std::string a(static_cast<size_t>(c.size), 'x');
    for (size_t i = 0; i < a.size(); ++i) a[i] = static_cast<char>('a' + i * 7 % 26);
    std::string b = a;
    for (int64_t at : c.changed) b[static_cast<size_t>(at)] = '#';
    ScanRequest request = Compare(a, b);
    request.from1 = request.from2 = c.from;
    request.length -= c.from;
    const ScanResult result = RunScan(request);
    const std::string where = "size " + std::to_string(c.size);
    int64_t first = -1;
    for (int64_t at : c.changed) first = first < 0 ? at : std::min(first, at);
    EXPECT_EQ(result.hit, first < 0 ? -1 : first - c.from) << where;
    EXPECT_EQ(result.compared, first < 0 ? request.length : first - c.from) << where;
    const int64_t clean =
        first < 0 ? request.length : (first - c.from) / knobs.blockBytes * knobs.blockBytes;
    EXPECT_EQ(result.clean, clean) << where;
    EXPECT_FALSE(result.interrupted || result.cut) << where;
    knobs.blockBytes = 256;
  }
}

TEST_F(BlockScanTest, IgnoredBytesAreNotCountedAsCompared) {
  knobs.blockBytes = 256;
  CharSet ignored;
  ignored.set(' ');
  struct Case {
    std::string a;
    int64_t differAt;  // -1: equal
    int64_t compared;
  };
  const Case cases[] = {
      {std::string(300, 'a') + std::string(700, ' '), 900, 300},  // blanks span blocks
      {std::string(1000, ' '), -1, 0},                            // nothing compared at all
      {std::string(511, 'a') + std::string(489, ' '), -1, 511},   // last compared ends a block
      {std::string(1000, 'a'), 512, 512},
  };
  for (const Case& c : cases) {
    std::string b = c.a;
    if (c.differAt >= 0) b[static_cast<size_t>(c.differAt)] = '#';
    ScanRequest request = Compare(c.a, b);
    request.ignoring = true;
    request.ignored = ignored;
    const ScanResult result = RunScan(request);
    EXPECT_EQ(result.hit, c.differAt);
    EXPECT_EQ(result.compared, c.compared) << c.differAt;
  }
}

// Text made of lines of the given lengths with the given line ends.
std::string Lines(const std::vector<std::pair<int, const char*>>& lines) {
  std::string text;
  for (const auto& [length, end] : lines)
    text += std::string(static_cast<size_t>(length), 'w') + end;
  return text;
}

TEST_F(BlockScanTest, CountsLinesAndRowsAcrossBlockEdges) {
  knobs.blockBytes = 256;
  knobs.workers = 4;
  const std::string cases[] = {
      // A CR LF whose CR ends a block and whose LF begins the next.
      Lines({{255, "\r\n"}, {10, "\n"}}) + std::string(3000, 'z'),
      // A CR ending a block with a lone LF after it (two line ends).
      Lines({{255, "\r"}, {0, "\n"}, {10, "\r\n"}}) + std::string(3000, 'z'),
      // A line end on the first byte of a block, and lines of exactly 80 and 81 characters.
      Lines({{256, "\n"}, {80, "\n"}, {81, "\r\n"}, {160, "\r"}, {161, "\n"}}) +
          std::string(3000, 'z'),
      // A line of several blocks, then short lines and empty ones.
      Lines({{1000, "\n"}, {0, "\n"}, {0, "\r\n"}, {3, "\r"}, {700, "\r\n"}}) +
          std::string(2000, 'q'),
      // No line end at all.
      std::string(5000, 'x'),
      // Nothing but line ends.
      std::string(1200, '\n') + std::string(1200, '\r') + Lines({{0, "\r\n"}}) +
          std::string(2000, 'x'),
  };
  for (const std::string& text : cases) {
    // Stretches that end on the edges above, and one that ends inside the text's last line.
    const int64_t ends[] = {256, 512, 768, 1024, 1280, static_cast<int64_t>(text.size()) - 1000};
    for (const auto& [length, keep] : {std::pair{ends[0], 0},
                                       {ends[1], 1},
                                       {ends[2], 0},
                                       {ends[3], 2},
                                       {ends[4], 10},
                                       {ends[5], 100}}) {
      ScanRequest request = Compare(text, text, true);
      request.length = length;
      request.keepRows = keep;
      // Offsets the row starts are asked for: on, before and after the edges and the CRs.
      std::vector<int64_t> marks;
      for (const int64_t mark : {1, 80, 81, 255, 256, 257, 511, 700, 1000, 1025, 1281})
        if (mark < length) marks.push_back(mark);
      request.marks = marks.data();
      request.markCount = static_cast<int>(marks.size());
      const ScanResult result = RunScan(request);
      const std::vector<ModelLine> lines = ModelLines(text);
      const TextTally model = ModelTally(lines, result.clean);
      ASSERT_EQ(result.clean, request.length);
      const std::string where =
          "size " + std::to_string(text.size()) + ", up to " + std::to_string(length);
      EXPECT_EQ(result.tally.rows, model.rows) << where;
      EXPECT_EQ(result.tally.lines, model.lines) << where;
      EXPECT_EQ(result.tally.column, model.column) << where;
      EXPECT_TRUE(IsRowStart(lines, result.restartOffset, result.restartRows, result.restartLines))
          << "restart at " << result.restartOffset << ", size " << text.size();
      ASSERT_EQ(result.rowStartsBeforeMarks.size(), marks.size()) << where;
      for (size_t i = 0; i < marks.size(); ++i) {
        const TextTally at = ModelTally(lines, marks[i]);
        const int64_t starts = at.rows + (at.column > 0 ? (at.column - 1) / LineWidth + 1 : 0);
        EXPECT_EQ(result.rowStartsBeforeMarks[i], starts) << where << ", mark " << marks[i];
      }
    }
  }
}

// Comparisons and finds that count rows from inside a line: the counts before the stop and the
// restart point agree with the rows the fills make.
TEST_F(BlockScanTest, RestartPointLiesFarEnoughBeforeTheDifferenceOrHit) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 60; ++round) {
    knobs.blockBytes = 256 + static_cast<int64_t>(random() % 700);
    knobs.workers = 1 + static_cast<int>(random() % 8);
    std::string text;
    while (text.size() < 40000) {
      const int kind = static_cast<int>(random() % 10);
      const size_t length = kind < 6 ? random() % 40 : kind < 9 ? random() % 200 : random() % 3000;
      text += std::string(length, static_cast<char>('a' + random() % 26));
      text += kind % 3 == 0 ? "\r\n" : kind % 3 == 1 ? "\n" : "\r";
    }
    std::string other = text;
    const size_t at = 5000 + random() % 34000;
    other[at] = '#';
    // Where the stretch begins: anywhere but right after a CR.
    auto from = static_cast<int64_t>(random() % 3000);
    while (from > 0 && text[static_cast<size_t>(from) - 1] == '\r') ++from;
    const std::vector<ModelLine> lines = ModelLines(text);
    const TextTally before = ModelTally(lines, from);
    const bool find = round % 2 == 1;
    const std::string needle = "#";
    ScanRequest request;
    if (find) {
      request.job = ScanJob::Find;
      request.knobs = knobs;
      request.fd1 = Open("f" + std::to_string(fds.size()), other);
      request.matcher = FindNeedle;
      request.context = &needle;
    } else {
      request = Compare(text, other);
    }
    request.countText = true;
    request.from1 = request.from2 = from;
    request.length = static_cast<int64_t>(text.size()) - from;
    request.column = before.column;
    request.keepRows = 1 + static_cast<int64_t>(random() % 400);
    const ScanResult result = RunScan(request);
    const std::string where = "round " + std::to_string(round);
    ASSERT_EQ(result.hit, static_cast<int64_t>(at) - from) << where;
    EXPECT_LE(result.clean, result.hit) << where;
    EXPECT_GT(result.clean, result.hit - knobs.blockBytes) << where;
    const TextTally model = ModelTally(lines, from + result.clean);
    EXPECT_EQ(result.tally.rows, model.rows - before.rows) << where;
    EXPECT_EQ(result.tally.lines, model.lines - before.lines) << where;
    EXPECT_EQ(result.tally.column, model.column) << where;
    EXPECT_TRUE(IsRowStart(lines, from + result.restartOffset, before.rows + result.restartRows,
                           before.lines + result.restartLines))
        << where;
    EXPECT_LE(result.restartOffset, result.clean) << where;
    // Far enough back, unless the stretch's start is the only row start far enough back.
    if (result.restartOffset > 0) {
      const int64_t within = result.tally.column > 0 ? (result.tally.column - 1) / LineWidth : 0;
      EXPECT_GE(result.tally.rows + within - result.restartRows, request.keepRows) << where;
    }
  }
}

TEST_F(BlockScanTest, FindsTheFirstHitAcrossBlockEdges) {
  knobs.blockBytes = 256;
  const std::string needle = "needle";
  struct Case {
    std::vector<int64_t> at;
    int64_t first;
  };
  const Case cases[] = {
      {{}, -1},
      {{253}, 253},            // runs over a block edge
      {{256}, 256},            // begins a block
      {{2000, 600}, 600},      // the earlier of two in different blocks
      {{4000 - 6}, 4000 - 6},  // ends with the file
  };
  for (const Case& c : cases) {
    std::string data(4000, '.');
    for (int64_t at : c.at) data.replace(static_cast<size_t>(at), needle.size(), needle);
    ScanRequest request;
    request.job = ScanJob::Find;
    request.knobs = knobs;
    request.fd1 = Open("f" + std::to_string(fds.size()), data);
    request.length = static_cast<int64_t>(data.size());
    request.matcher = FindNeedle;
    request.context = &needle;
    request.overlap = static_cast<int64_t>(needle.size()) - 1;
    const ScanResult result = RunScan(request);
    EXPECT_EQ(result.hit, c.first);
  }
}

TEST_F(BlockScanTest, StopsSoonAfterItIsAskedTo) {
  knobs.blockBytes = 4096;
  const std::string data(8 << 20, 'k');
  for (int calls : {0, 3}) {
    ScanRequest request = Compare(data, data, true);
    StopCalls = 0;
    StopAfterCalls = calls;
    request.stopWanted = StopAfterSome;
    const auto begin = std::chrono::steady_clock::now();
    const ScanResult result = RunScan(request);
    const auto spent = std::chrono::steady_clock::now() - begin;
    EXPECT_TRUE(result.interrupted);
    EXPECT_EQ(StopCalls, calls + 1);
    EXPECT_LT(result.clean, request.length);
    EXPECT_EQ(result.clean % knobs.blockBytes, 0);
    EXPECT_EQ(result.tally.column, result.clean);
    // Generous for a loaded machine; without stopping, the scan takes far longer.
    EXPECT_LT(spent, std::chrono::milliseconds(500));
  }
}

TEST_F(BlockScanTest, AFileThatEndsEarlyEndsTheScan) {
  knobs.blockBytes = 256;
  const std::string a(4000, 'a');
  ScanRequest request = Compare(a, a.substr(0, 1000));
  request.length = 4000;  // as if file 2 had shrunk since it was opened
  const ScanResult result = RunScan(request);
  EXPECT_TRUE(result.cut);
  EXPECT_EQ(result.hit, -1);
  EXPECT_EQ(result.clean, 768);
  EXPECT_EQ(result.compared, 768);
}

// The tally a backward comparison should give for file 1's bytes [from, to): its line ends, an
// LF after a CR before `from` not counted when `lookBefore` (the byte before belongs to what
// both files hold alike), the byte after `to` read for a CR LF there.
LineTally ModelBackTally(const std::string& d, int64_t from, int64_t to, bool lookBefore) {
  LineTally tally;
  int64_t lineStart = 0;
  for (int64_t i = from; i < to; ++i) {
    const char c = d[static_cast<size_t>(i)];
    if (c != '\r' && c != '\n') continue;
    if (c == '\n' && i > 0 && d[static_cast<size_t>(i - 1)] == '\r' && (i > from || lookBefore))
      continue;
    const int64_t at = i - from;
    if (tally.firstEnd < 0)
      tally.firstEnd = at;
    else
      tally.innerRows += RowsOfLine(at - lineStart);
    ++tally.lineEnds;
    const bool crLf = c == '\r' && i + 1 < static_cast<int64_t>(d.size()) &&
                      d[static_cast<size_t>(i + 1)] == '\n';
    lineStart = at + (crLf ? 2 : 1);
  }
  tally.tailStart = lineStart;
  return tally;
}

// Going back, the comparison finds the last difference of the stretch wherever the blocks and
// the workers' pieces end, and tallies file 1's line ends after it as the bytes hold them.
TEST_F(BlockScanTest, GoingBackFindsTheLastDifferenceAndTalliesWhatFollowsIt) {
  std::mt19937_64 random(20270106);
  static const char* const Ends[] = {"\n", "\r\n", "\r", "\r\r\n", ""};
  for (int c = 0; c < 300; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool large = c % 25 == 0;  // blocks of several pieces
    knobs.blockBytes = large ? 200000 + static_cast<int64_t>(random() % 100000)
                             : 256 + static_cast<int64_t>(random() % 700);
    knobs.workers = 1 + static_cast<int>(random() % 8);
    std::string a;
    const size_t size = large ? 700000 : 500 + random() % 8000;
    while (a.size() < size) {
      a.append(random() % 3 == 0 ? 80 * (random() % 3) : random() % 40,
               static_cast<char>('a' + random() % 26));
      a += Ends[random() % 5];
    }
    std::string b = a;
    const int changes = static_cast<int>(random() % 4);
    for (int k = 0; k < changes; ++k) b[random() % b.size()] ^= 0x20;
    const auto n = static_cast<int64_t>(a.size());
    ScanRequest request = Compare(a, b, c % 2 == 0);
    request.backward = true;
    request.from1 = request.from2 = static_cast<int64_t>(random() % 300);
    request.length = n - request.from1 - static_cast<int64_t>(random() % 300);
    const ScanResult result = RunScan(request);
    int64_t last = -1;  // the model's last difference in the stretch
    for (int64_t i = request.from1; i < request.from1 + request.length; ++i)
      if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)]) last = i - request.from1;
    ASSERT_EQ(result.hit, last);
    EXPECT_FALSE(result.interrupted || result.cut);
    if (last < 0) {
      EXPECT_EQ(result.clean, request.length);
    }
    if (!request.countText) continue;
    const int64_t from = request.from1 + last + 1;
    const LineTally model =
        ModelBackTally(a, from, request.from1 + request.length, last < 0 && from > 0);
    EXPECT_EQ(result.backTally.firstEnd, model.firstEnd);
    EXPECT_EQ(result.backTally.lineEnds, model.lineEnds);
    EXPECT_EQ(result.backTally.innerRows, model.innerRows);
    EXPECT_EQ(result.backTally.tailStart, model.tailStart);
  }
}

// A row of nothing but blanks and tabs (the empty row too).
bool BlankRowForScan(const void*, const uint8_t* row, int64_t length) {
  for (int64_t i = 0; i < length; ++i)
    if (row[i] != ' ' && row[i] != '\t') return false;
  return true;
}

// The row starts of text from a row start at 0 on, each with whether its row is blank, split
// one character at a time.
std::vector<std::pair<int64_t, bool>> ModelRowStarts(const std::string& text) {
  std::vector<std::pair<int64_t, bool>> rows;
  const auto n = static_cast<int64_t>(text.size());
  for (int64_t at = 0; at < n;) {
    int64_t i = at;
    bool blank = true;
    while (i < n && i - at < LineWidth && text[i] != '\r' && text[i] != '\n') {
      blank = blank && (text[i] == ' ' || text[i] == '\t');
      ++i;
    }
    rows.push_back({at, blank});
    if (i < n && (text[i] == '\r' || text[i] == '\n'))
      i += text[i] == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
    at = i;
  }
  return rows;
}

// The rows a comparison passes over (blank ones) are told apart wherever blocks, pieces, marks
// and the restart row fall, and so are the bytes a comparison ignoring some codes compared.
TEST_F(BlockScanTest, TellsTheRowsAndBytesTheRulesPassOver) {
  std::mt19937_64 random(20270310);
  for (int c = 0; c < 200; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool large = c % 40 == 0;  // blocks of several pieces
    knobs.blockBytes = large ? 300000 : 256 + static_cast<int64_t>(random() % 700);
    knobs.workers = 1 + static_cast<int>(random() % 8);
    // Lines of blanks, of letters, of both, empty, and longer than a row or than a block.
    std::string a;
    const size_t size = large ? 900000 : 2000 + random() % 12000;
    static const char* const Ends[] = {"\n", "\r\n", "\r"};
    while (a.size() < size) {
      const int kind = static_cast<int>(random() % 12);
      const size_t length = kind < 7 ? random() % 90 : kind < 11 ? random() % 400 : random() % 3000;
      for (size_t k = 0; k < length; ++k) {
        const int pick = static_cast<int>(random() % 8);
        a += kind % 2 == 0 ? (pick < 6 ? ' ' : '\t')
                           : (pick < 2 ? ' ' : static_cast<char>('a' + pick));
      }
      a += Ends[random() % 3];
    }
    std::string b = a;
    if (random() % 2 == 0) b[random() % b.size()] = '#';
    const bool text = c % 2 == 0;
    ScanRequest request = Compare(a, b, text);
    std::vector<int64_t> marks;
    for (int k = static_cast<int>(random() % 6); k > 0; --k)
      marks.push_back(1 + static_cast<int64_t>(random() % (a.size() - 1)));
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    request.marks = marks.data();
    request.markCount = static_cast<int>(marks.size());
    if (text) {
      request.keepRows = 1 + static_cast<int64_t>(random() % 3);
      request.rowPassedOver = BlankRowForScan;
    } else {
      request.ignoring = true;
      request.ignored.set(' ');
      if (random() % 2 == 0) request.ignored.set('c');
    }
    const ScanResult result = RunScan(request);
    const int64_t alike = result.hit >= 0 ? result.hit : result.clean;
    if (text) {
      const auto rows = ModelRowStarts(a);
      const auto passedBefore = [&](int64_t at) {
        int64_t passed = 0;
        for (const auto& [offset, blank] : rows)
          if (offset < at && blank) ++passed;
        return passed;
      };
      EXPECT_EQ(result.restartPassed, passedBefore(result.restartOffset))
          << "restart at " << result.restartOffset;
      ASSERT_EQ(result.passedBeforeMarks.size(), result.rowStartsBeforeMarks.size());
      for (size_t i = 0; i < result.passedBeforeMarks.size(); ++i)
        EXPECT_EQ(result.passedBeforeMarks[i], passedBefore(marks[i])) << "mark " << marks[i];
    } else {
      const auto keptBefore = [&](int64_t at) {
        int64_t kept = 0;
        for (int64_t i = 0; i < at; ++i)
          kept += request.ignored[static_cast<uint8_t>(a[i])] ? 0 : 1;
        return kept;
      };
      EXPECT_EQ(result.keptBytes, keptBefore(alike));
      size_t within = 0;
      while (within < marks.size() && marks[within] < alike) ++within;
      ASSERT_EQ(result.keptBeforeMarks.size(), within);
      for (size_t i = 0; i < within; ++i)
        EXPECT_EQ(result.keptBeforeMarks[i], keptBefore(marks[i])) << "mark " << marks[i];
      // Going back: the bytes not ignored after the last difference.
      ScanRequest back = request;
      back.backward = true;
      back.marks = nullptr;
      back.markCount = 0;
      const ScanResult behind = RunScan(back);
      int64_t kept = 0;
      for (int64_t i = behind.hit + 1; i < back.length; ++i)
        kept += request.ignored[static_cast<uint8_t>(a[i])] ? 0 : 1;
      EXPECT_EQ(behind.keptBytes, kept);
    }
  }
}

}  // namespace
