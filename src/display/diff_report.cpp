#include "display/diff_report.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "display/realign.h"
#include "display/row_compare.h"
#include "platform/files.h"
#include "windows/file_stream.h"
#include "windows/text_rows.h"

// Both files are read forward through buffers of their own. Long stretches that both files hold
// alike byte for byte (nothing ignored) go to the worker pool as comparisons, and the calling
// thread walks pair by pair from the first difference until the files have agreed again for
// long. A hunk's lines are written from the reader's buffer when it still holds them, else read
// a second time, so nothing of a hunk is kept.

namespace {

constexpr int64_t OutputBytes = 64 * 1024;  // the report is handed on in pieces this big
// The readers' buffers hold the look-ahead of a realignment (reads fill them only as far as
// needed) and what lies shortly behind, for the hunk being written.
constexpr int64_t KeptBehind = 64 * 1024;
constexpr int64_t RowBufferBytes =
    RealignLookAheadRows * int64_t{RowBytesNeeded} + KeptBehind + 4096;
constexpr int64_t ByteBufferBytes = RealignLookAheadBytes + KeptBehind + 4096;
constexpr int64_t PrintBufferBytes = 64 * 1024;
constexpr int RunBytesShown = 16;          // hex: bytes of each side written for a run
constexpr int64_t AlikePiece = 64 * 1024;  // hex: bytes compared at once while alike
constexpr char NoNewline[] = "\\ No newline at end of file\n";

// Look-ahead sizes tried one after the other: a realignment close by is found in a small one.
constexpr int RowWindows[] = {32, 256, 2048, RealignLookAheadRows};
constexpr int64_t ByteWindows[] = {4096, 64 * 1024, RealignLookAheadBytes};

// The report, collected into pieces of OutputBytes.
class Output {
 public:
  explicit Output(const ReportSink& sink) : sink_(sink) {}
  ~Output() { Flush(); }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  bool On() const { return sink_.write != nullptr; }
  void Put(std::string_view bytes) {
    if (!On()) return;
    if (buffer_.size() + bytes.size() > static_cast<size_t>(OutputBytes)) Flush();
    if (bytes.size() >= static_cast<size_t>(OutputBytes))
      sink_.write(sink_.context, bytes);
    else
      buffer_.append(bytes);
  }
  void Put(const uint8_t* bytes, int64_t n) {
    Put(std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n)));
  }
  void Flush() {
    if (On() && !buffer_.empty()) sink_.write(sink_.context, buffer_);
    buffer_.clear();
  }

 private:
  ReportSink sink_;
  std::string buffer_;
};

// Where a walk through lines stands between two pieces of text.
struct LineWalk {
  bool lineOpen = false;  // a line has begun and not ended
  bool skipLf = false;    // a CR ended the last piece: an LF first in the next belongs to it
};

// Splits the next piece of text into lines: `piece(bytes, n, lineBegins)` for each stretch of a
// line's text and `end(cr)` after each line end (`cr`: it holds a CR).
template <typename Piece, typename End>
void WalkPiece(LineWalk& walk, const uint8_t* p, int64_t n, Piece& piece, End& end) {
  int64_t i = 0;
  if (walk.skipLf && n > 0 && p[0] == LineFeed) i = 1;
  if (n > 0) walk.skipLf = false;
  while (i < n) {
    const int64_t length = FindLineEnd(p + i, n - i);
    piece(p + i, length, !walk.lineOpen);
    walk.lineOpen = true;
    i += length;
    if (i == n) break;
    const bool cr = p[i] == CarriageReturn;
    if (cr && i + 1 == n) walk.skipLf = true;
    i += cr && i + 1 < n && p[i + 1] == LineFeed ? 2 : 1;
    end(cr);
    walk.lineOpen = false;
  }
}

// Walks the lines of [from, to) of a file, from the stream's buffer when it still holds them,
// else read again. Returns false when a read failed.
template <typename Piece, typename End>
bool WalkLines(const ByteStream& held, int64_t from, int64_t to, std::vector<uint8_t>& buffer,
               LineWalk& walk, Piece&& piece, End&& end) {
  if (held.Holds(from, to)) {
    WalkPiece(walk, held.At(from), to - from, piece, end);
    return true;
  }
  for (int64_t at = from; at < to;) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer.size()), to - at);
    const int64_t n = ReadFileAt(held.Fd(), at, buffer.data(), want);
    if (n < 0) return false;
    WalkPiece(walk, buffer.data(), n, piece, end);
    at += n;
    if (n < want) break;
  }
  return true;
}

