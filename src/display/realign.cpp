#include "display/realign.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Hex: the table holds the anchors of a slice of file 2 at a time, at most half full.
constexpr int TableBits = 17;
constexpr int64_t TableSlots = int64_t{1} << TableBits;
constexpr int64_t SliceWindows = TableSlots / 2;
constexpr uint64_t EmptySlot = ~uint64_t{0};
constexpr int FilterBits = 20;    // hash bits of the filter that spares most look-ups a probe
constexpr int PositionBits = 20;  // a position within RealignLookAheadBytes
constexpr uint64_t PositionMask = (uint64_t{1} << PositionBits) - 1;
static_assert(RealignLookAheadBytes <= (int64_t{1} << PositionBits));

// The rolling hash of a window of RealignAnchorBytes bytes: a polynomial in HashBase.
constexpr uint64_t HashBase = 0x100000001B3ull;
constexpr uint64_t HashBaseToWindow = [] {
  uint64_t power = 1;
  for (int k = 0; k < RealignAnchorBytes; ++k) power *= HashBase;
  return power;
}();

// Spreads the bits of a hash over the whole word (the finisher of splitmix64).
uint64_t Mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Whether (i, j) is nearer than the best place found so far.
bool Nearer(int64_t i, int64_t j, const Realignment& best) {
  if (!best.found) return true;
  const int64_t sum = i + j;
  const int64_t bestSum = best.offsetOne + best.offsetTwo;
  if (sum != bestSum) return sum < bestSum;
  const int64_t gap = i > j ? i - j : j - i;
  const int64_t bestGap = best.offsetOne > best.offsetTwo ? best.offsetOne - best.offsetTwo
                                                          : best.offsetTwo - best.offsetOne;
  if (gap != bestGap) return gap < bestGap;
  return i < best.offsetOne;
}

// Keeps (i, j) when it is nearer than the best so far.
void Offer(Realignment& best, int64_t i, int64_t j) {
  if (Nearer(i, j, best)) best = {true, i, j};
}

// The sum of the best place so far, or more than any sum while there is none.
int64_t BestSum(const Realignment& best) {
  return best.found ? best.offsetOne + best.offsetTwo : INT64_MAX;
}

// ---------------------------------------------------------------------------------------------
// Text

// The rows of one file that the text search compares.
struct TextSide {
  std::span<const std::string_view> rows;  // the rows looked at
  bool atEnd = false;
  std::vector<int> kept;         // the row index of each compared (not passed over) row
  std::vector<uint64_t> hashes;  // the hash of each compared row's compared form
};

// The rows of one file within the look-ahead, with the blank ones left out when they are ignored.
TextSide PrepareText(const RealignRows& side, const CompareRules& rules) {
  TextSide t;
  t.rows = side.rows;
  t.atEnd = side.atEnd;
  if (t.rows.size() > static_cast<size_t>(RealignLookAheadRows)) {
    t.rows = t.rows.first(RealignLookAheadRows);
    t.atEnd = false;
  }
  t.kept.reserve(t.rows.size());
  t.hashes.reserve(t.rows.size());
  for (size_t r = 0; r < t.rows.size(); ++r) {
    bool empty = true;
    const uint64_t hash = ComparedRowHash(rules, reinterpret_cast<const uint8_t*>(t.rows[r].data()),
                                          static_cast<int64_t>(t.rows[r].size()), empty);
    if (rules.blankRowsIgnored && empty) continue;
    t.kept.push_back(static_cast<int>(r));
    t.hashes.push_back(hash);
  }
  return t;
}

// Whether compared row ka of one side equals compared row kb of the other.
bool SameRow(const TextSide& a, size_t ka, const TextSide& b, size_t kb,
             const CompareRules& rules) {
  if (a.hashes[ka] != b.hashes[kb]) return false;
  const std::string_view x = a.rows[a.kept[ka]];
  const std::string_view y = b.rows[b.kept[kb]];
  return RowsAlike(rules, reinterpret_cast<const uint8_t*>(x.data()),
                   static_cast<int64_t>(x.size()), reinterpret_cast<const uint8_t*>(y.data()),
                   static_cast<int64_t>(y.size()));
}

// Whether a full run of compared rows from ka equals the run from kb.
bool SameRun(const TextSide& a, size_t ka, const TextSide& b, size_t kb,
             const CompareRules& rules) {
  for (int k = 0; k < RealignRunRows; ++k)
    if (!SameRow(a, ka + k, b, kb + k, rules)) return false;
  return true;
}

