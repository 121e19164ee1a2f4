// The list of the differences of two files as they stand aligned, a page at a time: one entry
// for each run of differing pairs as the count pairs them, from a place on, without windows or
// screen of its own. Only a page of entries is ever held; a walk for another page begins again
// at a place of the list kept for it, and a bounded record of such places serves going back.
#pragma once
#include <cstdint>
#include <vector>

#include "base/settings.h"
#include "windows/block_scan.h"
#include "windows/compare_rules.h"
#include "windows/pair_walker.h"

// What an entry keeps of each file's side of its run: text, the first differing row from its
// first differing character; hex, the run's first bytes.
constexpr int SampleBytes = LineWidth;

// One run of differing pairs.
struct ListEntry {
  PairPlace at;             // its first differing pair
  int64_t lineStart1 = -1;  // text: where the lines of that pair begin
  int64_t lineStart2 = -1;
  int64_t pairs = 0;  // rows (text) or bytes (hex) from its first differing pair to its last
  bool whole = true;  // false: a key stopped the walk inside the run, which may go on
  int length1 = 0;    // bytes of each sample
  int length2 = 0;
  uint8_t sample1[SampleBytes] = {};
  uint8_t sample2[SampleBytes] = {};
};

// Where a walk of the list may begin: a place of the pair, and the number of the entry a walk
// from there finds first (the list's first entry is 0).
struct ListPlace {
  PairStart start;
  int64_t entry = 0;
};

// The files, the rules, the key test and position fields, and the knobs of every walk of one
// list.
struct ListRequest {
  int fd1 = -1;
  int fd2 = -1;
  CompareRules rules;
  PairWatch watch;
  ScanKnobs knobs;
};

// What one walk found.
struct ListPage {
  std::vector<ListEntry> entries;  // at most the page's size, in order
  int64_t first = 0;               // the number of the first of them
  bool stopped = false;            // a key stopped the walk before the page was full
  int64_t stopLine = 0;            // stopped: file 1's line (text) or offset (hex) there
  bool ended = false;              // a file had no pair left: no entry follows these
  int endedFirst = 0;              // ended: 1 or 2 when that file ran out first, else 0
  int failedFile = 0;              // 1 or 2: a read of that file failed
  ListPlace next;                  // not ended: where the walk for the entries after these begins
};

// Walks from `from` on, passes over the entries numbered below `first` and holds the next
// `size` (`first` is at least from.entry).
ListPage WalkListPage(const ListRequest& request, const ListPlace& from, int64_t first, int size);

// A bounded record of places of one list, for going back: the list's start is always kept; when
// it is full every other place is let go and the places kept from then on lie as far apart, so
// that a walk again from the nearest one kept before a page passes over no more than about a
// hundredth of the entries listed so far.
constexpr size_t ListPlacesKept = 256;
struct ListPlaces {
  std::vector<ListPlace> kept;  // ascending entry numbers; kept[0] the list's start
  int64_t spacing = 1;          // the fewest entries from one place kept to the next
};

// Begins the record with the list's start.
void StartListPlaces(ListPlaces& places, const ListPlace& start);
// Keeps a place found by a walk (one not past the last kept is already covered).
void KeepListPlace(ListPlaces& places, const ListPlace& place);
// The kept place nearest before entry `entry` (or at it).
const ListPlace& ListPlaceBefore(const ListPlaces& places, int64_t entry);
