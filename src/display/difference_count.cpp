#include "display/difference_count.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "display/row_compare.h"
#include "platform/files.h"
#include "windows/block_scan.h"
#include "windows/file_stream.h"
#include "windows/long_scan.h"
#include "windows/text_rows.h"

// The count walks both files pair by pair, as the next-mismatch search would if it never
// stopped, reading each file sequentially in large pieces into a buffer of its own. Runs of
// bytes both files hold alike (hex, nothing ignored) are passed over a piece at a time.

namespace {

constexpr int64_t StreamBytes = int64_t{1} << 20;  // the read buffer of each file
constexpr int64_t EqualPiece = 4096;               // hex: bytes compared as one piece first
constexpr int64_t RowsPerLook = 1024;              // text: rows between two looks for a key

// The rows of a file from a row start on (the count has no use for where lines begin).
std::unique_ptr<RowReader> RowsFrom(int fd, int64_t offset, int64_t line, int64_t row) {
  auto rows = std::make_unique<RowReader>(fd, StreamBytes);
  rows->Seek(offset, line, offset, row);
  return rows;
}

// What the walk does with each pair: counts it, or stops at the first difference it looks for.
class Tally {
 public:
  Tally(const CountStart& start, int64_t lookFrom, DifferenceCount* count)
      : start_(start), lookFrom_(lookFrom), count_(count) {}

  // Notes `n` pairs alike from file 1 offset `offset1` on.
  void Alike(int64_t offset1, int64_t n) {
    previousDiffered_ = false;
    if (count_ == nullptr) return;
    while (n > 0) {
      const int slice = SliceOf(start_, offset1);
      const int64_t upTo = slice + 1 < start_.slices ? SliceBegin(start_, slice + 1) : offset1 + n;
      const int64_t part = std::clamp<int64_t>(upTo - offset1, 1, n);
      count_->comparedIn[static_cast<size_t>(slice)] += part;
      offset1 += part;
      n -= part;
    }
  }
  // Notes `n` alike row pairs whose file 1 rows begin in slice `slice`.
  void AlikeRows(int slice, int64_t n) {
    if (n <= 0) return;
    previousDiffered_ = false;
    if (count_ != nullptr) count_->comparedIn[static_cast<size_t>(slice)] += n;
  }
  // Notes one differing pair; returns true when the walk should stop at it.
  bool Differs(const CountPair& pair) {
    if (count_ == nullptr) {
      if (pair.offset1 < lookFrom_) return false;
      found_ = pair;
      return true;
    }
    const auto slice = static_cast<size_t>(SliceOf(start_, pair.offset1));
    ++count_->comparedIn[slice];
    ++count_->differingIn[slice];
    ++count_->differing;
    if (!previousDiffered_) ++count_->runs;
    previousDiffered_ = true;
    if (count_->first.offset1 < 0) count_->first = pair;
    count_->last = pair;
    return false;
  }
  const CountPair& Found() const { return found_; }

 private:
  const CountStart& start_;
  int64_t lookFrom_;
  DifferenceCount* count_;
  bool previousDiffered_ = false;
  CountPair found_;
};

// Looks for a key and shows the position now and then; returns true when a key stops the walk.
class Watcher {
 public:
  explicit Watcher(const CountWatch& watch) : watch_(watch) {}
  bool Stop(int64_t offset1, int64_t line1, int64_t offset2, int64_t line2) {
    if (watch_.progress != nullptr && pace_.Due())
      watch_.progress(watch_.context, offset1, line1, offset2, line2);
    return watch_.stopWanted != nullptr && watch_.stopWanted();
  }