// The lines of [from, to): every line end, and one more for a last line that has none.
int64_t LinesIn(const ByteStream& held, int64_t from, int64_t to, std::vector<uint8_t>& buffer,
                bool& failed) {
  int64_t lines = 0;
  LineWalk walk;
  failed = !WalkLines(
      held, from, to, buffer, walk, [](const uint8_t*, int64_t, bool) {}, [&](bool) { ++lines; });
  return lines + (walk.lineOpen ? 1 : 0);
}

// One side of a hunk: the whole lines it holds of one file.
struct HunkSide {
  int64_t start = 0;      // file offset of its first line
  int64_t firstLine = 1;  // that line's number
  int64_t end = 0;        // just past the last row taken into it
  int64_t lastLine = 0;   // the last row's line (firstLine - 1 while none is taken)
  bool atLineEnd = true;  // end lies at a line start: the last row taken ended its line
};

HunkSide SideFrom(int64_t lineStart, int64_t line) {
  return HunkSide{lineStart, line, lineStart, line - 1, true};
}

void Take(RowReader& reader, HunkSide& side, const Row& row) {
  side.end = row.next;
  side.lastLine = row.line;
  side.atLineEnd = row.endsLine;
  reader.Skip(row);
}

std::string LineRange(const HunkSide& side) {
  if (side.lastLine <= side.firstLine) return std::to_string(side.lastLine);
  return std::to_string(side.firstLine) + "," + std::to_string(side.lastLine);
}

class TextReport {
 public:
  TextReport(int fd1, int fd2, const ReportRules& rules, Output& out, const ScanKnobs& knobs)
      : one_(fd1, RowBufferBytes, KeptBehind),
        two_(fd2, RowBufferBytes, KeptBehind),
        size1_(FileSizeOf(fd1)),
        size2_(FileSizeOf(fd2)),
        rules_(rules),
        out_(out),
        knobs_(knobs),
        printBuffer_(PrintBufferBytes) {}

  ReportTotals Run() {
    pooling_ = !rules_.ignoreChars;
    bool poolNow = false;  // the pool only once the files have agreed for a while
    for (;;) {
      if (poolNow && !inHunk_ && !PoolAhead()) break;
      poolNow = false;
      Row a, b;
      const bool hasA = one_.PeekCompared(a, rules_.blankRowsIgnored);
      const bool hasB = two_.PeekCompared(b, rules_.blankRowsIgnored);
      if (Failed()) break;
      if (!hasA || !hasB) {
        Finish(hasA ? &a : nullptr, hasB ? &b : nullptr);
        break;
      }
      const bool equal = Equal(a, b);
      if (inHunk_ && equal && a.offset == a.lineStart && b.offset == b.lineStart &&
          side1_.atLineEnd && side2_.atLineEnd)
        Close();
      if (!inHunk_) {
        if (equal) {
          alike_ += a.next - a.offset;
          one_.Skip(a);
          two_.Skip(b);
          poolNow = pooling_ && alike_ >= AlikeBeforePool(knobs_) && a.offset > knownDifference_;
          continue;
        }
        side1_ = SideFrom(a.lineStart, a.line);
        side2_ = SideFrom(b.lineStart, b.line);
        inHunk_ = true;
      }
      if (!equal && rules_.realign && inStep_ == 0 && Realign()) continue;
      Take(one_, side1_, a);
      Take(two_, side2_, b);
      if (inStep_ > 0) --inStep_;
    }
    if (Failed() && totals_.failedFile == 0) totals_.failedFile = one_.Failed() ? 1 : 2;
    return totals_;
  }

 private:
  bool Failed() const { return one_.Failed() || two_.Failed() || totals_.failedFile != 0; }

  bool Equal(const Row& a, const Row& b) const {
    if (!RowsEqualWhen(a.data, a.length, b.data, b.length, rules_.ignoreChars)) return false;
    return rules_.ignoreChars || EndOf(a) == EndOf(b);
  }

