#include "windows/pair_walker.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace {

constexpr int64_t RowsPerLook = 1024;       // text: pairs between two looks for a key
constexpr int64_t IgnoringPerLook = 65536;  // hex, bytes passed over: pairs between two looks
constexpr int64_t HexPiece = 256 * 1024;    // hex: bytes of each file compared between two looks

// Whether two rows' line ends compare alike: the same end, or CR LF and LF when the rules take
// a CR before a line feed as no part of the line.
bool LineEndsAlike(const CompareRules& rules, RowEnd a, RowEnd b) {
  if (a == b) return true;
  const auto lineFeed = [](RowEnd e) { return e == RowEnd::Lf || e == RowEnd::CrLf; };
  return rules.stripTrailingCr && lineFeed(a) && lineFeed(b);
}

// How long the files have held the same bytes in step: what the hand-off to the pool waits for.
// A pair alike under the rules but not byte for byte, or a change of the distance between the
// readers (rows or bytes passed over in one file only), begins it again: the pool compares bytes
// in step and would stop there at once.
struct InStepRun {
  int64_t bytes = 0;
  int64_t distance = 0;
  bool held = false;  // `distance` is that of the run going on

  void Alike(bool sameBytes, int64_t offset1, int64_t offset2, int64_t n) {
    if (!sameBytes) return Reset();
    if (!held || offset2 - offset1 != distance) {
      bytes = 0;
      distance = offset2 - offset1;
      held = true;
    }
    bytes += n;
  }
  void Reset() {
    bytes = 0;
    held = false;
  }
};

// Whether two rows hold the same bytes and end alike.
bool SameRowBytes(const Row& a, const Row& b) {
  return a.length == b.length && EndOf(a) == EndOf(b) &&
         std::memcmp(a.data, b.data, static_cast<size_t>(a.length)) == 0;
}

PairPlace PlaceOf(const Row& a, const Row& b) {
  return PairPlace{a.offset, b.offset, a.line, b.line, a.row, b.row};
}

// Whether the rules pass a row of file 1 over (the pool asks, on its worker threads).
bool RowIsPassedOver(const void* rules, const uint8_t* row, int64_t length) {
  return RowPassedOver(*static_cast<const CompareRules*>(rules), row, length);
}

PairPlace BytePlace(int64_t offset1, int64_t offset2) {
  PairPlace at;
  at.offset1 = offset1;
  at.offset2 = offset2;
  return at;
}

// The length of the run of differing pairs at the start of a and b (n bytes each).
int64_t DifferingRun(const uint8_t* a, const uint8_t* b, int64_t n) {
  int64_t k = 0;
  while (k < n && a[k] != b[k]) ++k;
  return k;
}

// What the pool's progress is shown as: where its stretch began.
struct PoolProgress {
  const PairWatch* watch;
  ScanPace* pace;
  PairPlace from;
};

void ShowPoolProgress(void* context, const ScanResult& sofar) {
  const auto& at = *static_cast<const PoolProgress*>(context);
  if (!at.pace->Due()) return;
  at.watch->progress(at.watch->context, at.from.offset1 + sofar.clean,
                     at.from.line1 + sofar.tally.lines, at.from.offset2 + sofar.clean,
                     at.from.line2 + sofar.tally.lines);
}

// What the backward pool's progress is shown as: where its stretch ends, less what it passed.
void ShowBackProgress(void* context, const ScanResult& sofar) {
  const auto& at = *static_cast<const PoolProgress*>(context);
  if (!at.pace->Due()) return;
  const int64_t lines = sofar.backTally.lineEnds;
  at.watch->progress(at.watch->context, at.from.offset1 - sofar.clean, at.from.line1 - lines,
                     at.from.offset2 - sofar.clean, at.from.line2 - lines);
}

}  // namespace

PairWalker::PairWalker(const PairWalkRequest& request)
    : request_(request),
      one_(request.fd1, request.lookAhead + request.keptBehind + 4096, request.keptBehind),
      two_(request.fd2, request.lookAhead + request.keptBehind + 4096, request.keptBehind) {
  const PairStart& s = request.start;
  one_.Seek(s.from1, s.line1, s.lineStart1 < 0 ? s.from1 : s.lineStart1, s.row1);
  two_.Seek(s.from2, s.line2, s.lineStart2 < 0 ? s.from2 : s.lineStart2, s.row2);
}