 private:
  const CountWatch& watch_;
  ScanPace pace_;
};

// Notes which file the walk found ended while the other still had something to compare.
void NoteEnds(DifferenceCount* count, bool more1, bool more2) {
  if (count != nullptr && more1 != more2) count->endedFirst = more1 ? 2 : 1;
}

// Where a text walk stands: the next row of each file.
struct TextPlace {
  int64_t offset1 = 0;
  int64_t offset2 = 0;
  int64_t line1 = 1;
  int64_t line2 = 1;
  int64_t row1 = 0;
  int64_t row2 = 0;
};

// Text, nothing ignored: from a pair of row starts on, every row pair before the first byte in
// which the files differ compares equal, and both files split those bytes into the same rows.
// The pool compares the files from `at` on and counts file 1's rows on the way, also up to each
// slice of the map that begins on the way (so that each slice is credited its rows). The alike
// rows before a row start shortly before where the scan stopped are credited here, and `at` moves
// to that row start, where the walk goes on. Rows beginning before `creditedTo` have been credited
// already. Returns true when a key stopped it.
bool PoolText(const CountStart& start, const CountWatch& watch, const ScanKnobs& knobs,
              Tally& tally, TextPlace& at, int64_t& creditedTo, int64_t& knownDifference,
              DifferenceCount* count) {
  const int64_t left =
      std::min(FileSizeOf(start.fd1) - at.offset1, FileSizeOf(start.fd2) - at.offset2);
  if (!ScanWorthwhile(left, knobs)) return false;
  std::vector<int64_t> marks;  // the slices' first bytes inside the stretch
  for (int slice = SliceOf(start, at.offset1) + 1; slice < start.slices; ++slice) {
    const int64_t mark = SliceBegin(start, slice) - at.offset1;
    if (mark >= left) break;
    if (mark > 0 && (marks.empty() || mark > marks.back())) marks.push_back(mark);
  }
  ScanRequest request = CompareRequest(start.fd1, start.fd2, at.offset1, at.offset2, left, knobs);
  request.countText = true;
  request.keepRows = 1;  // the restart row lies inside what the files hold alike
  request.marks = marks.data();
  request.markCount = static_cast<int>(marks.size());
  request.stopWanted = watch.stopWanted;
  const ScanResult scan = RunScan(request);
  if (!scan.ran) return false;
  // Each slice the scan passed the end of has the rows beginning in it.
  int64_t credited = 0;  // row starts from `at` on credited so far
  int64_t sliceFrom = 0;
  for (size_t i = 0; i < scan.rowStartsBeforeMarks.size(); ++i) {
    tally.AlikeRows(SliceOf(start, at.offset1 + sliceFrom),
                    scan.rowStartsBeforeMarks[i] - credited);
    credited = scan.rowStartsBeforeMarks[i];
    sliceFrom = marks[i];
    creditedTo = at.offset1 + sliceFrom;
  }
  // The rest up to the restart row, which may lie in an earlier slice.
  if (scan.restartRows > credited) {
    tally.AlikeRows(SliceOf(start, at.offset1 + sliceFrom), scan.restartRows - credited);
    creditedTo = std::max(creditedTo, at.offset1 + scan.restartOffset);
  }
  if (scan.hit >= 0) knownDifference = at.offset1 + scan.hit;
  at.offset1 += scan.restartOffset;
  at.offset2 += scan.restartOffset;
  at.line1 += scan.restartLines;
  at.line2 += scan.restartLines;
  at.row1 += scan.restartRows;
  at.row2 += scan.restartRows;
  if (scan.interrupted && count != nullptr) {
    count->stopped = true;
    count->stopLine = at.line1;
  }
  return scan.interrupted;
}

// Text: pairs of rows. Without ignoring, long alike stretches go to the pool (PoolText).
void WalkText(const CountStart& start, const CountRules& rules, const CountWatch& watch,
              const ScanKnobs& knobs, Tally& tally, DifferenceCount* count) {
  const bool plain = !rules.ignoreChars && !rules.blankRowsIgnored;
  TextPlace at{start.from1, start.from2, start.line1, start.line2, start.row1, start.row2};
  int64_t creditedTo = -1;
  // The difference the last scan stopped at: the walk goes on up to it, not back to the pool.
  int64_t knownDifference = -1;
  bool poolWorthwhile = plain;
  Watcher watcher(watch);
  for (;;) {
    if (poolWorthwhile &&
        PoolText(start, watch, knobs, tally, at, creditedTo, knownDifference, count))
      return;
    const auto rows1 = RowsFrom(start.fd1, at.offset1, at.line1, at.row1);
    const auto rows2 = RowsFrom(start.fd2, at.offset2, at.line2, at.row2);
    RowReader& one = *rows1;
    RowReader& two = *rows2;
    Row a, b;
    int64_t alikeRun = 0;  // bytes of file 1 in the alike rows since the last difference
    bool toPool = false;
    for (int64_t pairs = 1; !toPool; ++pairs) {
      const bool more1 = one.Next(a, rules.blankRowsIgnored);
      const bool more2 = two.Next(b, rules.blankRowsIgnored);
      if (!more1 || !more2) return NoteEnds(count, more1, more2);
      if (pairs % RowsPerLook == 0 && watcher.Stop(a.offset, a.line, b.offset, b.line)) {
        if (count != nullptr) {
          count->stopped = true;
          count->stopLine = a.line;
        }
        return;
      }
      if (RowsEqualWhen(a.data, a.length, b.data, b.length, rules.ignoreChars)) {
        if (a.offset >= creditedTo) tally.Alike(a.offset, 1);
        alikeRun += one.Offset() - a.offset;
        if (poolWorthwhile && alikeRun >= AlikeBeforePool(knobs) && a.offset > knownDifference) {
          const int64_t left =
              std::min(FileSizeOf(start.fd1) - one.Offset(), FileSizeOf(start.fd2) - two.Offset());
          toPool = ScanWorthwhile(left, knobs);
          poolWorthwhile = toPool;  // the files only get shorter ahead
        }
      } else {
        alikeRun = 0;
        if (tally.Differs(CountPair{a.offset, b.offset, a.line, b.line, a.row, b.row})) return;
      }
    }
    at = TextPlace{one.Offset(), two.Offset(),    one.Line(),
                   two.Line(),   one.RowNumber(), two.RowNumber()};
  }
}

// Hex, ignoring some bytes: pairs of the bytes each file does not pass over.
void WalkHexIgnoring(const CountStart& start, const CountRules& rules, const CountWatch& watch,
                     Tally& tally, DifferenceCount* count) {
  ByteStream one(start.fd1, StreamBytes, start.from1);
  ByteStream two(start.fd2, StreamBytes, start.from2);
  Watcher watcher(watch);
  // The next byte of a stream that is not passed over; false at the file's end.
  const auto next = [&rules](ByteStream& s) {
    for (;;) {
      const int64_t available = s.Ensure(1);
      if (available <= 0) return false;
      const uint8_t* p = s.Here();
      int64_t i = 0;
      while (i < available && rules.ignoreSet.test(p[i])) ++i;
      s.Skip(i);
      if (i < available) return true;
    }
  };
  for (int64_t pairs = 1;; ++pairs) {
    const bool more1 = next(one);
    const bool more2 = next(two);
    if (!more1 || !more2) return NoteEnds(count, more1, more2);
    if (pairs % (RowsPerLook * 64) == 0 && watcher.Stop(one.Offset(), 0, two.Offset(), 0)) {
      if (count != nullptr) {
        count->stopped = true;
        count->stopLine = one.Offset();
      }
      return;
    }
    if (*one.Here() == *two.Here()) {
      tally.Alike(one.Offset(), 1);
    } else if (tally.Differs(CountPair{one.Offset(), two.Offset()})) {
      return;
    }
    one.Skip(1);
    two.Skip(1);
  }
}

// Hex, nothing ignored: the files pair byte for byte. Long stretches both files hold alike go
// to the worker pool as comparisons (each ends at the next difference); the bytes from there on
// are walked here until a long enough alike stretch follows the last difference again.

void WalkHexPlain(const CountStart& start, const CountWatch& watch, const ScanKnobs& knobs,
                  Tally& tally, DifferenceCount* count) {
  int64_t at1 = start.from1;
  int64_t at2 = start.from2;
  Watcher watcher(watch);
  const auto stopHere = [&](int64_t offset) {
    if (count != nullptr) {
      count->stopped = true;
      count->stopLine = offset;
    }
  };
  for (;;) {
    const int64_t left = std::min(FileSizeOf(start.fd1) - at1, FileSizeOf(start.fd2) - at2);
    if (ScanWorthwhile(left, knobs)) {
      ScanRequest request = CompareRequest(start.fd1, start.fd2, at1, at2, left, knobs);
      request.stopWanted = watch.stopWanted;
      const ScanResult scan = RunScan(request);
      if (scan.ran) {
        const int64_t alike = scan.hit >= 0 ? scan.hit : scan.clean;
        tally.Alike(at1, alike);
        at1 += alike;
        at2 += alike;
        if (scan.interrupted) return stopHere(at1);
        if (scan.hit < 0 && !scan.cut && scan.failedFile == 0)  // the stretch's end
          return NoteEnds(count, at1 < FileSizeOf(start.fd1), at2 < FileSizeOf(start.fd2));
      }
    }
    // The walk from here, until the files end or agree again for long.
    ByteStream one(start.fd1, StreamBytes, at1);
    ByteStream two(start.fd2, StreamBytes, at2);
    int64_t alikeRun = 0;
    bool toPool = false;
    while (!toPool) {
      const int64_t n = std::min(one.Ensure(StreamBytes / 2), two.Ensure(StreamBytes / 2));
      if (n <= 0) return NoteEnds(count, one.Ensure(1) > 0, two.Ensure(1) > 0);
      if (watcher.Stop(one.Offset(), 0, two.Offset(), 0)) return stopHere(one.Offset());
      for (int64_t done = 0; done < n && !toPool;) {
        const int64_t piece = std::min(EqualPiece, n - done);
        const uint8_t* a = one.Here();
        const uint8_t* b = two.Here();
        if (std::memcmp(a, b, static_cast<size_t>(piece)) == 0) {
          tally.Alike(one.Offset(), piece);
          alikeRun += piece;
        } else {
          for (int64_t i = 0; i < piece; ++i) {
            if (a[i] == b[i]) {
              tally.Alike(one.Offset() + i, 1);
              ++alikeRun;
            } else {
              alikeRun = 0;
              if (tally.Differs(CountPair{one.Offset() + i, two.Offset() + i})) return;
            }
          }
        }
        one.Skip(piece);
        two.Skip(piece);
        done += piece;
        toPool = alikeRun >= AlikeBeforePool(knobs);
      }
    }
    at1 = one.Offset();
    at2 = two.Offset();
  }
}

void Walk(const CountStart& start, const CountRules& rules, const CountWatch& watch,
          const ScanKnobs& knobs, Tally& tally, DifferenceCount* count) {
  if (rules.text)
    WalkText(start, rules, watch, knobs, tally, count);
  else if (rules.ignoreChars)
    WalkHexIgnoring(start, rules, watch, tally, count);
  else
    WalkHexPlain(start, watch, knobs, tally, count);
}

}  // namespace