  // Both readers stand at a row start in files that agree so far (nothing ignored): the pool
  // compares the rest and both readers move on to a row start shortly before the first
  // difference. Returns false when a read failed.
  bool PoolAhead() {
    alike_ = 0;
    const int64_t from1 = one_.Offset();
    const int64_t from2 = two_.Offset();
    const int64_t left = std::min(size1_ - from1, size2_ - from2);
    if (!ScanWorthwhile(left, knobs_)) {
      pooling_ = false;  // the files only get shorter ahead
      return true;
    }
    ScanRequest request = CompareRequest(one_.Fd(), two_.Fd(), from1, from2, left, knobs_);
    request.countText = true;
    request.keepRows = 1;  // the restart row lies inside what the files hold alike
    const ScanResult scan = RunScan(request);
    if (!scan.ran) {
      pooling_ = false;
      return true;
    }
    if (scan.failedFile != 0) {
      totals_.failedFile = scan.failedFile;
      return false;
    }
    // The walk goes on from a row start up to a block before the difference: it walks to the
    // difference, not back to the pool.
    if (scan.hit >= 0) knownDifference_ = from1 + scan.hit;
    const int64_t line1 = one_.Line();
    const int64_t lineStart1 = one_.LineStart();
    const int64_t row1 = one_.RowNumber();
    one_.Seek(from1 + scan.restartOffset, line1 + scan.restartLines,
              scan.restartLines > 0 ? from1 + scan.restartLineStart : lineStart1,
              row1 + scan.restartRows);
    // Up to the line of the difference the files agree byte for byte.
    if (scan.hit >= 0) one_.PassLinesBefore(knownDifference_);
    // File 2 moves on as far, over as many lines and rows.
    const int64_t toFileTwo = from2 - from1;
    two_.Seek(one_.Offset() + toFileTwo, two_.Line() + (one_.Line() - line1),
              one_.LineStart() == lineStart1 ? two_.LineStart() : one_.LineStart() + toFileTwo,
              two_.RowNumber() + (one_.RowNumber() - row1));
    return true;
  }

  // Whether a realignment found among `count` gathered rows of each file is the one the whole
  // look-ahead would give: every nearer place would have had its rows among them.
  bool Settled(const Realignment& found, const std::vector<std::string_view>& rows,
               bool atEnd) const {
    if (atEnd) return true;
    const int64_t sum = found.offsetOne + found.offsetTwo;
    int after = 0;  // compared rows past the sum
    for (size_t r = static_cast<size_t>(sum) + 1; r < rows.size(); ++r) {
      const auto* data = reinterpret_cast<const uint8_t*>(rows[r].data());
      if (!rules_.blankRowsIgnored || !IsBlankRow(data, static_cast<int64_t>(rows[r].size())))
        ++after;
      if (after >= RealignRunRows - 1) return true;
    }
    return false;
  }

  // The nearest places of all, tried before the search for a changed, an inserted or a deleted
  // row: (0, 1) and (1, 0), then (1, 1) (in the search's order of nearness). Near a file's end,
  // and with blank rows passed over, the search decides.
  bool NearestAtHand(Realignment& found) const {
    if (rules_.blankRowsIgnored || rows1_.size() < RealignRunRows + 1 ||
        rows2_.size() < RealignRunRows + 1)
      return false;
    const auto agree = [&](size_t i, size_t j) {
      for (size_t k = 0; k < RealignRunRows; ++k) {
        const std::string_view x = rows1_[i + k];
        const std::string_view y = rows2_[j + k];
        if (!RowsEqualWhen(reinterpret_cast<const uint8_t*>(x.data()), static_cast<int>(x.size()),
                           reinterpret_cast<const uint8_t*>(y.data()), static_cast<int>(y.size()),
                           rules_.ignoreChars))
          return false;
      }
      return true;
    };
    for (const auto& [i, j] : {std::pair<size_t, size_t>{0, 1}, {1, 0}, {1, 1}}) {
      if (agree(i, j)) {
        found = {true, static_cast<int64_t>(i), static_cast<int64_t>(j)};
        return true;
      }
    }
    return false;
  }