PairWalkEnd PairWalker::Walk(const PairVisitor& visitor) {
  if (request_.rules.text) return WalkText(visitor);
  // Letters without their case are compared a pair at a time, as bytes passed over are.
  if (request_.rules.ignoreChars || request_.rules.ignoreCase) return WalkHexIgnoring(visitor);
  return WalkHexPlain(visitor);
}

PairNext PairWalker::TellDiffers(const PairVisitor& visitor, const PairEvent& event,
                                 PairWalkEnd& end) {
  const PairNext next = visitor.differs(visitor.context, *this, event);
  if (next == PairNext::Stop) {
    end.visitorStopped = true;
    end.at = event.at;
  }
  return next;
}

int PairWalker::Failed() const {
  if (one_.Failed()) return 1;
  return two_.Failed() ? 2 : 0;
}

bool PairWalker::StopWanted(const PairPlace& at) {
  const PairWatch& watch = request_.watch;
  if (watch.progress != nullptr && pace_.Due())
    watch.progress(watch.context, at.offset1, at.line1, at.offset2, at.line2);
  return watch.stopWanted != nullptr && watch.stopWanted();
}

bool PairWalker::KeyStops(const PairPlace& at, PairWalkEnd& end) {
  if (!StopWanted(at)) return false;
  Stopped(at, end);
  return true;
}

void PairWalker::Stopped(const PairPlace& at, PairWalkEnd& end) {
  end.stopped = true;
  end.at = at;
}

bool PairWalker::RanOut(bool more1, bool more2, PairWalkEnd& end) const {
  end.failedFile = Failed();
  if (more1 && more2 && end.failedFile == 0) return false;
  end.more1 = more1;
  end.more2 = more2;
  return true;
}

bool PairWalker::MayPool(const PairVisitor& visitor, int64_t alikeRun, bool pooling,
                         bool back) const {
  // A stretch both files hold alike byte for byte, from two places where the walk pairs them, is
  // alike under every rule, and the walk pairs them again where it ends. The pool tells how many
  // pairs it passed: rows or bytes, less those the rules pass over (going back, it tells this of
  // bytes but not of rows, so a visitor that counts alike rows walks back over blank rows itself).
  const CompareRules& rules = request_.rules;
  const bool counted = !back || !rules.text || !rules.blankRowsIgnored;
  return pooling && alikeRun >= AlikeBeforePool(request_.knobs) &&
         (counted || visitor.alike == nullptr) &&
         (visitor.mayPool == nullptr || visitor.mayPool(visitor.context));
}

void PairWalker::TellKept(const PairVisitor& visitor, int64_t from1, int64_t from2, int64_t alike,
                          const std::vector<int64_t>& marks, const ScanResult& scan) {
  // The stretch [from1, from1 + alike) told between the cuts inside it, each part by the bytes
  // of file 1 not ignored in it.
  int64_t partFrom = 0;
  int64_t toldKept = 0;
  const auto tell = [&](int64_t kept) {
    if (kept > 0 && visitor.alike != nullptr) {
      PairEvent event;
      event.at = BytePlace(from1 + partFrom, from2 + partFrom);
      event.pairs = kept;
      visitor.alike(visitor.context, event);
    }
  };
  for (size_t i = 0; i < scan.keptBeforeMarks.size() && marks[i] <= alike; ++i) {
    tell(scan.keptBeforeMarks[i] - toldKept);
    toldKept = scan.keptBeforeMarks[i];
    partFrom = marks[i];
  }
  tell(scan.keptBytes - toldKept);
}

int64_t PairWalker::UpToCut(int64_t offset1, int64_t n) {
  const std::vector<int64_t>& cuts = request_.cuts;
  while (nextCut_ < cuts.size() && cuts[nextCut_] <= offset1) ++nextCut_;
  if (nextCut_ == cuts.size()) return n;
  return std::min(n, cuts[nextCut_] - offset1);
}

void PairWalker::TellAlike(const PairVisitor& visitor, int64_t offset1, int64_t offset2,
                           int64_t n) {
  while (n > 0) {
    const int64_t part = UpToCut(offset1, n);
    if (visitor.alike != nullptr) {
      PairEvent event;
      event.at = BytePlace(offset1, offset2);
      event.pairs = part;
      visitor.alike(visitor.context, event);
    }
    offset1 += part;
    offset2 += part;
    n -= part;
  }
}