// The hash of the run of compared rows from k.
uint64_t RunHash(const TextSide& t, size_t k) {
  uint64_t hash = 0;
  for (int r = 0; r < RealignRunRows; ++r) hash = Mix(hash + t.hashes[k + r]);
  return hash;
}

// The number of full runs of a side.
size_t RunCount(const TextSide& t) {
  return t.kept.size() >= RealignRunRows ? t.kept.size() - RealignRunRows + 1 : 0;
}

// Fewer rows than a run left in both files, agreeing up to both ends.
void OfferTextTails(const TextSide& one, const TextSide& two, const CompareRules& rules,
                    Realignment& best) {
  if (!one.atEnd || !two.atEnd) return;
  const size_t n1 = one.kept.size();
  const size_t n2 = two.kept.size();
  if (n1 == 0 && n2 == 0) {
    Offer(best, 0, 0);
    return;
  }
  size_t tail = 0;
  while (tail + 1 < RealignRunRows && tail < n1 && tail < n2 &&
         SameRow(one, n1 - 1 - tail, two, n2 - 1 - tail, rules))
    ++tail;
  if (tail > 0) Offer(best, one.kept[n1 - tail], two.kept[n2 - tail]);
}

// ---------------------------------------------------------------------------------------------
// Hex

// The bytes of one file that the hex search compares.
struct HexSide {
  std::span<const uint8_t> raw;  // the bytes looked at
  bool atEnd = false;
  std::vector<uint8_t> copy;  // the compared bytes when some are passed over
  const uint8_t* data = nullptr;
  int64_t size = 0;  // compared bytes at data
};

// Fills a side from the bytes within the look-ahead; only with ignoring on, or the case ignored,
// are they copied (as they compare: without the bytes passed over, letters in one case).
void PrepareHex(HexSide& side, const RealignBytes& given, const CompareRules& rules) {
  side.raw = given.bytes;
  side.atEnd = given.atEnd;
  if (side.raw.size() > static_cast<size_t>(RealignLookAheadBytes)) {
    side.raw = side.raw.first(RealignLookAheadBytes);
    side.atEnd = false;
  }
  if (rules.ignoreChars || rules.ignoreCase) {
    side.copy.reserve(side.raw.size());
    for (const uint8_t c : side.raw)
      if (!PassedOver(rules, c)) side.copy.push_back(rules.ignoreCase ? CaseFolded(c) : c);
    side.data = side.copy.data();
    side.size = static_cast<int64_t>(side.copy.size());
  } else {
    side.data = side.raw.data();
    side.size = static_cast<int64_t>(side.raw.size());
  }
}

// Steps through the positions of the compared bytes of one side, in order.
struct ComparedWalk {
  const HexSide& side;
  const CompareRules& rules;
  int64_t position = -1;  // of the current compared byte, from the side's first byte
  ComparedWalk(const HexSide& s, const CompareRules& r) : side(s), rules(r) { Next(); }
  void Next() {
    do ++position;
    while (position < static_cast<int64_t>(side.raw.size()) &&
           PassedOver(rules, side.raw[position]));
  }
};

// The position of the compared byte `count` compared bytes before the side's end.
int64_t PositionFromEnd(const HexSide& side, const CompareRules& rules, int64_t count) {
  int64_t position = static_cast<int64_t>(side.raw.size());
  while (count > 0) {
    --position;
    if (!PassedOver(rules, side.raw[position])) --count;
  }
  return position;
}

// The hash of the window at bytes.
uint64_t WindowHash(const uint8_t* bytes) {
  uint64_t hash = 0;
  for (int k = 0; k < RealignAnchorBytes; ++k) hash = hash * HashBase + bytes[k];
  return hash;
}

// The hash of the window one byte on from the window at bytes.
uint64_t RollHash(uint64_t hash, const uint8_t* bytes) {
  return hash * HashBase + bytes[RealignAnchorBytes] - bytes[0] * HashBaseToWindow;
}

// Whether the window at bytes is all one value: filler, not an anchor.
bool IsFiller(const uint8_t* bytes) {
  return std::memcmp(bytes, bytes + 1, RealignAnchorBytes - 1) == 0;
}

