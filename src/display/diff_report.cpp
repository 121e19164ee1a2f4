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
#include "platform/files.h"
#include "windows/file_stream.h"
#include "windows/pair_walker.h"
#include "windows/text_rows.h"

// The report is a visitor of the one pair walker: it gathers each run of differing pairs into a
// hunk (text) or a run line (hex) and writes it once the run ends. A hunk's lines are written
// from the reader's buffer when it still holds them, else read a second time, so nothing of a
// hunk is kept.

namespace {

constexpr int64_t OutputBytes = 64 * 1024;  // the report is handed on in pieces this big
// The readers' buffers hold the look-ahead of a realignment (reads fill them only as far as
// needed) and what lies shortly behind, for the hunk being written.
constexpr int64_t KeptBehind = 64 * 1024;
constexpr int64_t RowLookAheadBytes = RealignLookAheadRows * int64_t{RowBytesNeeded};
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

// What a hunk's bytes were when they were read: a hash of them from a place on (FNV-1a, which
// does not depend on how the bytes are cut into pieces).
struct BytesSeen {
  int64_t from = -1;  // where the hashed bytes begin (-1: none yet)
  uint64_t hash = 0xCBF29CE484222325ull;
  void Add(const uint8_t* bytes, int64_t n) {
    for (int64_t k = 0; k < n; ++k) hash = (hash ^ bytes[k]) * 0x100000001B3ull;
  }
};

// How a walk through the lines of [from, to) went.
enum class LinesRead : uint8_t { Whole, Failed, Short };

// Walks the lines of [from, to) of a file, from the stream's buffer when it still holds them,
// else read again; the bytes from `seen.from` on go into its hash (when `seen` is given).
// Short: the file ended before `to`.
template <typename Piece, typename End>
LinesRead WalkLines(const ByteStream& held, int64_t from, int64_t to, std::vector<uint8_t>& buffer,
                    LineWalk& walk, BytesSeen* seen, Piece&& piece, End&& end) {
  const auto note = [seen](const uint8_t* bytes, int64_t at, int64_t n) {
    if (seen == nullptr || at + n <= seen->from) return;
    const int64_t skip = std::max<int64_t>(seen->from - at, 0);
    seen->Add(bytes + skip, n - skip);
  };
  if (held.Holds(from, to)) {
    note(held.At(from), from, to - from);
    WalkLinePiece(walk, held.At(from), to - from, piece, end);
    return LinesRead::Whole;
  }
  for (int64_t at = from; at < to;) {
    const int64_t want = std::min<int64_t>(static_cast<int64_t>(buffer.size()), to - at);
    const int64_t n = ReadFileAt(held.Fd(), at, buffer.data(), want);
    if (n < 0) return LinesRead::Failed;
    note(buffer.data(), at, n);
    WalkLinePiece(walk, buffer.data(), n, piece, end);
    at += n;
    if (n < want) return LinesRead::Short;
  }
  return LinesRead::Whole;
}

// The lines of [from, to): every line end, and one more for a last line that has none.
int64_t LinesIn(const ByteStream& held, int64_t from, int64_t to, std::vector<uint8_t>& buffer,
                BytesSeen* seen, LinesRead& read) {
  int64_t lines = 0;
  LineWalk walk;
  read = WalkLines(
      held, from, to, buffer, walk, seen, [](const uint8_t*, int64_t, bool) {},
      [&](bool) { ++lines; });
  return lines + (walk.lineOpen ? 1 : 0);
}

// One side of a hunk: the whole lines it holds of one file.
struct HunkSide {
  int64_t start = 0;      // file offset of its first line
  int64_t firstLine = 1;  // that line's number
  int64_t end = 0;        // just past the last row taken into it
  int64_t lastLine = 0;   // the last row's line (firstLine - 1 while none is taken)
  bool atLineEnd = true;  // end lies at a line start: the last row taken ended its line
  BytesSeen seen;         // the bytes taken into it, as the compared rows held them
};

HunkSide SideFrom(int64_t lineStart, int64_t line) {
  return HunkSide{lineStart, line, lineStart, line - 1, true, BytesSeen{}};
}

// Takes a row into its side of the hunk (its bytes, line end included, lie at row.data).
void Extend(HunkSide& side, const Row& row) {
  if (side.seen.from < 0) side.seen.from = row.offset;
  side.seen.Add(row.data, row.next - row.offset);
  side.end = row.next;
  side.lastLine = row.line;
  side.atLineEnd = row.endsLine;
}

std::string LineRange(const HunkSide& side) {
  if (side.lastLine <= side.firstLine) return std::to_string(side.lastLine);
  return std::to_string(side.firstLine) + "," + std::to_string(side.lastLine);
}

// The walk of a report: the whole of both files, each reader keeping what lies shortly behind.
PairWalkRequest ReportWalk(int fd1, int fd2, const CompareRules& rules, int64_t lookAhead,
                           const ScanKnobs& knobs) {
  PairWalkRequest request;
  request.fd1 = fd1;
  request.fd2 = fd2;
  request.rules = rules;
  // Rows with other line ends differ, so that the hunks hold every byte in which the files do.
  request.rules.lineEnds = rules.text && !rules.ignoreChars;
  request.knobs = knobs;
  request.lookAhead = lookAhead;
  request.keptBehind = KeptBehind;
  return request;
}

class TextReport {
 public:
  TextReport(int fd1, int fd2, const CompareRules& rules, const ReportOptions& options, Output& out,
             const ScanKnobs& knobs)
      : walker_(ReportWalk(fd1, fd2, rules, RowLookAheadBytes, knobs)),
        one_(walker_.Rows(1)),
        two_(walker_.Rows(2)),
        size1_(FileSizeOf(fd1)),
        size2_(FileSizeOf(fd2)),
        rules_(walker_.Rules()),
        options_(options),
        out_(out),
        printBuffer_(PrintBufferBytes) {}