// ---------------------------------------------------------------------------------------------
// Text

PairWalkEnd PairWalker::WalkText(const PairVisitor& visitor) {
  const CompareRules& rules = request_.rules;
  PairWalkEnd end;
  InStepRun inStep;  // bytes the files held alike byte for byte, in step, since
                     // the last difference
  int64_t lastAlike = -1;
  for (int64_t pairs = 1;; ++pairs) {
    if (lastAlike > knownDifference_ && MayPool(visitor, inStep.bytes, pooling_, false)) {
      inStep.Reset();
      if (!PoolText(visitor, end)) return end;
    }
    Row a, b;
    const bool more1 = PeekCompared(one_, a, end);
    const bool more2 = !end.stopped && PeekCompared(two_, b, end);
    if (end.stopped) return end;
    if (RanOut(more1, more2, end)) return end;
    PairEvent event;
    event.at = PlaceOf(a, b);
    event.row1 = &a;
    event.row2 = &b;
    if (pairs % RowsPerLook == 0 && KeyStops(event.at, end)) return end;
    const bool equal = RowsAlike(rules, a.data, a.length, b.data, b.length) &&
                       (!rules.lineEnds || LineEndsAlike(rules, EndOf(a), EndOf(b)));
    if (equal) {
      if (a.offset >= creditedTo_ && visitor.alike != nullptr)
        visitor.alike(visitor.context, event);
      inStep.Alike(SameRowBytes(a, b), a.offset, b.offset, a.next - a.offset);
      lastAlike = a.offset;
    } else {
      inStep.Reset();
      const PairNext next = TellDiffers(visitor, event, end);
      if (next == PairNext::Stop) return end;
      if (next == PairNext::Moved) continue;
    }
    one_.Skip(a);
    two_.Skip(b);
  }
}

bool PairWalker::PeekCompared(RowReader& reader, Row& r, PairWalkEnd& end) {
  for (int64_t passed = 1; reader.Peek(r); ++passed) {
    if (!RowPassedOver(request_.rules, r.data, r.length)) return true;
    reader.Skip(r);
    // A long run of blank rows is no reason to leave a key unanswered.
    if (passed % RowsPerLook == 0 && KeyStops(Here(), end)) return false;
  }
  return false;
}

PairPlace PairWalker::Here() const {
  return PairPlace{one_.Offset(), two_.Offset(),    one_.Line(),
                   two_.Line(),   one_.RowNumber(), two_.RowNumber()};
}

PairWalker::PoolRun PairWalker::RunPool(bool text, std::vector<int64_t>& marks, ScanResult& scan,
                                        PairWalkEnd& end) {
  const int64_t from1 = one_.Offset();
  const int64_t from2 = two_.Offset();
  const int64_t left = std::min(FileSizeOf(request_.fd1) - from1, FileSizeOf(request_.fd2) - from2);
  if (!ScanWorthwhile(left, request_.knobs)) {
    pooling_ = false;  // the files only get shorter ahead
    return PoolRun::Declined;
  }
  ScanRequest request =
      CompareRequest(request_.fd1, request_.fd2, from1, from2, left, request_.knobs);
  const CompareRules& rules = request_.rules;
  const bool keeping = !text && rules.ignoreChars;  // hex: ignored bytes are no pairs
  if (text || keeping) {
    for (const int64_t cut : request_.cuts)  // the cuts inside the stretch
      if (cut > from1 && cut - from1 < left) marks.push_back(cut - from1);
    request.marks = marks.data();
    request.markCount = static_cast<int>(marks.size());
  }
  if (text) {
    request.countText = true;
    request.keepRows = 1;  // the restart row lies inside what the files hold alike
    if (rules.blankRowsIgnored) {
      request.rowPassedOver = RowIsPassedOver;
      request.rowContext = &request_.rules;
    }
  }
  if (keeping) {
    request.ignoring = true;
    request.ignored = rules.ignoreSet;
  }
  request.stopWanted = request_.watch.stopWanted;
  PoolProgress progress{&request_.watch, &pace_, Here()};
  if (request_.watch.progress != nullptr) {
    request.progress = ShowPoolProgress;
    request.progressContext = &progress;
  }
  scan = RunScan(request);
  if (!scan.ran) {
    pooling_ = false;
    return PoolRun::Declined;
  }
  if (scan.failedFile != 0) {
    end.failedFile = scan.failedFile;
    return PoolRun::Failed;
  }
  return PoolRun::Ran;
}