// The number of windows of a side.
int64_t WindowCount(const HexSide& side) {
  return side.size >= RealignAnchorBytes ? side.size - RealignAnchorBytes + 1 : 0;
}

// A slot of the table: the tag of the window's hash, its file position and its compared index.
uint64_t Entry(uint64_t tag, int64_t position, int64_t index) {
  return tag << (2 * PositionBits) | static_cast<uint64_t>(position) << PositionBits |
         static_cast<uint64_t>(index);
}
int64_t EntryPosition(uint64_t entry) {
  return static_cast<int64_t>(entry >> PositionBits & PositionMask);
}
int64_t EntryIndex(uint64_t entry) {
  return static_cast<int64_t>(entry & PositionMask);
}
uint64_t EntryTag(uint64_t entry) {
  return entry >> (2 * PositionBits);
}

// The windows of file 2 of one slice, each content once with its first index, by hash. The table
// is at most half full: for a short look-ahead it is smaller than TableSlots.
struct AnchorTable {
  int bits;
  int64_t mask;
  std::vector<uint64_t> slots;
  int filterBits;
  std::vector<uint64_t> filter;
  const HexSide& two;

  AnchorTable(const HexSide& side, int64_t windows)
      : bits(TableBitsFor(windows)), filterBits(bits + FilterBits - TableBits), two(side) {
    mask = (int64_t{1} << bits) - 1;
    slots.assign(static_cast<size_t>(mask + 1), EmptySlot);
    filter.assign((size_t{1} << filterBits) / 64, 0);
  }
  static int TableBitsFor(int64_t windows) {
    int bits = 10;
    while (bits < TableBits && (int64_t{1} << bits) < 2 * windows) ++bits;
    return bits;
  }
  int64_t SlotOf(uint64_t mixed) const { return static_cast<int64_t>(mixed >> (64 - bits)); }
  static uint64_t TagOf(uint64_t mixed) { return mixed & ((uint64_t{1} << 24) - 1); }
  uint64_t FilterBitOf(uint64_t mixed) const {
    return mixed >> 24 & ((uint64_t{1} << filterBits) - 1);
  }

  void Clear() {
    std::fill(slots.begin(), slots.end(), EmptySlot);
    std::fill(filter.begin(), filter.end(), 0);
  }

  // Adds the window at compared index `index` unless an earlier one holds the same bytes.
  void Add(uint64_t hash, int64_t index, int64_t position) {
    const uint64_t mixed = Mix(hash);
    const uint64_t tag = TagOf(mixed);
    const uint64_t bit = FilterBitOf(mixed);
    filter[bit / 64] |= uint64_t{1} << (bit % 64);
    for (int64_t slot = SlotOf(mixed);; slot = (slot + 1) & mask) {
      const uint64_t entry = slots[slot];
      if (entry == EmptySlot) {
        slots[slot] = Entry(tag, position, index);
        return;
      }
      if (EntryTag(entry) == tag &&
          std::memcmp(two.data + EntryIndex(entry), two.data + index, RealignAnchorBytes) == 0)
        return;
    }
  }

  // The entry of the window equal to the bytes at window, or EmptySlot.
  uint64_t Find(uint64_t hash, const uint8_t* window) const {
    const uint64_t mixed = Mix(hash);
    const uint64_t bit = FilterBitOf(mixed);
    if ((filter[bit / 64] >> (bit % 64) & 1) == 0) return EmptySlot;
    const uint64_t tag = TagOf(mixed);
    for (int64_t slot = SlotOf(mixed);; slot = (slot + 1) & mask) {
      const uint64_t entry = slots[slot];
      if (entry == EmptySlot) return EmptySlot;
      if (EntryTag(entry) == tag &&
          std::memcmp(two.data + EntryIndex(entry), window, RealignAnchorBytes) == 0)
        return entry;
    }
  }
};