int SliceOf(const CountStart& start, int64_t offset1) {
  if (start.span <= 0 || start.slices <= 1) return 0;
  const int64_t at = std::max<int64_t>(offset1 - start.from1, 0);
  return static_cast<int>(std::min<int64_t>(at * start.slices / start.span, start.slices - 1));
}

int64_t SliceBegin(const CountStart& start, int slice) {
  if (start.slices <= 0) return start.from1;
  return start.from1 + (slice * start.span + start.slices - 1) / start.slices;
}

std::string DifferenceTotals(int64_t differing, int64_t runs, bool text) {
  return std::to_string(differing) + " differing " + (text ? "lines" : "bytes") + " in " +
         std::to_string(runs) + " runs";
}

int SliceShade(int64_t differing, int64_t compared) {
  if (differing <= 0 || compared <= 0) return 0;
  const int64_t quarters = (differing * 4 + compared - 1) / compared;  // 1..4
  return static_cast<int>(std::clamp<int64_t>(quarters, 1, 4));
}

DifferenceCount CountDifferences(const CountStart& start, const CountRules& rules,
                                 const CountWatch& watch, const ScanKnobs& knobs) {
  DifferenceCount count;
  count.differingIn.assign(static_cast<size_t>(std::max(start.slices, 1)), 0);
  count.comparedIn.assign(count.differingIn.size(), 0);
  Tally tally(start, 0, &count);
  Walk(start, rules, watch, knobs, tally, &count);
  return count;
}