// Both readers stand at a row start in files that agree so far, byte for byte: the pool compares
// the rest and counts file 1's rows on the way, and the readers go on from a row start shortly
// before the first difference. Returns false when the walk ends (a key, a failed read).
bool PairWalker::PoolText(const PairVisitor& visitor, PairWalkEnd& end) {
  const int64_t from1 = one_.Offset();
  const int64_t from2 = two_.Offset();
  std::vector<int64_t> marks;
  ScanResult scan;
  const PoolRun run = RunPool(true, marks, scan, end);
  if (run != PoolRun::Ran) return run == PoolRun::Declined;
  // The rows of each stretch between two cuts the scan passed, then the rest up to the restart
  // row, which may lie before the last cut passed; rows the rules pass over are no pairs.
  const bool passing = request_.rules.blankRowsIgnored;
  const auto tell = [&](int64_t offset1, int64_t rows) {
    if (rows <= 0 || visitor.alike == nullptr) return;
    PairEvent event;
    event.at = BytePlace(offset1, offset1 + (from2 - from1));
    event.pairs = rows;
    visitor.alike(visitor.context, event);
  };
  int64_t told = 0;        // row starts from `from1` on told of so far
  int64_t toldPassed = 0;  // ... of them passed over
  int64_t stretchFrom = 0;
  for (size_t i = 0; i < scan.rowStartsBeforeMarks.size(); ++i) {
    const int64_t passed = passing ? scan.passedBeforeMarks[i] : 0;
    tell(from1 + stretchFrom, scan.rowStartsBeforeMarks[i] - told - (passed - toldPassed));
    told = scan.rowStartsBeforeMarks[i];
    toldPassed = passed;
    stretchFrom = marks[i];
    creditedTo_ = from1 + stretchFrom;
  }
  if (scan.restartRows > told) {
    const int64_t passed = passing ? scan.restartPassed : 0;
    tell(from1 + stretchFrom, scan.restartRows - told - (passed - toldPassed));
    creditedTo_ = std::max(creditedTo_, from1 + scan.restartOffset);
  }
  if (scan.hit >= 0) knownDifference_ = from1 + scan.hit;
  const int64_t line1 = one_.Line();
  const int64_t lineStart1 = one_.LineStart();
  const int64_t row1 = one_.RowNumber();
  one_.Seek(from1 + scan.restartOffset, line1 + scan.restartLines,
            scan.restartLines > 0 ? from1 + scan.restartLineStart : lineStart1,
            row1 + scan.restartRows);
  // Without cuts, the whole lines up to the one of the difference are passed by their ends
  // alone: the files agree on them byte for byte.
  // (The rows passed over among them are not known: with such rules they are walked.)
  if (scan.hit >= 0 && request_.cuts.empty() && !passing) {
    const int64_t restart = one_.Offset();
    const int64_t rowsBefore = one_.RowNumber();
    one_.PassLinesBefore(knownDifference_);
    tell(restart, one_.RowNumber() - rowsBefore);
    creditedTo_ = one_.Offset();
  }
  // File 2 moves on as far, over as many lines and rows.
  const int64_t toFileTwo = from2 - from1;
  two_.Seek(one_.Offset() + toFileTwo, two_.Line() + (one_.Line() - line1),
            one_.LineStart() == lineStart1 ? two_.LineStart() : one_.LineStart() + toFileTwo,
            two_.RowNumber() + (one_.RowNumber() - row1));
  if (scan.interrupted) {
    Stopped(Here(), end);
    return false;
  }
  return true;
}

void PairWalker::GatherRows(int count, std::vector<std::string_view>& rows1, bool& atEnd1,
                            std::vector<std::string_view>& rows2, bool& atEnd2) {
  one_.Gather(count, request_.rules.lineEnds, rows1, atEnd1);
  two_.Gather(count, request_.rules.lineEnds, rows2, atEnd2);
}

// ---------------------------------------------------------------------------------------------
// Hex

std::span<const uint8_t> PairWalker::GatherBytes(int file, int64_t count, bool& atEnd) {
  ByteStream& s = Bytes(file);
  count = std::min(count, request_.lookAhead);
  const int64_t held = s.Ensure(count);
  atEnd = held < count;
  return {s.Here(), static_cast<size_t>(std::min(held, count))};
}