// The nearest anchors: file 2's windows a slice at a time in the table, file 1's looked up.
// Within a slice each content is kept at its first window, so every window of file 1 finds the
// nearest equal window of file 2 in that slice; slices come in file order, so a window of file 1
// that found one in an earlier slice has nothing nearer in a later one.
void OfferAnchors(const HexSide& one, const HexSide& two, const CompareRules& rules,
                  Realignment& best) {
  const int64_t windowsOne = WindowCount(one);
  const int64_t windowsTwo = WindowCount(two);
  if (windowsOne == 0 || windowsTwo == 0) return;
  AnchorTable table(two, std::min(windowsTwo, SliceWindows));
  ComparedWalk walkTwo(two, rules);
  for (int64_t sliceStart = 0; sliceStart < windowsTwo; sliceStart += SliceWindows) {
    // Every place found from here on lies at least this far into file 2.
    const int64_t nearestTwo = walkTwo.position;
    if (nearestTwo > BestSum(best)) return;
    if (sliceStart > 0) table.Clear();
    const int64_t sliceEnd = std::min(windowsTwo, sliceStart + SliceWindows);
    uint64_t hash = WindowHash(two.data + sliceStart);
    for (int64_t index = sliceStart; index < sliceEnd; ++index) {
      if (!IsFiller(two.data + index)) table.Add(hash, index, walkTwo.position);
      walkTwo.Next();
      if (index + 1 < sliceEnd) hash = RollHash(hash, two.data + index);
    }
    ComparedWalk walkOne(one, rules);
    hash = WindowHash(one.data);
    for (int64_t index = 0; index < windowsOne; ++index) {
      if (walkOne.position + nearestTwo > BestSum(best)) break;
      const uint64_t entry = table.Find(hash, one.data + index);
      if (entry != EmptySlot) Offer(best, walkOne.position, EntryPosition(entry));
      walkOne.Next();
      if (index + 1 < windowsOne) hash = RollHash(hash, one.data + index);
    }
  }
}

// Fewer bytes than an anchor left in both files, agreeing up to both ends.
void OfferHexTails(const HexSide& one, const HexSide& two, const CompareRules& rules,
                   Realignment& best) {
  if (!one.atEnd || !two.atEnd) return;
  if (one.size == 0 && two.size == 0) {
    Offer(best, 0, 0);
    return;
  }
  int64_t tail = 0;
  while (tail + 1 < RealignAnchorBytes && tail < one.size && tail < two.size &&
         one.data[one.size - 1 - tail] == two.data[two.size - 1 - tail])
    ++tail;
  if (tail > 0) Offer(best, PositionFromEnd(one, rules, tail), PositionFromEnd(two, rules, tail));
}

}  // namespace

Realignment RealignText(const RealignRows& one, const RealignRows& two, const CompareRules& rules) {
  const TextSide sideOne = PrepareText(one, rules);
  const TextSide sideTwo = PrepareText(two, rules);
  Realignment best;

  // File 2's runs by hash, each content once, at its first run.
  const size_t runsTwo = RunCount(sideTwo);
  std::vector<uint64_t> hashesTwo(runsTwo);
  size_t slots = 16;
  while (slots < 2 * runsTwo) slots *= 2;
  std::vector<int> table(slots, -1);
  for (size_t k = 0; k < runsTwo; ++k) {
    hashesTwo[k] = RunHash(sideTwo, k);
    for (size_t slot = hashesTwo[k] & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      const int entry = table[slot];
      if (entry < 0) {
        table[slot] = static_cast<int>(k);
        break;
      }
      if (hashesTwo[entry] == hashesTwo[k] && SameRun(sideTwo, entry, sideTwo, k, rules)) break;
    }
  }

  // For each run of file 1 only the first equal run of file 2 can be the nearest.
  const size_t runsOne = RunCount(sideOne);
  for (size_t k = 0; k < runsOne; ++k) {
    if (sideOne.kept[k] > BestSum(best)) break;
    const uint64_t hash = RunHash(sideOne, k);
    for (size_t slot = hash & (slots - 1);; slot = (slot + 1) & (slots - 1)) {
      const int entry = table[slot];
      if (entry < 0) break;
      if (hashesTwo[entry] == hash && SameRun(sideOne, k, sideTwo, entry, rules)) {
        Offer(best, sideOne.kept[k], sideTwo.kept[entry]);
        break;
      }
    }
  }

  OfferTextTails(sideOne, sideTwo, rules, best);
  return best;
}

Realignment RealignHex(const RealignBytes& one, const RealignBytes& two,
                       const CompareRules& rules) {
  HexSide sideOne;
  HexSide sideTwo;
  PrepareHex(sideOne, one, rules);
  PrepareHex(sideTwo, two, rules);
  Realignment best;
  OfferAnchors(sideOne, sideTwo, rules, best);
  OfferHexTails(sideOne, sideTwo, rules, best);
  return best;
}