  // At a differing pair: takes the rows up to where the files agree again into the hunk and
  // returns true, or returns false (the pair then goes in, and the next pairs in step).
  bool Realign() {
    const TextRealignRules rules{rules_.ignoreChars, rules_.blankRowsIgnored};
    const bool withEnds = !rules_.ignoreChars;
    Realignment found;
    for (const int window : RowWindows) {
      if (!rules_.shortLooksFirst && window != RealignLookAheadRows) continue;
      bool end1 = false;
      bool end2 = false;
      one_.Gather(window, withEnds, rows1_, end1);
      two_.Gather(window, withEnds, rows2_, end2);
      if (window == RowWindows[0] && NearestAtHand(found)) break;
      found = RealignText({rows1_, end1}, {rows2_, end2}, rules);
      if (found.found && Settled(found, rows1_, end1) && Settled(found, rows2_, end2)) break;
      if (end1 && end2) break;
    }
    if (!found.found || (found.offsetOne == 0 && found.offsetTwo == 0)) {
      inStep_ = RealignLookAheadRows;
      return false;
    }
    Row r;
    for (int64_t k = 0; k < found.offsetOne && one_.Peek(r); ++k) Take(one_, side1_, r);
    for (int64_t k = 0; k < found.offsetTwo && two_.Peek(r); ++k) Take(two_, side2_, r);
    return true;
  }

  // Takes the rest of a file into its side of the hunk.
  void TakeRest(RowReader& reader, HunkSide& side) {
    const int64_t from = reader.Offset();
    const int64_t size = &reader == &one_ ? size1_ : size2_;
    if (from >= size) {
      if (side.end < size) {
        side.end = size;
        side.lastLine = reader.Line() - 1;
      }
      return;
    }
    bool failed = false;
    const int64_t lines = LinesIn(reader.Bytes(), from, size, printBuffer_, failed);
    if (failed) totals_.failedFile = &reader == &one_ ? 1 : 2;
    side.end = size;
    side.lastLine = reader.Line() + lines - 1;
  }

  // One file has no more rows to compare: the rest of both is the last hunk.
  void Finish(const Row* a, const Row* b) {
    if (!inHunk_) {
      if (a == nullptr && b == nullptr) return;
      side1_ = a != nullptr ? SideFrom(a->lineStart, a->line) : SideFrom(size1_, one_.Line());
      side2_ = b != nullptr ? SideFrom(b->lineStart, b->line) : SideFrom(size2_, two_.Line());
      inHunk_ = true;
    }
    TakeRest(one_, side1_);
    TakeRest(two_, side2_);
    if (!Failed()) Close();
  }

  void Close() {
    inHunk_ = false;
    alike_ = 0;
    inStep_ = 0;
    const int64_t n1 = side1_.lastLine - side1_.firstLine + 1;
    const int64_t n2 = side2_.lastLine - side2_.firstLine + 1;
    if (n1 <= 0 && n2 <= 0) return;
    ++totals_.runs;
    totals_.differing += std::max(n1, n2);
    if (!out_.On()) return;
    std::string header;
    if (n1 <= 0)
      header = std::to_string(side1_.firstLine - 1) + "a" + LineRange(side2_);
    else if (n2 <= 0)
      header = LineRange(side1_) + "d" + std::to_string(side2_.firstLine - 1);
    else
      header = LineRange(side1_) + "c" + LineRange(side2_);
    header += '\n';
    out_.Put(header);
    if (n1 > 0) WriteLines(one_, side1_, "< ", 1);
    if (n1 > 0 && n2 > 0) out_.Put("---\n");
    if (n2 > 0) WriteLines(two_, side2_, "> ", 2);
  }

  void WriteLines(const RowReader& reader, const HunkSide& side, std::string_view prefix,
                  int file) {
    LineWalk walk;
    const bool ok = WalkLines(
        reader.Bytes(), side.start, side.end, printBuffer_, walk,
        [&](const uint8_t* bytes, int64_t n, bool begins) {
          if (begins) out_.Put(prefix);
          out_.Put(bytes, n);
        },
        [&](bool cr) { out_.Put(cr ? "\r\n" : "\n"); });  // a lone CR too: patch knows only LF
    if (!ok) totals_.failedFile = file;
    if (walk.lineOpen) {
      out_.Put("\n");
      out_.Put(NoNewline);
    }
  }

  RowReader one_;
  RowReader two_;
  int64_t size1_;
  int64_t size2_;
  const ReportRules& rules_;
  Output& out_;
  ScanKnobs knobs_;
  ReportTotals totals_;
  bool pooling_ = false;  // long alike stretches still go to the pool
  bool inHunk_ = false;
  HunkSide side1_;
  HunkSide side2_;
  int64_t alike_ = 0;             // bytes of file 1 in alike pairs since the last hunk
  int64_t inStep_ = 0;            // pairs still to take in step after a realignment found nothing
  int64_t knownDifference_ = -1;  // file 1 offset of the difference the last pool scan found
  std::vector<std::string_view> rows1_;
  std::vector<std::string_view> rows2_;
  std::vector<uint8_t> printBuffer_;
};