PairWalkEnd PairWalker::WalkHexPlain(const PairVisitor& visitor) {
  ByteStream& one = Bytes(1);
  ByteStream& two = Bytes(2);
  PairWalkEnd end;
  int64_t alikeRun = 0;  // alike pairs since the last difference
  for (;;) {
    if (MayPool(visitor, alikeRun, pooling_, false)) {
      alikeRun = 0;
      if (!PoolHex(visitor, end)) return end;
    }
    const int64_t n = std::min({one.Ensure(HexPiece), two.Ensure(HexPiece), HexPiece});
    if (n <= 0 || Failed() != 0) {
      RanOut(one.Ensure(1) > 0, two.Ensure(1) > 0, end);
      return end;
    }
    if (KeyStops(BytePlace(one.Offset(), two.Offset()), end)) return end;
    // The piece: alike stretches and differing runs one after the other, each told up to a cut.
    for (int64_t left = n; left > 0 && !MayPool(visitor, alikeRun, pooling_, false);) {
      const int64_t alike = CommonPrefix(one.Here(), two.Here(), left);
      if (alike > 0) {
        TellAlike(visitor, one.Offset(), two.Offset(), alike);
        one.Skip(alike);
        two.Skip(alike);
        alikeRun += alike;
        left -= alike;
        continue;
      }
      alikeRun = 0;
      PairEvent event;
      event.at = BytePlace(one.Offset(), two.Offset());
      event.pairs = UpToCut(one.Offset(), DifferingRun(one.Here(), two.Here(), left));
      event.bytes1 = one.Here();
      event.bytes2 = two.Here();
      const PairNext next = TellDiffers(visitor, event, end);
      if (next == PairNext::Stop) return end;
      if (next == PairNext::Moved) break;
      one.Skip(event.pairs);
      two.Skip(event.pairs);
      left -= event.pairs;
    }
  }
}

// Both streams stand where the files agree so far: the pool compares the rest and both move on
// to the first difference. Returns false when the walk ends (a key, a failed read).
bool PairWalker::PoolHex(const PairVisitor& visitor, PairWalkEnd& end) {
  ByteStream& one = Bytes(1);
  ByteStream& two = Bytes(2);
  const int64_t from1 = one.Offset();
  const int64_t from2 = two.Offset();
  std::vector<int64_t> marks;
  ScanResult scan;
  const PoolRun run = RunPool(false, marks, scan, end);
  if (run != PoolRun::Ran) return run == PoolRun::Declined;
  const int64_t alike = scan.hit >= 0 ? scan.hit : scan.clean;
  if (request_.rules.ignoreChars)
    TellKept(visitor, from1, from2, alike, marks, scan);
  else
    TellAlike(visitor, from1, from2, alike);
  one.Seek(from1 + alike);
  two.Seek(from2 + alike);
  if (scan.interrupted) {
    Stopped(BytePlace(from1 + alike, from2 + alike), end);
    return false;
  }
  return true;  // at the difference, or where a file ends: the walk goes on from there
}

PairWalkEnd PairWalker::WalkHexIgnoring(const PairVisitor& visitor) {
  ByteStream& one = Bytes(1);
  ByteStream& two = Bytes(2);
  const CompareRules& rules = request_.rules;
  PairWalkEnd end;
  // Moves a stream to its next compared byte; false at the file's end, or when a key stopped a
  // long run of bytes passed over.
  const auto next = [&](ByteStream& s) {
    for (;;) {
      const int64_t available = std::min(s.Ensure(1), HexPiece);
      if (available <= 0) return false;
      const uint8_t* p = s.Here();
      int64_t i = 0;
      while (i < available && PassedOver(rules, p[i])) ++i;
      s.Skip(i);
      if (i < available) return true;
      if (KeyStops(BytePlace(one.Offset(), two.Offset()), end)) return false;
    }
  };
  InStepRun inStep;  // bytes the files held alike byte for byte, in step, since
                     // the last difference
  for (int64_t pairs = 1;; ++pairs) {
    if (MayPool(visitor, inStep.bytes, pooling_, false)) {
      inStep.Reset();
      if (!PoolHex(visitor, end)) return end;
    }
    const bool more1 = next(one);
    const bool more2 = !end.stopped && next(two);
    if (end.stopped) return end;
    if (RanOut(more1, more2, end)) return end;
    PairEvent event;
    event.at = BytePlace(one.Offset(), two.Offset());
    event.bytes1 = one.Here();
    event.bytes2 = two.Here();
    if (pairs % IgnoringPerLook == 0 && KeyStops(event.at, end)) return end;
    if (BytesAlike(rules, *one.Here(), *two.Here())) {
      if (visitor.alike != nullptr) visitor.alike(visitor.context, event);
      inStep.Alike(*one.Here() == *two.Here(), one.Offset(), two.Offset(), 1);
    } else {
      inStep.Reset();
      const PairNext step = TellDiffers(visitor, event, end);
      if (step == PairNext::Stop) return end;
      if (step == PairNext::Moved) continue;
    }
    one.Skip(1);
    two.Skip(1);
  }
}