  ReportTotals Run() {
    const PairWalkEnd end = walker_.Walk(PairVisitor{this, Alike, Differs, MayPool});
    if (end.failedFile != 0) {
      totals_.failedFile = end.failedFile;
      return totals_;
    }
    if (totals_.changedFile != 0) return totals_;
    Row a, b;
    const bool hasA = end.more1 && one_.PeekCompared(a, rules_.blankRowsIgnored);
    const bool hasB = end.more2 && two_.PeekCompared(b, rules_.blankRowsIgnored);
    Finish(hasA ? &a : nullptr, hasB ? &b : nullptr);
    if (Failed() && totals_.failedFile == 0) totals_.failedFile = one_.Failed() ? 1 : 2;
    return totals_;
  }

 private:
  bool Failed() const { return one_.Failed() || two_.Failed() || totals_.failedFile != 0; }

  static bool MayPool(void* context) { return !static_cast<TextReport*>(context)->inHunk_; }

  // An alike pair: in a hunk it goes in, unless the hunk ends before it (where both files
  // stand at a line start).
  static void Alike(void* context, const PairEvent& event) {
    auto& report = *static_cast<TextReport*>(context);
    if (!report.inHunk_ || event.row1 == nullptr) return;
    const Row& a = *event.row1;
    const Row& b = *event.row2;
    if (a.offset == a.lineStart && b.offset == b.lineStart && report.side1_.atLineEnd &&
        report.side2_.atLineEnd) {
      report.Close();
      return;
    }
    report.TakeInStep(a, b);
  }

  static PairNext Differs(void* context, PairWalker&, const PairEvent& event) {
    auto& report = *static_cast<TextReport*>(context);
    if (report.totals_.changedFile != 0) return PairNext::Stop;
    const Row& a = *event.row1;
    const Row& b = *event.row2;
    if (!report.inHunk_) {
      report.side1_ = SideFrom(a.lineStart, a.line);
      report.side2_ = SideFrom(b.lineStart, b.line);
      report.inHunk_ = true;
    }
    if (report.options_.realign && report.inStep_ == 0 && report.Realign()) return PairNext::Moved;
    report.TakeInStep(a, b);
    return PairNext::InStep;
  }

