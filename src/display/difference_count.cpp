#include "display/difference_count.h"

#include <algorithm>

#include "windows/block_scan.h"

// The count is two visitors of the one pair walker: a tally of every pair, and a landing that
// stops at the first difference at or after a place.

namespace {

constexpr int64_t StreamBytes = int64_t{1} << 20;  // the read buffer of each file

// The walk of the count's pair: from its start, its map's slices told apart.
PairWalkRequest CountWalk(const CountStart& start, const CompareRules& rules,
                          const CountWatch& watch, const ScanKnobs& knobs) {
  PairWalkRequest request;
  request.fd1 = start.fd1;
  request.fd2 = start.fd2;
  request.rules = rules;
  request.rules.lineEnds = false;  // the rows compare as the screen shows them
  request.start.from1 = start.from1;
  request.start.from2 = start.from2;
  request.start.line1 = start.line1;
  request.start.line2 = start.line2;
  request.start.row1 = start.row1;
  request.start.row2 = start.row2;
  for (int slice = 1; slice < start.slices; ++slice) {
    const int64_t cut = SliceBegin(start, slice);
    if (cut > start.from1 && (request.cuts.empty() || cut > request.cuts.back()))
      request.cuts.push_back(cut);
  }
  request.watch = watch;
  request.knobs = knobs;
  request.lookAhead = StreamBytes;
  return request;
}

// The tally: every pair goes to its slice. In the hex view every run of differing bytes is a run
// and every byte of it counts; in the text view a run, as a hunk of the report, goes on over
// alike pairs up to one where both files begin a line, and counts the lines it spans in the file
// that has more of them (a long line whose rows differ is one line).
struct Tally {
  const CountStart& start;
  DifferenceCount& count;
  bool text;
  bool inRun = false;  // a run of differing pairs is going on
  int64_t firstLine1 = 0;
  int64_t firstLine2 = 0;
  int64_t lastLine1 = 0;
  int64_t lastLine2 = 0;

  void CloseRun() {
    if (inRun && text)
      count.differing += std::max(lastLine1 - firstLine1 + 1, lastLine2 - firstLine2 + 1);
    inRun = false;
  }
};

void TallyAlike(void* context, const PairEvent& event) {
  auto& tally = *static_cast<Tally*>(context);
  tally.count.comparedIn[static_cast<size_t>(SliceOf(tally.start, event.at.offset1))] +=
      event.pairs;
  if (AlikeEndsRun(tally.text, event)) {
    tally.CloseRun();
  } else if (tally.inRun) {
    tally.lastLine1 = event.row1->line;
    tally.lastLine2 = event.row2->line;
  }
}

// In the text view a run goes on over alike rows up to a pair where both files begin a line,
// which the pool's stretches do not tell; so no stretch goes to it while a run is going on (a
// line longer than the hand-off's threshold).
bool TallyMayPool(void* context) {
  const auto& tally = *static_cast<const Tally*>(context);
  return !tally.text || !tally.inRun;
}

PairNext TallyDiffers(void* context, PairWalker&, const PairEvent& event) {
  auto& tally = *static_cast<Tally*>(context);
  DifferenceCount& count = tally.count;
  const auto slice = static_cast<size_t>(SliceOf(tally.start, event.at.offset1));
  count.comparedIn[slice] += event.pairs;
  count.differingIn[slice] += event.pairs;
  if (!tally.text) count.differing += event.pairs;
  if (!tally.inRun) {
    ++count.runs;
    tally.firstLine1 = event.at.line1;
    tally.firstLine2 = event.at.line2;
  }
  tally.inRun = true;
  tally.lastLine1 = event.at.line1;
  tally.lastLine2 = event.at.line2;
  if (count.first.offset1 < 0) count.first = event.at;
  count.last = event.at;
  count.last.offset1 += event.pairs - 1;  // a hex run's last pair
  count.last.offset2 += event.pairs - 1;
  return PairNext::InStep;
}

// The landing: the first differing pair at or after file 1 offset `from`.
struct Landing {
  int64_t from;
  CountPair found;
};

PairNext LandingDiffers(void* context, PairWalker&, const PairEvent& event) {
  auto& landing = *static_cast<Landing*>(context);
  const int64_t past = event.at.offset1 + event.pairs - 1;  // the event's last pair
  if (past < landing.from) return PairNext::InStep;
  landing.found = event.at;
  const int64_t skip = std::max<int64_t>(landing.from - event.at.offset1, 0);
  landing.found.offset1 += skip;
  landing.found.offset2 += skip;
  return PairNext::Stop;
}

}  // namespace

bool AlikeEndsRun(bool text, const PairEvent& event) {
  const Row* a = event.row1;
  const Row* b = event.row2;
  return !text || a == nullptr || (a->offset == a->lineStart && b->offset == b->lineStart);
}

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
  // One line, one run; any other number, lines and runs.
  return std::to_string(differing) + (text ? " differing line" : " differing byte") +
         (differing == 1 ? "" : "s") + " in " + std::to_string(runs) +
         (runs == 1 ? " run" : " runs");
}

int SliceShade(int64_t differing, int64_t compared) {
  if (differing <= 0 || compared <= 0) return 0;
  const int64_t quarters = (differing * 4 + compared - 1) / compared;  // 1..4
  return static_cast<int>(std::clamp<int64_t>(quarters, 1, 4));
}

DifferenceCount CountDifferences(const CountStart& start, const CompareRules& rules,
                                 const CountWatch& watch, const ScanKnobs& knobs) {
  DifferenceCount count;
  count.differingIn.assign(static_cast<size_t>(std::max(start.slices, 1)), 0);
  count.comparedIn.assign(count.differingIn.size(), 0);
  Tally tally{start, count, rules.text};
  PairWalker walker(CountWalk(start, rules, watch, knobs));
  const PairWalkEnd end = walker.Walk(PairVisitor{&tally, TallyAlike, TallyDiffers, TallyMayPool});
  tally.CloseRun();
  count.failedFile = end.failedFile;
  if (end.stopped) {
    count.stopped = true;
    count.stopLine = rules.text ? end.at.line1 : end.at.offset1;
  } else if (end.more1 != end.more2) {
    count.endedFirst = end.more1 ? 2 : 1;
  }
  return count;
}

CountPair FirstDifferenceFrom(const CountStart& start, const CompareRules& rules, int64_t from1,
                              const ScanKnobs& knobs, const CountWatch& watch, bool* stopped,
                              int* failedFile) {
  Landing landing{from1, CountPair{}};
  CountStart from = start;
  if (!rules.text && !rules.ignoreChars && from1 > start.from1) {
    // Byte for byte: the walk may begin right there.
    from.from2 += from1 - start.from1;
    from.from1 = from1;
  }
  PairWalkRequest request = CountWalk(from, rules, watch, knobs);
  request.cuts.clear();  // the landing tells no slices apart
  PairWalker walker(request);
  const PairWalkEnd end = walker.Walk(PairVisitor{&landing, nullptr, LandingDiffers, nullptr});
  if (stopped != nullptr) *stopped = end.stopped;
  if (failedFile != nullptr) *failedFile = end.failedFile;
  return end.stopped || end.failedFile != 0 ? CountPair{} : landing.found;
}