// ---------------------------------------------------------------------------------------------
// Going back

bool PairWalker::StepBack(PairPlace& at) {
  const CompareRules& rules = request_.rules;
  if (rules.text) {
    const int64_t offset = one_.Offset();
    const int64_t line = one_.Line();
    const int64_t lineStart = one_.LineStart();
    const int64_t row = one_.RowNumber();
    Row a, b;
    if (!one_.BackCompared(a, rules)) return false;
    if (!two_.BackCompared(b, rules)) {
      one_.Seek(offset, line, lineStart, row);
      return false;
    }
    at = PlaceOf(a, b);
    return true;
  }
  // Hex: the compared byte before the place in each file.
  int64_t before[2] = {Bytes(1).Offset(), Bytes(2).Offset()};
  const int64_t floors[2] = {request_.floor1, request_.floor2};
  for (int file = 0; file < 2; ++file) {
    ByteStream& s = Bytes(file + 1);
    int64_t back = before[file] - 1;
    for (; back >= floors[file]; --back) {
      const int c = s.ByteBefore(back);
      if (c < 0) return false;
      if (!PassedOver(rules, static_cast<uint8_t>(c))) break;
    }
    if (back < floors[file]) return false;
    before[file] = back;
  }
  Bytes(1).Back(before[0]);
  Bytes(2).Back(before[1]);
  at = BytePlace(before[0], before[1]);
  return true;
}

PairWalkEnd PairWalker::WalkBack(const PairVisitor& visitor) {
  if (request_.rules.text) return WalkTextBack(visitor);
  if (request_.rules.ignoreChars || request_.rules.ignoreCase) return WalkHexIgnoringBack(visitor);
  return WalkHexPlainBack(visitor);
}

bool PairWalker::BackCompared(RowReader& reader, Row& r, PairWalkEnd& end) {
  const int64_t offset = reader.Offset();
  const int64_t line = reader.Line();
  const int64_t lineStart = reader.LineStart();
  const int64_t row = reader.RowNumber();
  for (int64_t passed = 1; reader.Back(r); ++passed) {
    if (!RowPassedOver(request_.rules, r.data, r.length)) return true;
    // A long run of blank rows is no reason to leave a key unanswered.
    if (passed % RowsPerLook == 0 && KeyStops(Here(), end)) return false;
  }
  reader.Seek(offset, line, lineStart, row);
  return false;
}

PairWalkEnd PairWalker::WalkTextBack(const PairVisitor& visitor) {
  const CompareRules& rules = request_.rules;
  PairWalkEnd end;
  InStepRun inStep;  // bytes the files held alike byte for byte, in step, since
                     // the last difference
  for (int64_t pairs = 1;; ++pairs) {
    if (MayPool(visitor, inStep.bytes, poolingBack_, true)) {
      inStep.Reset();
      if (!PoolBack(visitor, end)) return end;
    }
    if (pairs % RowsPerLook == 0 && KeyStops(Here(), end)) return end;
    const int64_t offset = one_.Offset();
    const int64_t line = one_.Line();
    const int64_t lineStart = one_.LineStart();
    const int64_t row = one_.RowNumber();
    Row a, b;
    const bool more1 = BackCompared(one_, a, end);
    const bool more2 = !end.stopped && BackCompared(two_, b, end);
    if (end.stopped) return end;
    if (RanOut(more1, more2, end)) {
      if (more1) one_.Seek(offset, line, lineStart, row);  // both stand where they stood
      return end;
    }
    PairEvent event;
    event.at = PlaceOf(a, b);
    event.row1 = &a;
    event.row2 = &b;
    const bool equal = RowsAlike(rules, a.data, a.length, b.data, b.length) &&
                       (!rules.lineEnds || LineEndsAlike(rules, EndOf(a), EndOf(b)));
    if (equal) {
      if (visitor.alike != nullptr) visitor.alike(visitor.context, event);
      inStep.Alike(SameRowBytes(a, b), a.offset, b.offset, a.next - a.offset);
      continue;
    }
    inStep.Reset();
    if (TellDiffers(visitor, event, end) == PairNext::Stop) return end;
  }
}