// ---------------------------------------------------------------------------------------------
// Hex

// A run of differing bytes as the report writes it.
struct ByteRun {
  int64_t offset1 = 0;
  int64_t offset2 = 0;
  int64_t length = 0;
  bool has1 = true;  // the side holds the run's bytes (false: "-")
  bool has2 = true;
  uint8_t shown1[RunBytesShown] = {};
  uint8_t shown2[RunBytesShown] = {};
};

void AppendHex(std::string& line, const uint8_t* bytes, int64_t length, bool has) {
  if (!has) {
    line += '-';
    return;
  }
  static constexpr char Digits[] = "0123456789abcdef";
  for (int64_t k = 0; k < std::min<int64_t>(length, RunBytesShown); ++k) {
    line += Digits[bytes[k] >> 4];
    line += Digits[bytes[k] & 15];
  }
  if (length > RunBytesShown) line += "...";
}

class HexReport {
 public:
  HexReport(int fd1, int fd2, const ReportRules& rules, Output& out, const ScanKnobs& knobs)
      : one_(fd1, ByteBufferBytes),
        two_(fd2, ByteBufferBytes),
        size1_(FileSizeOf(fd1)),
        size2_(FileSizeOf(fd2)),
        rules_(rules),
        out_(out),
        knobs_(knobs) {}

  ReportTotals Run() {
    pooling_ = !rules_.ignoreChars;
    bool poolNow = false;  // the pool only once the files have agreed for a while
    for (;;) {
      if (poolNow && !open_ && !PoolAhead()) break;
      poolNow = false;
      const bool hasA = NextCompared(one_);
      const bool hasB = NextCompared(two_);
      if (Failed()) break;
      if (!hasA || !hasB) {
        CloseRun();
        Tail(hasA, hasB);
        break;
      }
      if (!rules_.ignoreChars && !open_) {
        // Nothing differs yet: the bytes both files hold alike are passed a piece at a time.
        const int64_t n = std::min(one_.Ensure(AlikePiece), two_.Ensure(AlikePiece));
        const int64_t same = CommonPrefix(one_.Here(), two_.Here(), n);
        if (same > 0) {
          Alike(same);
          poolNow = pooling_ && alike_ >= AlikeBeforePool(knobs_);
          continue;
        }
      }
      const uint8_t x = *one_.Here();
      const uint8_t y = *two_.Here();
      if (x == y) {
        Alike(1);
        continue;
      }
      if (rules_.realign && inStep_ == 0 && !open_ && Realign()) continue;
      AddPair(one_.Offset(), two_.Offset(), x, y);
      one_.Skip(1);
      two_.Skip(1);
      if (inStep_ > 0) --inStep_;
    }
    if (Failed() && totals_.failedFile == 0) totals_.failedFile = one_.Failed() ? 1 : 2;
    return totals_;
  }

 private:
  bool Failed() const { return one_.Failed() || two_.Failed() || totals_.failedFile != 0; }
  bool Ignored(uint8_t c) const { return rules_.ignoreChars && rules_.ignoreSet.test(c); }

  // Moves a stream to its next compared byte; false at the file's end.
  bool NextCompared(ByteStream& s) {
    for (;;) {
      const int64_t available = s.Ensure(1);
      if (available <= 0) return false;
      if (!rules_.ignoreChars) return true;
      const uint8_t* p = s.Here();
      int64_t i = 0;
      while (i < available && Ignored(p[i])) ++i;
      s.Skip(i);
      if (i < available) return true;
    }
  }

  void Alike(int64_t n) {
    CloseRun();
    one_.Skip(n);
    two_.Skip(n);
    alike_ += n;
    inStep_ = std::max<int64_t>(inStep_ - n, 0);
  }

  // Both streams stand where the files agree so far: the pool compares the rest and both move
  // on to the first difference. Returns false when a read failed.
  bool PoolAhead() {
    alike_ = 0;
    const int64_t from1 = one_.Offset();
    const int64_t from2 = two_.Offset();
    const int64_t left = std::min(size1_ - from1, size2_ - from2);
    if (!ScanWorthwhile(left, knobs_)) {
      pooling_ = false;
      return true;
    }
    const ScanResult scan =
        RunScan(CompareRequest(one_.Fd(), two_.Fd(), from1, from2, left, knobs_));
    if (!scan.ran) {
      pooling_ = false;
      return true;
    }
    if (scan.failedFile != 0) {
      totals_.failedFile = scan.failedFile;
      return false;
    }
    const int64_t alike = scan.hit >= 0 ? scan.hit : scan.clean;
    one_.Seek(from1 + alike);
    two_.Seek(from2 + alike);
    inStep_ = std::max<int64_t>(inStep_ - alike, 0);
    return true;
  }