CountPair FirstDifferenceFrom(const CountStart& start, const CountRules& rules, int64_t from1,
                              const ScanKnobs& knobs) {
  Tally tally(start, from1, nullptr);
  if (!rules.text && !rules.ignoreChars && from1 > start.from1) {
    // Byte for byte: the walk may begin right there.
    CountStart later = start;
    later.from2 += from1 - start.from1;
    later.from1 = from1;
    Walk(later, rules, CountWatch{}, knobs, tally, nullptr);
    return tally.Found();
  }
  Walk(start, rules, CountWatch{}, knobs, tally, nullptr);
  return tally.Found();
}

bool FindRow(int fd, int64_t row, RowPlace& place) {
  RowReader rows(fd, StreamBytes);
  Row r;
  while (rows.Next(r, false)) {
    if (r.row == row) {
      place = RowPlace{r.offset, r.line, r.endsLine};
      return true;
    }
  }
  return false;
}

WalkedRow RowWalkerOf(int fd) {
  struct Walker {
    explicit Walker(int f) : fd(f), rows(RowsFrom(f, 0, 1, 0)) {}
    int fd;
    std::unique_ptr<RowReader> rows;
    std::vector<RowMark> ring = std::vector<RowMark>(RowWalkSlots);
    int64_t count = 0;  // rows walked
  };
  auto walker = std::make_shared<Walker>(fd);
  return [walker](int64_t row) {
    Walker& w = *walker;
    if (row < w.count - RowWalkSlots) {
      w.rows = RowsFrom(w.fd, 0, 1, 0);
      w.count = 0;
    }
    Row r;
    while (w.count <= row) {
      if (!w.rows->Next(r, false)) return RowMark{r.offset, r.line, true};
      w.ring[static_cast<size_t>(w.count % RowWalkSlots)] = RowMark{r.offset, r.line, r.endsLine};
      ++w.count;
    }
    return w.ring[static_cast<size_t>(row % RowWalkSlots)];
  };
}