  void TakeInStep(const Row& a, const Row& b) {
    Extend(side1_, a);
    Extend(side2_, b);
    if (inStep_ > 0) --inStep_;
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
      if (!RowPassedOver(rules_, data, static_cast<int64_t>(rows[r].size()))) ++after;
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
        if (!RowsAlike(rules_, reinterpret_cast<const uint8_t*>(x.data()),
                       static_cast<int64_t>(x.size()), reinterpret_cast<const uint8_t*>(y.data()),
                       static_cast<int64_t>(y.size())))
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
    Realignment found;
    bool end1 = false;
    bool end2 = false;
    for (const int window : RowWindows) {
      if (!options_.shortLooksFirst && window != RealignLookAheadRows) continue;
      walker_.GatherRows(window, rows1_, end1, rows2_, end2);
      if (window == RowWindows[0] && NearestAtHand(found)) break;
      found = RealignText({rows1_, end1}, {rows2_, end2}, rules_);
      if (found.found && Settled(found, rows1_, end1) && Settled(found, rows2_, end2)) break;
      if (end1 && end2) break;
    }
    if (!found.found) {
      // Nothing within the look-ahead. A file whose look-ahead is full and that has more left
      // than the other by at least half of it most likely had more inserted than the search can
      // see past: that half goes into the hunk, and the search begins again behind it.
      const int64_t left1 = size1_ - one_.Offset();
      const int64_t left2 = size2_ - two_.Offset();
      const size_t half2 = rows2_.size() / 2;
      const size_t half1 = rows1_.size() / 2;
      if (!end2 && half2 > 0 && left2 - left1 >= Extent(rows2_, half2))
        return TakeRows(two_, side2_, half2);
      if (!end1 && half1 > 0 && left1 - left2 >= Extent(rows1_, half1))
        return TakeRows(one_, side1_, half1);
    }
    if (!found.found || (found.offsetOne == 0 && found.offsetTwo == 0)) {
      inStep_ = RealignLookAheadRows;
      return false;
    }
    TakeRows(one_, side1_, static_cast<size_t>(found.offsetOne));
    return TakeRows(two_, side2_, static_cast<size_t>(found.offsetTwo));
  }

  // The bytes that the first `count` gathered rows span in their file.
  static int64_t Extent(const std::vector<std::string_view>& rows, size_t count) {
    if (count == 0) return 0;
    return (rows[count - 1].data() + rows[count - 1].size()) - rows.front().data();
  }

  // Takes `count` rows of a file from where its reader stands into its side of the hunk.
  static bool TakeRows(RowReader& reader, HunkSide& side, size_t count) {
    Row r;
    for (size_t k = 0; k < count && reader.Peek(r); ++k) {
      Extend(side, r);
      reader.Skip(r);
    }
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
    if (side.seen.from < 0) side.seen.from = from;
    LinesRead read = LinesRead::Whole;
    // The bytes seen matter only to a hunk that is written.
    BytesSeen* seen = out_.On() ? &side.seen : nullptr;
    const int64_t lines = LinesIn(reader.Bytes(), from, size, printBuffer_, seen, read);
    const int file = &reader == &one_ ? 1 : 2;
    if (read == LinesRead::Failed) totals_.failedFile = file;
    if (read == LinesRead::Short) totals_.changedFile = file;  // shorter than when it began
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
    if (!Failed() && totals_.changedFile == 0) Close();
  }