bool PairWalker::BackComparedByte(ByteStream& s, int64_t floor, PairWalkEnd& end) {
  const CompareRules& rules = request_.rules;
  for (;;) {
    const int64_t available = std::min({s.Behind(1), s.Offset() - floor, HexPiece});
    if (available <= 0) return false;
    const uint8_t* p = s.Here();
    int64_t i = 1;
    while (i <= available && PassedOver(rules, p[-i])) ++i;
    if (i <= available) {
      s.Back(s.Offset() - i);
      return true;
    }
    s.Back(s.Offset() - available);
    if (KeyStops(Here(), end)) return false;
  }
}

PairWalkEnd PairWalker::WalkHexPlainBack(const PairVisitor& visitor) {
  ByteStream& one = Bytes(1);
  ByteStream& two = Bytes(2);
  PairWalkEnd end;
  int64_t alikeRun = 0;  // alike pairs since the last difference
  for (;;) {
    if (MayPool(visitor, alikeRun, poolingBack_, true)) {
      alikeRun = 0;
      if (!PoolBack(visitor, end)) return end;
    }
    if (KeyStops(Here(), end)) return end;
    const int64_t n = std::min({one.Behind(HexPiece), one.Offset() - request_.floor1,
                                two.Behind(HexPiece), two.Offset() - request_.floor2, HexPiece});
    if (n <= 0 || Failed() != 0) {
      RanOut(one.Offset() > request_.floor1, two.Offset() > request_.floor2, end);
      return end;
    }
    // The piece before the readers, from its end back: alike stretches and differing pairs.
    for (int64_t left = n; left > 0 && !MayPool(visitor, alikeRun, poolingBack_, true);) {
      const int64_t alike = CommonSuffix(one.Here() - left, two.Here() - left, left);
      if (alike > 0) {
        one.Back(one.Offset() - alike);
        two.Back(two.Offset() - alike);
        if (visitor.alike != nullptr) {
          PairEvent event;
          event.at = BytePlace(one.Offset(), two.Offset());
          event.pairs = alike;
          visitor.alike(visitor.context, event);
        }
        alikeRun += alike;
        left -= alike;
        continue;
      }
      alikeRun = 0;
      one.Back(one.Offset() - 1);
      two.Back(two.Offset() - 1);
      PairEvent event;
      event.at = BytePlace(one.Offset(), two.Offset());
      event.bytes1 = one.Here();
      event.bytes2 = two.Here();
      const PairNext next = TellDiffers(visitor, event, end);
      if (next == PairNext::Stop) return end;
      if (next == PairNext::Moved) break;
      --left;
    }
  }
}

PairWalkEnd PairWalker::WalkHexIgnoringBack(const PairVisitor& visitor) {
  ByteStream& one = Bytes(1);
  ByteStream& two = Bytes(2);
  const CompareRules& rules = request_.rules;
  PairWalkEnd end;
  InStepRun inStep;  // bytes the files held alike byte for byte, in step, since
                     // the last difference
  for (int64_t pairs = 1;; ++pairs) {
    if (MayPool(visitor, inStep.bytes, poolingBack_, true)) {
      inStep.Reset();
      if (!PoolBack(visitor, end)) return end;
    }
    if (pairs % IgnoringPerLook == 0 && KeyStops(Here(), end)) return end;
    const int64_t from1 = one.Offset();
    const bool more1 = BackComparedByte(one, request_.floor1, end);
    const bool more2 = !end.stopped && BackComparedByte(two, request_.floor2, end);
    if (end.stopped) return end;
    if (RanOut(more1, more2, end)) {
      if (more1) one.Seek(from1);  // both stand where they stood
      return end;
    }
    PairEvent event;
    event.at = BytePlace(one.Offset(), two.Offset());
    event.bytes1 = one.Here();
    event.bytes2 = two.Here();
    if (BytesAlike(rules, *one.Here(), *two.Here())) {
      if (visitor.alike != nullptr) visitor.alike(visitor.context, event);
      inStep.Alike(*one.Here() == *two.Here(), one.Offset(), two.Offset(), 1);
      continue;
    }
    inStep.Reset();
    if (TellDiffers(visitor, event, end) == PairNext::Stop) return end;
  }
}