  void AddPair(int64_t offset1, int64_t offset2, uint8_t x, uint8_t y) {
    if (!open_) {
      run_ = ByteRun{};
      run_.offset1 = offset1;
      run_.offset2 = offset2;
      open_ = true;
    }
    if (run_.length < RunBytesShown) {
      run_.shown1[run_.length] = x;
      run_.shown2[run_.length] = y;
    }
    ++run_.length;
  }

  void CloseRun() {
    if (!open_) return;
    open_ = false;
    alike_ = 0;
    WriteRun(run_);
  }

  void WriteRun(const ByteRun& run) {
    ++totals_.runs;
    totals_.differing += run.length;
    if (!out_.On()) return;
    char offsets[48];
    std::snprintf(offsets, sizeof offsets, "%08" PRIx64 " %08" PRIx64 " %" PRId64 " ",
                  static_cast<uint64_t>(run.offset1), static_cast<uint64_t>(run.offset2),
                  run.length);
    std::string line = offsets;
    AppendHex(line, run.shown1, run.length, run.has1);
    line += ' ';
    AppendHex(line, run.shown2, run.length, run.has2);
    line += '\n';
    out_.Put(line);
  }

  // A run of the compared bytes of bytes[from, to) that only one file holds.
  void WriteOneSided(std::span<const uint8_t> bytes, int64_t from, int64_t to, int64_t offset,
                     int64_t otherOffset, bool fileOne) {
    ByteRun run;
    run.has1 = fileOne;
    run.has2 = !fileOne;
    uint8_t* shown = fileOne ? run.shown1 : run.shown2;
    bool first = true;
    for (int64_t k = from; k < to; ++k) {
      if (Ignored(bytes[static_cast<size_t>(k)])) continue;
      if (first) {
        (fileOne ? run.offset1 : run.offset2) = offset + k;
        first = false;
      }
      if (run.length < RunBytesShown) shown[run.length] = bytes[static_cast<size_t>(k)];
      ++run.length;
    }
    if (run.length == 0) return;
    (fileOne ? run.offset2 : run.offset1) = otherOffset;
    WriteRun(run);
  }

  // Up to `count` bytes of a file from its stream's place on, in the stream's buffer; `atEnd`
  // when the file ends within them.
  static std::span<const uint8_t> Gather(ByteStream& s, int64_t count, bool& atEnd) {
    const int64_t held = s.Ensure(count);
    atEnd = held < count;
    return {s.Here(), static_cast<size_t>(std::min(held, count))};
  }

  // Whether a realignment found among the gathered bytes is the one the whole look-ahead would
  // give: every nearer anchor would have had its bytes among them.
  bool Settled(const Realignment& found, std::span<const uint8_t> bytes, bool atEnd) const {
    if (atEnd) return true;
    const int64_t sum = found.offsetOne + found.offsetTwo;
    int64_t after = 0;
    for (auto k = static_cast<size_t>(sum) + 1; k < bytes.size(); ++k) {
      if (!Ignored(bytes[k])) ++after;
      if (after >= RealignAnchorBytes - 1) return true;
    }
    return false;
  }

  // The nearest anchors of all, tried before the search, in its order of nearness: the sums up
  // to NearSum. Only with nothing ignored and both files well past them.
  bool NearestAtHand(std::span<const uint8_t> one, std::span<const uint8_t> two,
                     Realignment& found) const {
    constexpr int64_t NearSum = 16;
    constexpr auto Needed = static_cast<size_t>(NearSum + RealignAnchorBytes);
    if (rules_.ignoreChars || one.size() < Needed || two.size() < Needed) return false;
    for (int64_t sum = 1; sum <= NearSum; ++sum) {
      for (int64_t gap = sum % 2; gap <= sum; gap += 2) {
        for (const int64_t i : {(sum - gap) / 2, (sum + gap) / 2}) {
          const uint8_t* a = one.data() + i;
          if (std::memcmp(a, two.data() + (sum - i), RealignAnchorBytes) == 0 &&
              std::memcmp(a, a + 1, RealignAnchorBytes - 1) != 0) {
            found = {true, i, sum - i};
            return true;
          }
          if (gap == 0) break;
        }
      }
    }
    return false;
  }