  void Close() {
    inHunk_ = false;
    inStep_ = 0;
    if (totals_.changedFile != 0) return;
    const int64_t n1 = side1_.lastLine - side1_.firstLine + 1;
    const int64_t n2 = side2_.lastLine - side2_.firstLine + 1;
    if (n1 <= 0 && n2 <= 0) return;
    if (out_.On() && (!Unchanged(one_, side1_, n1, 1) || !Unchanged(two_, side2_, n2, 2))) return;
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

  // Whether a side's lines, when they must be read again to be written, are still the ones that
  // were compared: as many lines, and the same bytes. Otherwise the file changed under the
  // report, which stops before this hunk.
  bool Unchanged(const RowReader& reader, const HunkSide& side, int64_t lines, int file) {
    if (lines <= 0 || reader.Bytes().Holds(side.start, side.end)) return true;
    BytesSeen again;
    again.from = side.seen.from;
    LinesRead read = LinesRead::Whole;
    const int64_t found = LinesIn(reader.Bytes(), side.start, side.end, printBuffer_, &again, read);
    if (read == LinesRead::Failed) {
      totals_.failedFile = file;
      return false;
    }
    // Blank rows passed over went into no hash: with them only the lines are compared.
    const bool sameBytes = rules_.blankRowsIgnored || again.hash == side.seen.hash;
    if (read == LinesRead::Short || found != lines || !sameBytes) {
      totals_.changedFile = file;
      return false;
    }
    return true;
  }

  void WriteLines(const RowReader& reader, const HunkSide& side, std::string_view prefix,
                  int file) {
    LineWalk walk;
    const LinesRead read = WalkLines(
        reader.Bytes(), side.start, side.end, printBuffer_, walk, nullptr,
        [&](const uint8_t* bytes, int64_t n, bool begins) {
          if (begins) out_.Put(prefix);
          out_.Put(bytes, n);
        },
        [&](bool cr) { out_.Put(cr ? "\r\n" : "\n"); });  // a lone CR too: patch knows only LF
    if (read == LinesRead::Failed) totals_.failedFile = file;
    if (read == LinesRead::Short) totals_.changedFile = file;  // cut short since it was checked
    if (walk.lineOpen) {
      out_.Put("\n");
      out_.Put(NoNewline);
    }
  }

  PairWalker walker_;
  RowReader& one_;
  RowReader& two_;
  int64_t size1_;
  int64_t size2_;
  const CompareRules& rules_;
  ReportOptions options_;
  Output& out_;
  ReportTotals totals_;
  bool inHunk_ = false;
  HunkSide side1_;
  HunkSide side2_;
  int64_t inStep_ = 0;  // pairs still to take in step after a realignment found nothing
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
  HexReport(int fd1, int fd2, const CompareRules& rules, const ReportOptions& options, Output& out,
            const ScanKnobs& knobs)
      : walker_(ReportWalk(fd1, fd2, rules, RealignLookAheadBytes, knobs)),
        one_(walker_.Bytes(1)),
        two_(walker_.Bytes(2)),
        size1_(FileSizeOf(fd1)),
        size2_(FileSizeOf(fd2)),
        rules_(walker_.Rules()),
        options_(options),
        out_(out) {}

  ReportTotals Run() {
    const PairWalkEnd end = walker_.Walk(PairVisitor{this, Alike, Differs, MayPool});
    if (end.failedFile != 0) {
      totals_.failedFile = end.failedFile;
      return totals_;
    }
    CloseRun();
    Tail(end.more1, end.more2);
    FlushPending();
    if (Failed() && totals_.failedFile == 0) totals_.failedFile = one_.Failed() ? 1 : 2;
    return totals_;
  }

 private:
  bool Failed() const { return one_.Failed() || two_.Failed() || totals_.failedFile != 0; }
  bool Ignored(uint8_t c) const { return PassedOver(rules_, c); }

  static bool MayPool(void* context) { return !static_cast<HexReport*>(context)->open_; }

  static void Alike(void* context, const PairEvent& event) {
    auto& report = *static_cast<HexReport*>(context);
    report.CloseRun();
    report.inStep_ = std::max<int64_t>(report.inStep_ - event.pairs, 0);
  }

  static PairNext Differs(void* context, PairWalker&, const PairEvent& event) {
    auto& report = *static_cast<HexReport*>(context);
    if (report.options_.realign && report.inStep_ == 0 && !report.open_ && report.Realign())
      return PairNext::Moved;
    for (int64_t k = 0; k < event.pairs; ++k)
      report.AddPair(event.at.offset1 + k, event.at.offset2 + k, event.bytes1[k], event.bytes2[k]);
    report.inStep_ = std::max<int64_t>(report.inStep_ - event.pairs, 0);
    return PairNext::InStep;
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
    WriteRun(run_);
  }

  // Writes a run, or keeps it open when it may grow (a one-sided run whose file goes on into the
  // next one); a run that goes on the one kept open joins it.
  void WriteRun(const ByteRun& run, bool mayGrow = false) {
    if (pendingOpen_ && Continues(pending_, run)) {
      pending_.length += run.length;
      return;
    }
    FlushPending();
    if (mayGrow) {
      pending_ = run;
      pendingOpen_ = true;
      return;
    }
    Emit(run);
  }

  // Whether a one-sided run begins where the one kept open ends, in the same file.
  static bool Continues(const ByteRun& open, const ByteRun& run) {
    if (open.has1 != run.has1 || open.has2 != run.has2 || run.has1 == run.has2) return false;
    return run.has1 ? run.offset1 == open.offset1 + open.length && run.offset2 == open.offset2
                    : run.offset2 == open.offset2 + open.length && run.offset1 == open.offset1;
  }

  void FlushPending() {
    if (!pendingOpen_) return;
    pendingOpen_ = false;
    Emit(pending_);
  }

  void Emit(const ByteRun& run) {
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
                     int64_t otherOffset, bool fileOne, bool mayGrow = false) {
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
    WriteRun(run, mayGrow);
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
    Realignment found;
    std::span<const uint8_t> bytes1;
    std::span<const uint8_t> bytes2;
    bool end1 = false;
    bool end2 = false;
    for (const int64_t window : ByteWindows) {
      if (!options_.shortLooksFirst && window != RealignLookAheadBytes) continue;
      bytes1 = walker_.GatherBytes(1, window, end1);
      bytes2 = walker_.GatherBytes(2, window, end2);
      if (Failed()) return false;
      if (window == ByteWindows[0] && NearestAtHand(bytes1, bytes2, found)) break;
      found = RealignHex({bytes1, end1}, {bytes2, end2}, rules_);
      if (found.found && Settled(found, bytes1, end1) && Settled(found, bytes2, end2)) break;
      if (end1 && end2) break;
    }
    if (!found.found && !rules_.ignoreChars) {
      // Nothing within the look-ahead: as in the text view, half the full look-ahead of a file
      // that has more left than the other by at least that much is a run of its own, which the
      // runs that follow it in that file go on.
      const int64_t left1 = size1_ - p1;
      const int64_t left2 = size2_ - p2;
      const auto half1 = static_cast<int64_t>(bytes1.size()) / 2;
      const auto half2 = static_cast<int64_t>(bytes2.size()) / 2;
      const bool takeTwo = !end2 && half2 > 0 && left2 - left1 >= half2;
      const bool takeOne = !takeTwo && !end1 && half1 > 0 && left1 - left2 >= half1;
      if (takeTwo || takeOne) {
        const int64_t half = takeTwo ? half2 : half1;
        WriteOneSided(takeTwo ? bytes2 : bytes1, 0, half, takeTwo ? p2 : p1, takeTwo ? p1 : p2,
                      takeOne, true);
        (takeTwo ? two_ : one_).Seek((takeTwo ? p2 : p1) + half);
        return true;
      }
    }
    const int64_t i = found.offsetOne;
    const int64_t j = found.offsetTwo;
    if (!found.found || (i == 0 && j == 0)) {
      inStep_ = RealignLookAheadBytes;
      return false;
    }
    // The one-sided run of |i - j| bytes goes where it leaves the fewer differing pairs: at the
    // end of the gap (the pairs in step first), or at its start (when nothing is passed over).
    if (!rules_.ignoreChars && i != j) {
      const int64_t common = std::min(i, j);
      const int64_t skip1 = i - common;
      const int64_t skip2 = j - common;
      int64_t differAtEnd = 0;
      int64_t differAtStart = 0;
      for (int64_t k = 0; k < common; ++k) {
        const auto at = static_cast<size_t>(k);
        differAtEnd += bytes1[at] != bytes2[at] ? 1 : 0;
        differAtStart +=
            bytes1[at + static_cast<size_t>(skip1)] != bytes2[at + static_cast<size_t>(skip2)] ? 1
                                                                                               : 0;
      }
      if (differAtStart < differAtEnd) {
        WriteOneSided(bytes1, 0, skip1, p1, p2, true);
        WriteOneSided(bytes2, 0, skip2, p2, p1, false);
        for (int64_t k = 0; k < common; ++k) {
          const uint8_t a = bytes1[static_cast<size_t>(skip1 + k)];
          const uint8_t b = bytes2[static_cast<size_t>(skip2 + k)];
          if (a == b)
            CloseRun();
          else
            AddPair(p1 + skip1 + k, p2 + skip2 + k, a, b);
        }
        CloseRun();
        one_.Seek(p1 + i);
        two_.Seek(p2 + j);
        return true;
      }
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

  PairWalker walker_;
  ByteStream& one_;
  ByteStream& two_;
  int64_t size1_;
  int64_t size2_;
  const CompareRules& rules_;
  ReportOptions options_;
  Output& out_;
  ReportTotals totals_;
  bool open_ = false;  // run_ is going on
  ByteRun run_;
  bool pendingOpen_ = false;  // pending_ is written once no run goes on it
  ByteRun pending_;
  int64_t inStep_ = 0;  // pairs still to take in step after a realignment found nothing
};

}  // namespace

ReportTotals WriteReport(int fd1, int fd2, const CompareRules& rules, const ReportOptions& options,
                         const ReportSink& sink, const ScanKnobs& knobs) {
  Output out(sink);
  if (rules.text) {
    TextReport report(fd1, fd2, rules, options, out, knobs);
    return report.Run();
  }
  HexReport report(fd1, fd2, rules, options, out, knobs);
  return report.Run();
}
