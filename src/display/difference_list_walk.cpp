#include "display/difference_list_walk.h"

#include <algorithm>
#include <cstring>

#include "display/difference_count.h"
#include "display/row_compare.h"

// The list is a visitor of the one pair walker, pairing runs as the count's tally does. A page
// walk that has its entries whole stops at the next difference, or at the walker's next look for
// a key when the files agree on for long, so that a page never waits for the rest of the files.

namespace {

constexpr int64_t WalkReadBytes = 64 * 1024;  // the read buffer of each file
// Alike pairs after a run before the walk between runs takes over (when it may use the pool and
// this one may not): differences close together are walked in one go.
constexpr int64_t AlikeBeforeLanding = 1024;

// The walk going on: the walker's key test takes no context, so the test it is given reads here
// whether the page is full.
struct PageStop {
  bool full = false;        // the page has its entries whole
  bool landWanted = false;  // the files agreed for long since the last run: the walk between
                            // runs may take over
  bool (*keyTest)() = nullptr;
};
PageStop* ActiveStop = nullptr;

bool PageFullOrKey() {
  return ActiveStop->full || ActiveStop->landWanted ||
         (ActiveStop->keyTest != nullptr && ActiveStop->keyTest());
}

// Between runs: the walk stops at the next one's first pair.
PairNext StopAtRun(void*, PairWalker&, const PairEvent&) {
  return PairNext::Stop;
}

// The columns of the first differing characters of two rows, as the marker of "*" finds them.
void DifferingColumns(const CompareRules& rules, const Row& a, const Row& b, int& column1,
                      int& column2) {
  const FirstColumns c = FirstDifferingColumns(rules, a.data, a.length, b.data, b.length);
  column1 = c.columnA + c.markOffset - 1;
  column2 = c.columnB + c.markOffset - 1;
}

// Copies up to what a sample still has room for.
void AddToSample(uint8_t* sample, int& length, const uint8_t* bytes, int64_t n) {
  const int taken = static_cast<int>(std::min<int64_t>(n, SampleBytes - length));
  if (taken <= 0) return;
  std::memcpy(sample + length, bytes, static_cast<size_t>(taken));
  length += taken;
}

// The visitor's record: the page it fills and the run going on.
struct PageWalk {
  const CompareRules& rules;
  ListPage& page;
  PageStop& stop;
  int64_t first = 0;             // entries numbered below this are passed over
  size_t size = 1;               // entries the page holds
  int64_t nextEntry = 0;         // the number of the next run that begins
  bool landBetweenRuns = false;  // a long alike stretch after a run goes to the walk between runs
  bool inRun = false;
  ListEntry run = {};         // the run going on
  int64_t runEntry = 0;       // its number
  int64_t alikeInRun = 0;     // text: alike pairs since the run's last differing pair
  int64_t alikeSinceRun = 0;  // alike pairs since the last run closed

  void CloseRun() {
    if (!inRun) return;
    inRun = false;
    alikeSinceRun = 0;
    if (runEntry < first) return;
    page.entries.push_back(run);
    if (page.entries.size() >= size) stop.full = true;
  }
};

void ListAlike(void* context, const PairEvent& event) {
  auto& walk = *static_cast<PageWalk*>(context);
  if (!walk.inRun) {
    walk.alikeSinceRun += event.pairs;
    if (walk.landBetweenRuns && walk.alikeSinceRun >= AlikeBeforeLanding)
      walk.stop.landWanted = true;
    return;
  }
  if (AlikeEndsRun(walk.rules.text, event))
    walk.CloseRun();
  else
    walk.alikeInRun += event.pairs;
}

// In the text view a run goes on over alike rows up to a pair where both files begin a line,
// which the pool's stretches do not tell: no stretch goes to it while a run is going on (a line
// longer than the hand-off's threshold), as for the count.
bool ListMayPool(void* context) {
  const auto& walk = *static_cast<const PageWalk*>(context);
  return !walk.rules.text || !walk.inRun;
}

PairNext ListDiffers(void* context, PairWalker&, const PairEvent& event) {
  auto& walk = *static_cast<PageWalk*>(context);
  ListEntry& run = walk.run;
  if (walk.inRun) {
    if (walk.rules.text) {
      run.pairs += walk.alikeInRun + 1;
      walk.alikeInRun = 0;
    } else {
      run.pairs += event.pairs;
      AddToSample(run.sample1, run.length1, event.bytes1, event.pairs);
      AddToSample(run.sample2, run.length2, event.bytes2, event.pairs);
    }
    return PairNext::InStep;
  }
  if (walk.stop.full) return PairNext::Stop;  // the next page's first run
  walk.inRun = true;
  walk.runEntry = walk.nextEntry++;
  walk.alikeInRun = 0;
  run = ListEntry{};
  run.at = event.at;
  run.pairs = event.pairs;
  if (walk.rules.text) {
    const Row& a = *event.row1;
    const Row& b = *event.row2;
    run.lineStart1 = a.lineStart;
    run.lineStart2 = b.lineStart;
    int column1 = 0;
    int column2 = 0;
    DifferingColumns(walk.rules, a, b, column1, column2);
    if (column1 < a.length)
      AddToSample(run.sample1, run.length1, a.data + column1, a.length - column1);
    if (column2 < b.length)
      AddToSample(run.sample2, run.length2, b.data + column2, b.length - column2);
  } else {
    AddToSample(run.sample1, run.length1, event.bytes1, event.pairs);
    AddToSample(run.sample2, run.length2, event.bytes2, event.pairs);
  }
  return PairNext::InStep;
}

// Where the walker's readers stand, as a place to walk from again.
PairStart ReadersPlace(PairWalker& walker, bool text) {
  PairStart start;
  if (!text) {
    start.from1 = walker.Bytes(1).Offset();
    start.from2 = walker.Bytes(2).Offset();
    return start;
  }
  const RowReader& one = walker.Rows(1);
  const RowReader& two = walker.Rows(2);
  start.from1 = one.Offset();
  start.from2 = two.Offset();
  start.line1 = one.Line();
  start.line2 = two.Line();
  start.lineStart1 = one.LineStart();
  start.lineStart2 = two.LineStart();
  start.row1 = one.RowNumber();
  start.row2 = two.RowNumber();
  return start;
}

// Where a run begins, as a place to walk from again.
PairStart RunPlace(const ListEntry& run) {
  PairStart start;
  start.from1 = run.at.offset1;
  start.from2 = run.at.offset2;
  start.line1 = run.at.line1;
  start.line2 = run.at.line2;
  start.lineStart1 = run.lineStart1;
  start.lineStart2 = run.lineStart2;
  start.row1 = run.at.row1;
  start.row2 = run.at.row2;
  return start;
}

}  // namespace