  // At a differing pair: writes the runs up to where the files agree again and returns true, or
  // returns false (the pair then goes into a run, and the next pairs in step).
  bool Realign() {
    const int64_t p1 = one_.Offset();
    const int64_t p2 = two_.Offset();
    const HexRealignRules rules{rules_.ignoreChars, rules_.ignoreSet};
    Realignment found;
    std::span<const uint8_t> bytes1;
    std::span<const uint8_t> bytes2;
    for (const int64_t window : ByteWindows) {
      if (!rules_.shortLooksFirst && window != RealignLookAheadBytes) continue;
      bool end1 = false;
      bool end2 = false;
      bytes1 = Gather(one_, window, end1);
      bytes2 = Gather(two_, window, end2);
      if (Failed()) return false;
      if (window == ByteWindows[0] && NearestAtHand(bytes1, bytes2, found)) break;
      found = RealignHex({bytes1, end1}, {bytes2, end2}, rules);
      if (found.found && Settled(found, bytes1, end1) && Settled(found, bytes2, end2)) break;
      if (end1 && end2) break;
    }
    const int64_t i = found.offsetOne;
    const int64_t j = found.offsetTwo;
    if (!found.found || (i == 0 && j == 0)) {
      inStep_ = RealignLookAheadBytes;
      return false;
    }
    // The pairs in step while both files have bytes before the agreeing ones, then the rest.
    int64_t x = 0;
    int64_t y = 0;
    for (;;) {
      while (x < i && Ignored(bytes1[static_cast<size_t>(x)])) ++x;
      while (y < j && Ignored(bytes2[static_cast<size_t>(y)])) ++y;
      if (x >= i || y >= j) break;
      const uint8_t a = bytes1[static_cast<size_t>(x)];
      const uint8_t b = bytes2[static_cast<size_t>(y)];
      if (a == b)
        CloseRun();
      else
        AddPair(p1 + x, p2 + y, a, b);
      ++x;
      ++y;
    }
    CloseRun();
    WriteOneSided(bytes1, x, i, p1, p2 + j, true);
    WriteOneSided(bytes2, y, j, p2, p1 + i, false);
    one_.Seek(p1 + i);
    two_.Seek(p2 + j);
    alike_ = 0;
    return true;
  }

  // One file has no more bytes to compare: the rest of the other is the last run.
  void Tail(bool hasA, bool hasB) {
    if (hasA == hasB) return;
    ByteStream& s = hasA ? one_ : two_;
    ByteRun run;
    run.has1 = hasA;
    run.has2 = hasB;
    run.offset1 = hasA ? s.Offset() : size1_;
    run.offset2 = hasB ? s.Offset() : size2_;
    uint8_t* shown = hasA ? run.shown1 : run.shown2;
    for (;;) {
      const int64_t available = s.Ensure(AlikePiece);
      if (available <= 0) break;
      const uint8_t* p = s.Here();
      if (!rules_.ignoreChars && run.length >= RunBytesShown) {
        run.length += available;
      } else {
        for (int64_t k = 0; k < available; ++k) {
          if (Ignored(p[k])) continue;
          if (run.length < RunBytesShown) shown[run.length] = p[k];
          ++run.length;
        }
      }
      s.Skip(available);
    }
    if (!Failed()) WriteRun(run);
  }

  ByteStream one_;
  ByteStream two_;
  int64_t size1_;
  int64_t size2_;
  const ReportRules& rules_;
  Output& out_;
  ScanKnobs knobs_;
  ReportTotals totals_;
  bool pooling_ = false;
  bool open_ = false;  // run_ is going on
  ByteRun run_;
  int64_t alike_ = 0;   // alike pairs since the last run
  int64_t inStep_ = 0;  // pairs still to take in step after a realignment found nothing
};

}  // namespace

ReportTotals WriteReport(int fd1, int fd2, const ReportRules& rules, const ReportSink& sink,
                         const ScanKnobs& knobs) {
  Output out(sink);
  if (rules.text) {
    TextReport report(fd1, fd2, rules, out, knobs);
    return report.Run();
  }
  HexReport report(fd1, fd2, rules, out, knobs);
  return report.Run();
}