bool PairWalker::PoolBack(const PairVisitor& visitor, PairWalkEnd& end) {
  const bool text = request_.rules.text;
  const int64_t to1 = one_.Offset();
  const int64_t to2 = two_.Offset();
  const int64_t left =
      text ? std::min(to1, to2) : std::min(to1 - request_.floor1, to2 - request_.floor2);
  if (!ScanWorthwhile(left, request_.knobs)) {
    poolingBack_ = false;  // the files only get shorter behind
    return true;
  }
  ScanRequest request =
      CompareRequest(request_.fd1, request_.fd2, to1 - left, to2 - left, left, request_.knobs);
  request.backward = true;
  request.countText = text;
  request.stopWanted = request_.watch.stopWanted;
  if (!text && request_.rules.ignoreChars) {
    request.ignoring = true;
    request.ignored = request_.rules.ignoreSet;
  }
  PoolProgress progress{&request_.watch, &pace_, Here()};
  if (request_.watch.progress != nullptr) {
    request.progress = ShowBackProgress;
    request.progressContext = &progress;
  }
  const ScanResult scan = RunScan(request);
  if (!scan.ran) {
    poolingBack_ = false;
    return true;
  }
  if (scan.failedFile != 0) {
    end.failedFile = scan.failedFile;
    return false;
  }
  const int64_t alike = scan.hit >= 0 ? left - scan.hit - 1 : scan.clean;
  if (text) {
    PassRowsBack(visitor, alike, scan.backTally);
  } else if (alike > 0) {
    one_.Stream().Back(to1 - alike);
    two_.Stream().Back(to2 - alike);
    const int64_t pairs = request.ignoring ? scan.keptBytes : alike;
    if (visitor.alike != nullptr && pairs > 0) {
      PairEvent event;
      event.at = BytePlace(to1 - alike, to2 - alike);
      event.pairs = pairs;
      visitor.alike(visitor.context, event);
    }
  }
  if (scan.interrupted) {
    Stopped(Here(), end);
    return false;
  }
  return true;
}

void PairWalker::PassRowsBack(const PairVisitor& visitor, int64_t alike, const LineTally& tally) {
  // Both readers stand at row starts with a row there. The rows of a line that begins inside the
  // alike bytes are split alike in both files; so are the rows of the line both stand in, back
  // to the first alike byte, when no line ends among those bytes. The rows before that are left
  // to the steps back, which compare them.
  const int64_t to1 = one_.Offset();
  const int64_t toFileTwo = two_.Offset() - to1;
  const int64_t from1 = to1 - alike;
  int64_t back1 = to1;
  int64_t lines = 0;
  int64_t rows = 0;
  if (tally.firstEnd >= 0) {
    const int64_t end = from1 + tally.firstEnd;
    // The line end and the byte after it (a row of file 1 begins at to1, so both are there).
    uint8_t ending[2] = {0, 0};
    if (ReadFileAt(request_.fd1, end, ending, 2) != 2) return;
    const int64_t lineStart = end + (IsCrLf(ending) ? 2 : 1);
    const int64_t tail = from1 + tally.tailStart;  // where the line the readers stand in begins
    if (lineStart < to1 && tail <= to1 && (to1 - tail) % LineWidth == 0) {
      back1 = lineStart;
      lines = tally.lineEnds - 1;
      rows = tally.innerRows + (to1 - tail) / LineWidth;
    }
  } else {
    rows = alike / LineWidth;
    back1 = to1 - rows * LineWidth;
  }
  if (rows == 0) return;
  const bool newLine = tally.firstEnd >= 0;  // back1 begins a line
  one_.Seek(back1, one_.Line() - lines, newLine ? back1 : one_.LineStart(),
            one_.RowNumber() - rows);
  two_.Seek(back1 + toFileTwo, two_.Line() - lines, newLine ? back1 + toFileTwo : two_.LineStart(),
            two_.RowNumber() - rows);
  if (visitor.alike != nullptr) {
    PairEvent event;
    event.at = BytePlace(back1, back1 + toFileTwo);
    event.pairs = rows;
    visitor.alike(visitor.context, event);
  }
}