ListPage WalkListPage(const ListRequest& request, const ListPlace& from, int64_t first, int size) {
  ListPage page;
  page.first = std::max(first, from.entry);
  page.entries.reserve(static_cast<size_t>(std::max(size, 1)));
  PageStop stop;
  stop.keyTest = request.watch.stopWanted;
  // Under rules that pass rows or bytes over, the pool takes no stretch from a walk that is told
  // of the alike pairs; so between runs the list walks as a landing does, which it may.
  const bool landBetweenRuns = request.rules.ignoreChars || request.rules.blankRowsIgnored;
  PageWalk walk{request.rules, page, stop};
  walk.first = page.first;
  walk.size = static_cast<size_t>(std::max(size, 1));
  walk.nextEntry = from.entry;
  walk.landBetweenRuns = landBetweenRuns;
  PairWalkRequest walkRequest;
  walkRequest.fd1 = request.fd1;
  walkRequest.fd2 = request.fd2;
  walkRequest.rules = request.rules;
  walkRequest.rules.lineEnds = false;  // the rows compare as the screen shows them
  walkRequest.start = from.start;
  walkRequest.watch = request.watch;
  walkRequest.watch.stopWanted = PageFullOrKey;
  walkRequest.knobs = request.knobs;
  walkRequest.lookAhead = WalkReadBytes;
  PageStop* const outer = ActiveStop;  // a walk inside a walk's callbacks keeps the outer one's
  ActiveStop = &stop;
  const auto finish = [&](const PairWalkEnd& end, PairWalker& walker) {
    ActiveStop = outer;
    page.failedFile = end.failedFile;
    if (end.stopped && !stop.full) {
      // A key: what was found so far, a run cut short too; the walk goes on from that run's
      // start (so that it is found whole) or from where it stopped.
      page.stopped = true;
      page.stopLine = request.rules.text ? end.at.line1 : end.at.offset1;
      if (walk.inRun) {
        if (walk.runEntry >= page.first) {
          page.entries.push_back(walk.run);
          page.entries.back().whole = false;
        }
        page.next = ListPlace{RunPlace(walk.run), walk.runEntry};
        return page;
      }
    } else if (!end.stopped && !end.visitorStopped) {
      walk.CloseRun();
      page.ended = true;
      if (end.more1 != end.more2) page.endedFirst = end.more1 ? 2 : 1;
      return page;
    }
    page.next = ListPlace{ReadersPlace(walker, request.rules.text), walk.nextEntry};
    return page;
  };
  for (;;) {
    stop.landWanted = false;
    if (landBetweenRuns && !walk.inRun) {
      PairWalker walker(walkRequest);
      const PairWalkEnd end = walker.Walk(PairVisitor{nullptr, nullptr, StopAtRun, nullptr});
      if (!end.visitorStopped) return finish(end, walker);
      walkRequest.start = ReadersPlace(walker, request.rules.text);  // the run's first pair
    }
    PairWalker walker(walkRequest);
    const PairWalkEnd end = walker.Walk(PairVisitor{&walk, ListAlike, ListDiffers, ListMayPool});
    // The files agreed for long after a run, and the walk looked for a key: on from there,
    // between runs, or in a run that began since.
    if (!end.stopped || stop.full || !stop.landWanted) return finish(end, walker);
    walkRequest.start = ReadersPlace(walker, request.rules.text);
  }
}

void StartListPlaces(ListPlaces& places, const ListPlace& start) {
  places.kept.clear();
  places.kept.reserve(ListPlacesKept);
  places.kept.push_back(start);
  places.spacing = 1;
}

void KeepListPlace(ListPlaces& places, const ListPlace& place) {
  std::vector<ListPlace>& kept = places.kept;
  if (place.entry < kept.back().entry + places.spacing) return;
  if (kept.size() >= ListPlacesKept) {
    size_t to = 1;
    for (size_t i = 2; i < kept.size(); i += 2) kept[to++] = kept[i];
    kept.resize(to);
    // As far apart as the places left are on the whole.
    const auto gaps = static_cast<int64_t>(std::max<size_t>(kept.size() - 1, 1));
    places.spacing = std::max(places.spacing, (kept.back().entry - kept.front().entry) / gaps);
    if (place.entry < kept.back().entry + places.spacing) return;
  }
  kept.push_back(place);
}

const ListPlace& ListPlaceBefore(const ListPlaces& places, int64_t entry) {
  const std::vector<ListPlace>& kept = places.kept;
  const auto after = std::upper_bound(kept.begin(), kept.end(), entry,
                                      [](int64_t e, const ListPlace& p) { return e < p.entry; });
  return after == kept.begin() ? kept.front() : *(after - 1);
}
