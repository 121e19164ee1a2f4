#include "display/diff_report.h"

#include <algorithm>
#include <bit>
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
// Text: the short ones, before the whole look-ahead.
constexpr int ShortRowWindows[] = {32, 256, 2048};
constexpr int64_t ByteWindows[] = {256, 4096, 64 * 1024, RealignLookAheadBytes};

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

// What a hunk's bytes were when they were read: a hash of them from a place on, taken a word
// at a time, which does not depend on how the bytes are cut into pieces.
struct BytesSeen {
  int64_t from = -1;  // where the hashed bytes begin (-1: none yet)
  uint64_t hash = 0xCBF29CE484222325ull;
  uint64_t word = 0;  // the bytes after the last whole word, the first lowest
  int filled = 0;     // how many
  void Add(const uint8_t* bytes, int64_t n) {
    int64_t k = 0;
    for (; k < n && filled != 0; ++k) Put(bytes[k]);
    for (; k + 8 <= n; k += 8) {
      uint64_t whole;
      std::memcpy(&whole, bytes + k, 8);
      if constexpr (std::endian::native == std::endian::big) whole = __builtin_bswap64(whole);
      Mix(whole);
    }
    for (; k < n; ++k) Put(bytes[k]);
  }
  uint64_t Value() const {
    return (hash ^ word) * 0x9E3779B97F4A7C15ull + static_cast<uint64_t>(filled);
  }

 private:
  void Put(uint8_t byte) {
    word |= uint64_t{byte} << (8 * filled);
    if (++filled < 8) return;
    Mix(word);
    word = 0;
    filled = 0;
  }
  void Mix(uint64_t whole) {
    hash = (hash ^ whole) * 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 29;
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

// ---------------------------------------------------------------------------------------------
// The realignment kept from one difference to the next

// How far a realignment's look-ahead reached in each file: what the report goes by when it finds
// no place within it.
struct LookAhead {
  int64_t rows[2] = {0, 0};        // rows looked at
  bool atEnd[2] = {false, false};  // the file ends right after them
  int64_t halfBytes[2] = {0, 0};   // the bytes the first half of them spans
};

// The look-ahead of rows gathered by the walker.
LookAhead LookOf(const std::vector<std::string_view>& rows1, bool end1,
                 const std::vector<std::string_view>& rows2, bool end2) {
  LookAhead look;
  const std::vector<std::string_view>* rows[2] = {&rows1, &rows2};
  for (int f = 0; f < 2; ++f) {
    const std::vector<std::string_view>& r = *rows[f];
    look.rows[f] = static_cast<int64_t>(r.size());
    const size_t half = r.size() / 2;
    if (half > 0) look.halfBytes[f] = (r[half - 1].data() + r[half - 1].size()) - r.front().data();
  }
  look.atEnd[0] = end1;
  look.atEnd[1] = end2;
  return look;
}

// Spreads the bits of a hash over the whole word (the finisher of splitmix64).
uint64_t Spread(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// The n bytes at p, n up to 8, in a word, read without going past them (the ends overlap).
uint64_t ShortWord(const uint8_t* p, int64_t n) {
  if (n >= 4) {
    uint32_t low;
    uint32_t high;
    std::memcpy(&low, p, 4);
    std::memcpy(&high, p + n - 4, 4);
    return low | uint64_t{high} << 32;
  }
  if (n <= 0) return 0;
  return p[0] | uint64_t{p[n / 2]} << 8 | uint64_t{p[n - 1]} << 16;
}

// A hash of n bytes, two words at a time in two lanes that do not wait for each other (n is
// part of it, so the ends of the last words may overlap).
uint64_t HashBytes(const uint8_t* bytes, int64_t n) {
  uint64_t one = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(n + 1);
  uint64_t two = 0xC2B2AE3D27D4EB4Full;
  int64_t k = 0;
  for (; k + 16 <= n; k += 16) {
    uint64_t a;
    uint64_t b;
    std::memcpy(&a, bytes + k, 8);
    std::memcpy(&b, bytes + k + 8, 8);
    one = (one ^ a) * 0xFF51AFD7ED558CCDull;
    two = (two ^ b) * 0xC4CEB9FE1A85EC53ull;
  }
  const int64_t left = n - k;
  uint64_t a = 0;
  uint64_t b = 0;
  if (left > 8) {
    std::memcpy(&a, bytes + k, 8);
    std::memcpy(&b, bytes + n - 8, 8);
  } else {
    a = ShortWord(bytes + k, left);
  }
  one = (one ^ a) * 0xFF51AFD7ED558CCDull;
  two = (two ^ b) * 0xC4CEB9FE1A85EC53ull;
  return Spread(one ^ (two >> 7) ^ (two << 57));
}

// The realignment search over the whole look-ahead of rows, kept from one difference to the next.
// Searched afresh, a difference every few rows would split and hash the next
// RealignLookAheadRows rows of both files each time; here a row is split and hashed once, when
// the look-ahead first takes it in, and leaves when the file's reader has passed it. Each run of
// RealignRunRows compared rows goes into a table by its content: a run alone with its content
// (most of them, in a log) sits in the table itself, and the runs of a content several have are
// kept in order for each file. The nearest place for a content both look-aheads hold is the pair
// of its first runs, and a heap keeps those pairs by the sum of their rows. The answer is
// RealignText's on the rows the walker would gather from the same places; rows are told equal
// only by RowsAlike, the hashes just find the candidates.
class RowRealigner {
 public:
  // `rows`: the rows of each file the look-ahead holds, at most RealignLookAheadRows.
  RowRealigner(const CompareRules& rules, int64_t rows)
      : rules_(rules),
        plain_(!rules.ignoreChars && !rules.ignoreCase && !rules.patterns),
        window_(rows) {}
  RowRealigner(const RowRealigner&) = delete;
  RowRealigner& operator=(const RowRealigner&) = delete;

  // The rows it would take in anew to search from rows row1 and row2 of the files.
  int64_t CatchUpRows(int64_t row1, int64_t row2) const {
    return sides_[0].CatchUp(row1, window_) + sides_[1].CatchUp(row2, window_);
  }

  // The nearest place within the look-ahead from where the readers stand, and how far the
  // look-ahead reached; false when a read failed (nothing is then known).
  bool Search(RowReader& one, RowReader& two, Realignment& found, LookAhead& look);

 private:
  static constexpr int64_t RingRows = 16384;  // a power of two, at least the look-ahead
  static_assert(RingRows >= RealignLookAheadRows && (RingRows & (RingRows - 1)) == 0);
  static constexpr uint16_t None = 0xFFFF;  // no content, no row
  // A run alone with its content: this and 15 bits of its hash, which tell most other runs of
  // the same home slot apart without a look at their rows.
  static constexpr uint16_t Alone = 0x8000;
  // A run: the compared row it begins at and the next two compared ones.
  static_assert(RealignRunRows == 3);
  // Both look-aheads hold at most a run a row: the contents and the rows on to a run's other
  // rows fit 15 bits, a ring's place 14.
  static_assert(2 * int64_t{RealignLookAheadRows} + 2 < 0x7FFF && RingRows <= 0x4000);
  // Slots of the table, a third of them used at most. A slot holds the home slot of its run's
  // hash in its high half; in its low half the run that is alone with its content (its file and
  // its place in the ring, and 0x8000), or the content of several runs (and one); 0 when empty.
  static constexpr int TableBits = 16;
  static_assert(int64_t{1} << TableBits >= 3 * 2 * int64_t{RealignLookAheadRows});

  // A row of a file within its look-ahead. Where the next one begins tells its bytes.
  struct HeldRow {
    uint32_t offset;    // its file offset, the low 32 bits (the look-ahead spans less)
    uint16_t content;   // of the run it begins: None when it begins none (yet), or Alone
    uint16_t nextSame;  // rows on to the next run of this file of the same content, 0: none;
                        // for a run alone, its home slot
  };
  static_assert(sizeof(HeldRow) == 8);

  // A run whose rows are all taken in, to be added to the table.
  struct NewRun {
    int64_t start;
    uint64_t hash;
    int file;
  };

  // What is held of one file: rows [base, end) in a ring, and the compared rows split last.
  struct Side {
    std::unique_ptr<HeldRow[]> ring;
    // With blank rows passed over, the rows on from the first row of a run to its second and
    // third (otherwise 1 and 2), by the ring's places.
    std::unique_ptr<uint16_t[][2]> gaps;
    int64_t base = -1;  // the first row held (-1: nothing yet)
    int64_t baseOffset = 0;
    int64_t end = 0;
    int64_t endOffset = 0;  // where row `end` begins
    int pending = 0;        // compared rows split last whose runs are not whole yet (up to 2)
    int64_t pendingRow[2] = {0, 0};  // the older first
    uint64_t pendingHash[2] = {0, 0};
    const ByteStream* bytes = nullptr;  // the reader's buffer, which holds every row held

    HeldRow& At(int64_t row) { return ring[static_cast<size_t>(row & (RingRows - 1))]; }
    const HeldRow& At(int64_t row) const { return ring[static_cast<size_t>(row & (RingRows - 1))]; }
    int64_t OffsetOf(int64_t row) const {
      if (row == end) return endOffset;
      return baseOffset + static_cast<uint32_t>(At(row).offset - static_cast<uint32_t>(baseOffset));
    }
    const uint8_t* Data(int64_t row) const { return bytes->At(OffsetOf(row)); }
    uint16_t* Gaps(int64_t row) { return gaps[static_cast<size_t>(row & (RingRows - 1))]; }
    const uint16_t* Gaps(int64_t row) const {
      return gaps[static_cast<size_t>(row & (RingRows - 1))];
    }
    int64_t CatchUp(int64_t row, int64_t window) const {
      if (base < 0 || row < base || row > end) return window;
      return std::min(row - base, window);
    }
  };

  // One content of several runs: its first and last run in each file, as places in the
  // file's ring.
  struct Content {
    uint64_t hash = 0;
    uint16_t head[2] = {None, None};
    uint16_t tail[2] = {None, None};
    uint32_t stamp = 0;  // changes whenever its heap entry goes stale
  };

  // The pair of first runs of a content, by the sum of their rows.
  struct Candidate {
    int64_t sum;
    uint32_t content;
    uint32_t stamp;
    bool operator<(const Candidate& other) const { return sum > other.sum; }  // the least first
  };

  uint64_t RowHash(const uint8_t* data, int64_t n);
  // A held row's bytes as compared: up to the next row, less its line end unless line ends
  // are compared.
  int64_t ViewOf(int f, int64_t row) const;
  bool SameRow(int f, int64_t row, int g, int64_t other) const;
  bool SameRun(int f, int64_t start, int g, int64_t other) const;
  // Drops the rows before `row` (at most every row held).
  void Drop(int f, int64_t row);
  // Takes in the rows of the look-ahead from where the reader stands, up to the end of the
  // file; returns the bytes its buffer holds from there.
  int64_t TakeIn(int f, RowReader& reader);
  void AddCompared(int f, int64_t row, uint64_t hash);
  void AddOldestRun();
  void AddRun(int f, int64_t start, uint64_t hash);
  // Adds a run to a content.
  void Join(uint16_t c, int f, int64_t start);
  uint16_t NewContent(uint64_t hash);
  void RemoveContent(uint16_t c);
  // Empties the slot of `entry` (which lies at or after `home`).
  void RemoveSlot(size_t home, uint32_t entry);
  void Changed(uint16_t c);
  // The sum of the rows of a content's first runs.
  int64_t SumOf(const Content& content) const {
    return RowAt(0, content.head[0]) + RowAt(1, content.head[1]);
  }
  static size_t HomeOf(uint64_t hash) { return static_cast<size_t>(hash >> (64 - TableBits)); }
  static uint32_t SlotFor(size_t home, uint16_t c) {
    return static_cast<uint32_t>(home << 16 | (c + 1u));
  }
  static uint32_t AloneSlot(size_t home, int f, int64_t row) {
    return static_cast<uint32_t>(home << 16 | 0x8000u | static_cast<uint32_t>(f) << 14 |
                                 PlaceOf(row));
  }
  static bool IsAlone(uint32_t slot) { return (slot & 0x8000) != 0; }
  static bool IsAloneRow(uint16_t content) { return content != None && (content & Alone) != 0; }
  // What a row of a run alone holds for its content: Alone and 15 bits of the hash (not all
  // set: that would be None).
  static uint16_t AloneMark(uint64_t hash) {
    return static_cast<uint16_t>(Alone | (hash >> 16 & 0x7FFF) % 0x7FFF);
  }
  static int FileIn(uint32_t slot) { return static_cast<int>(slot >> 14 & 1); }
  static uint16_t PlaceIn(uint32_t slot) { return static_cast<uint16_t>(slot & 0x3FFF); }
  static uint16_t ContentIn(uint32_t slot) { return static_cast<uint16_t>((slot & 0x7FFF) - 1); }
  static size_t HomeIn(uint32_t slot) { return slot >> 16; }
  // The row at a place of a file's ring.
  int64_t RowAt(int f, uint16_t place) const {
    const int64_t base = sides_[f].base;
    return base + ((place - base) & (RingRows - 1));
  }
  static uint16_t PlaceOf(int64_t row) { return static_cast<uint16_t>(row & (RingRows - 1)); }
  // The nearest place among the pairs of first runs, and the agreeing ends.
  Realignment Nearest(const int64_t from[2], const LookAhead& look);

  CompareRules rules_;
  bool plain_;  // the compared form of a row is its bytes
  int64_t window_;
  Side sides_[2];
  std::vector<uint32_t> table_;  // the runs alone and the contents by hash (open addressing)
  std::vector<Content> contents_;
  // Contents given up, taken again in the order they were given up (a ring): the runs of the
  // rows taken in next then find their records in the order their rows were.
  std::vector<uint16_t> freeContents_;
  size_t freeFirst_ = 0;
  size_t freeCount_ = 0;
  std::vector<Candidate> heap_;
  std::vector<Candidate> ties_;  // the candidates of the least sum while they are weighed
  // Runs taken in, added a few runs later: their slots of the table are asked for meanwhile.
  static constexpr size_t RunsAhead = 8;
  NewRun newRuns_[RunsAhead];
  size_t newRunFirst_ = 0;  // the oldest waiting
  size_t newRunCount_ = 0;
  int64_t liveContents_ = 0;
  std::vector<uint8_t> formA_;  // a row's compared form while it is hashed
  std::vector<uint8_t> formB_;
};

uint64_t RowRealigner::RowHash(const uint8_t* data, int64_t n) {
  if (plain_) return HashBytes(data, n);
  formA_.resize(static_cast<size_t>(n) + 1);
  formB_.resize(static_cast<size_t>(n) + 1);
  const uint8_t* form = data;
  int64_t length = n;
  if (rules_.patterns) {
    length = StripPatterns(*rules_.patterns, data, n, formA_.data());
    form = formA_.data();
  }
  int64_t kept = 0;
  for (int64_t k = 0; k < length; ++k) {
    const uint8_t c = form[k];
    if (rules_.ignoreChars && (c == '\t' || c == ' ')) continue;
    formB_[static_cast<size_t>(kept++)] = rules_.ignoreCase ? CaseFolded(c) : c;
  }
  return HashBytes(formB_.data(), kept);
}

int64_t RowRealigner::ViewOf(int f, int64_t row) const {
  const Side& side = sides_[f];
  int64_t view = side.OffsetOf(row + 1) - side.OffsetOf(row);
  if (rules_.lineEnds || view == 0) return view;
  const uint8_t* data = side.Data(row);
  if (data[view - 1] == LineFeed) --view;
  if (view > 0 && data[view - 1] == CarriageReturn) --view;
  return view;
}

bool RowRealigner::SameRow(int f, int64_t row, int g, int64_t other) const {
  return RowsAlike(rules_, sides_[f].Data(row), ViewOf(f, row), sides_[g].Data(other),
                   ViewOf(g, other));
}

bool RowRealigner::SameRun(int f, int64_t start, int g, int64_t other) const {
  if (!rules_.blankRowsIgnored) {
    return SameRow(f, start, g, other) && SameRow(f, start + 1, g, other + 1) &&
           SameRow(f, start + 2, g, other + 2);
  }
  const uint16_t* a = sides_[f].Gaps(start);
  const uint16_t* b = sides_[g].Gaps(other);
  return SameRow(f, start, g, other) && SameRow(f, start + a[0], g, other + b[0]) &&
         SameRow(f, start + a[1], g, other + b[1]);
}

bool RowRealigner::Search(RowReader& one, RowReader& two, Realignment& found, LookAhead& look) {
  if (table_.empty()) {
    table_.assign(size_t{1} << TableBits, 0);
    for (Side& side : sides_) {
      side.ring.reset(new HeldRow[RingRows]);
      if (rules_.blankRowsIgnored) side.gaps.reset(new uint16_t[RingRows][2]);
    }
    contents_.reserve(static_cast<size_t>(2 * window_ + 2));  // pages are touched as used
    freeContents_.resize(static_cast<size_t>(2 * window_ + 2));
  }
  RowReader* readers[2] = {&one, &two};
  int64_t from[2];
  for (int f = 0; f < 2; ++f) {
    Side& side = sides_[f];
    ByteStream& bytes = readers[f]->Stream();
    side.bytes = &bytes;
    from[f] = readers[f]->RowNumber();
    const int64_t offset = readers[f]->Offset();
    bool kept = side.base >= 0 && from[f] >= side.base && from[f] <= side.end &&
                side.OffsetOf(from[f]) == offset;
    if (kept) {
      Drop(f, from[f]);
      side.baseOffset = offset;
      // The rows held must be in the buffer (the pool may have emptied it since).
      const int64_t span = side.endOffset - offset;
      kept = bytes.Ensure(span) >= span;
      if (bytes.Failed()) return false;
    }
    if (!kept) {
      Drop(f, side.end);
      side.base = side.end = from[f];
      side.baseOffset = side.endOffset = offset;
      side.pending = 0;
    }
  }
  // Taking in the rows of one file compares them with rows of the other, which must stay where
  // they are in its buffer meanwhile: a buffer moves its bytes only when its own file's rows
  // are taken in.
  int64_t held[2];
  for (int f = 0; f < 2; ++f) held[f] = TakeIn(f, *readers[f]);
  while (newRunCount_ > 0) AddOldestRun();
  for (int f = 0; f < 2; ++f) {
    if (readers[f]->Failed()) return false;
    Side& side = sides_[f];
    ByteStream& bytes = readers[f]->Stream();
    look.rows[f] = side.end - from[f];
    // The file ends right after the rows looked at when they took in all it holds.
    const int64_t span = side.endOffset - side.baseOffset;
    if (held[f] - span <= 0 && !bytes.Ended()) held[f] = bytes.Ensure(span + 1);
    if (bytes.Failed()) return false;
    look.atEnd[f] = held[f] - span <= 0 && bytes.Ended();
    const int64_t half = look.rows[f] / 2;
    look.halfBytes[f] = half > 0 ? side.OffsetOf(from[f] + half - 1) +
                                       ViewOf(f, from[f] + half - 1) - side.baseOffset
                                 : 0;
  }
  found = Nearest(from, look);
  return true;
}

void RowRealigner::Drop(int f, int64_t row) {
  Side& side = sides_[f];
  if (side.base < 0) return;
  const int64_t to = std::min(row, side.end);
  for (int64_t r = side.base; r < to; ++r) {
    const HeldRow& held = side.At(r);
    if (held.content == None) continue;
    if (IsAloneRow(held.content)) {
      RemoveSlot(held.nextSame, AloneSlot(held.nextSame, f, r));
      continue;
    }
    // Rows leave in order, so the run is the first of its content in this file.
    Content& content = contents_[held.content];
    if (held.nextSame > 0) {
      content.head[f] = PlaceOf(r + held.nextSame);
    } else {
      content.head[f] = None;
      content.tail[f] = None;
    }
    if (content.head[0] == None && content.head[1] == None)
      RemoveContent(held.content);
    else
      Changed(held.content);
  }
  side.base = to;
}

int64_t RowRealigner::TakeIn(int f, RowReader& reader) {
  Side& side = sides_[f];
  ByteStream& bytes = reader.Stream();
  const int64_t fromOffset = reader.Offset();
  const int64_t limit = side.base + window_;
  // The buffer is asked for more only as the rows need it, a piece at a time: asked for the
  // whole look-ahead at every difference, it would move its bytes up after every few KiB, and
  // fill all of its pages at once.
  constexpr int64_t Piece = 64 * 1024;
  int64_t held = bytes.Ensure(side.endOffset - fromOffset + RowBytesNeeded);
  const uint8_t* here = bytes.Here();
  while (side.end < limit) {
    const int64_t at = side.endOffset - fromOffset;
    if (held - at < RowBytesNeeded && !bytes.Ended()) {
      held = bytes.Ensure(at + std::min((limit - side.end) * RowBytesNeeded, Piece));
      here = bytes.Here();
    }
    const int64_t available = held - at;
    if (available <= 0) break;
    const uint8_t* data = here + at;
    const TextRow split = SplitRow(data, available);
    HeldRow& row = side.At(side.end);
    const int64_t view = rules_.lineEnds && split.endsLine ? split.next : split.length;
    row.offset = static_cast<uint32_t>(side.endOffset);
    row.content = None;
    row.nextSame = 0;
    const int64_t number = side.end;
    ++side.end;
    side.endOffset += split.next;
    if (!rules_.blankRowsIgnored || !RowPassedOver(rules_, data, view))
      AddCompared(f, number, RowHash(data, view));
  }
  return held;
}

void RowRealigner::AddCompared(int f, int64_t row, uint64_t hash) {
  Side& side = sides_[f];
  if (side.pending < 2) {
    side.pendingRow[side.pending] = row;
    side.pendingHash[side.pending] = hash;
    ++side.pending;
    return;
  }
  const int64_t start = side.pendingRow[0];
  if (start >= side.base) {  // its run lies whole in the look-ahead
    if (side.gaps) {
      uint16_t* gaps = side.Gaps(start);
      gaps[0] = static_cast<uint16_t>(side.pendingRow[1] - start);
      gaps[1] = static_cast<uint16_t>(row - start);
    }
    const uint64_t runHash =
        Spread(Spread(Spread(side.pendingHash[0]) + side.pendingHash[1]) + hash);
    __builtin_prefetch(&table_[HomeOf(runHash)]);
    if (newRunCount_ == RunsAhead) AddOldestRun();
    newRuns_[(newRunFirst_ + newRunCount_++) % RunsAhead] = NewRun{start, runHash, f};
  }
  side.pendingRow[0] = side.pendingRow[1];
  side.pendingHash[0] = side.pendingHash[1];
  side.pendingRow[1] = row;
  side.pendingHash[1] = hash;
}

void RowRealigner::AddOldestRun() {
  const NewRun run = newRuns_[newRunFirst_];
  newRunFirst_ = (newRunFirst_ + 1) % RunsAhead;
  --newRunCount_;
  AddRun(run.file, run.start, run.hash);
}

void RowRealigner::AddRun(int f, int64_t start, uint64_t hash) {
  const size_t mask = table_.size() - 1;
  const size_t home = HomeOf(hash);
  size_t slot = home;
  for (; table_[slot] != 0; slot = (slot + 1) & mask) {
    const uint32_t entry = table_[slot];
    if (HomeIn(entry) != home) continue;
    if (IsAlone(entry)) {
      // A run alone with its content: the rows tell whether this one has it too.
      const int g = FileIn(entry);
      const int64_t other = RowAt(g, PlaceIn(entry));
      if (sides_[g].At(other).content != AloneMark(hash) || !SameRun(f, start, g, other)) continue;
      const uint16_t c = NewContent(hash);
      Content& content = contents_[c];
      content.head[g] = content.tail[g] = PlaceOf(other);
      HeldRow& first = sides_[g].At(other);
      first.content = c;
      first.nextSame = 0;
      table_[slot] = SlotFor(home, c);
      Join(c, f, start);
      return;
    }
    const uint16_t c = ContentIn(entry);
    const Content& content = contents_[c];
    if (content.hash != hash) continue;
    const int g = content.head[0] != None ? 0 : 1;
    if (SameRun(f, start, g, RowAt(g, content.head[g]))) {
      Join(c, f, start);
      return;
    }
  }
  table_[slot] = AloneSlot(home, f, start);
  HeldRow& row = sides_[f].At(start);
  row.content = AloneMark(hash);
  row.nextSame = static_cast<uint16_t>(home);
}

void RowRealigner::Join(uint16_t c, int f, int64_t start) {
  Content& content = contents_[c];
  Side& side = sides_[f];
  side.At(start).content = c;
  if (content.head[f] == None) {
    content.head[f] = PlaceOf(start);
    content.tail[f] = PlaceOf(start);
    if (content.head[1 - f] != None) Changed(c);
  } else {
    const int64_t tail = RowAt(f, content.tail[f]);
    side.At(tail).nextSame = static_cast<uint16_t>(start - tail);
    content.tail[f] = PlaceOf(start);
  }
}

uint16_t RowRealigner::NewContent(uint64_t hash) {
  uint16_t c;
  if (freeCount_ > 0) {
    c = freeContents_[freeFirst_];
    freeFirst_ = freeFirst_ + 1 == freeContents_.size() ? 0 : freeFirst_ + 1;
    --freeCount_;
  } else {
    c = static_cast<uint16_t>(contents_.size());
    contents_.emplace_back();
  }
  Content& content = contents_[c];
  const uint32_t stamp = content.stamp;
  content = Content{};
  content.hash = hash;
  content.stamp = stamp;
  ++liveContents_;
  return c;
}

void RowRealigner::RemoveContent(uint16_t c) {
  Content& content = contents_[c];
  ++content.stamp;
  --liveContents_;
  size_t last = freeFirst_ + freeCount_++;
  if (last >= freeContents_.size()) last -= freeContents_.size();
  freeContents_[last] = c;
  RemoveSlot(HomeOf(content.hash), SlotFor(HomeOf(content.hash), c));
}

void RowRealigner::RemoveSlot(size_t home, uint32_t entry) {
  const size_t mask = table_.size() - 1;
  size_t slot = home;
  while (table_[slot] != entry) slot = (slot + 1) & mask;
  // The entries after it that may move up into the slot do (linear probing); a run alone
  // keeps its home slot in its row, not its slot, so nothing else follows them.
  for (size_t next = (slot + 1) & mask;; next = (next + 1) & mask) {
    if (table_[next] == 0) break;
    const size_t from = HomeIn(table_[next]);
    const bool stays = slot <= next ? (from > slot && from <= next) : (from > slot || from <= next);
    if (stays) continue;
    table_[slot] = table_[next];
    slot = next;
  }
  table_[slot] = 0;
}

void RowRealigner::Changed(uint16_t c) {
  Content& content = contents_[c];
  ++content.stamp;
  if (content.head[0] == None || content.head[1] == None) return;
  heap_.push_back(Candidate{SumOf(content), c, content.stamp});
  std::push_heap(heap_.begin(), heap_.end());
  // Stale entries pile up behind the live ones now and then: start the heap again from these.
  if (heap_.size() > static_cast<size_t>(8 * liveContents_ + 4096)) {
    heap_.clear();
    for (size_t k = 0; k < contents_.size(); ++k) {
      const Content& live = contents_[k];
      if (live.head[0] != None && live.head[1] != None)
        heap_.push_back(Candidate{SumOf(live), static_cast<uint32_t>(k), live.stamp});
    }
    std::make_heap(heap_.begin(), heap_.end());
  }
}

Realignment RowRealigner::Nearest(const int64_t from[2], const LookAhead& look) {
  const auto live = [&](const Candidate& candidate) {
    return contents_[candidate.content].stamp == candidate.stamp;
  };
  while (!heap_.empty() && !live(heap_.front())) {
    std::pop_heap(heap_.begin(), heap_.end());
    heap_.pop_back();
  }
  Realignment best;
  // Keeps (i, j) when it is nearer than the best so far: the smaller sum, then the smaller
  // difference, then the smaller i.
  const auto offer = [&best](int64_t i, int64_t j) {
    if (best.found) {
      const int64_t sum = i + j;
      const int64_t bestSum = best.offsetOne + best.offsetTwo;
      const int64_t gap = i > j ? i - j : j - i;
      const int64_t bestGap = best.offsetOne > best.offsetTwo ? best.offsetOne - best.offsetTwo
                                                              : best.offsetTwo - best.offsetOne;
      if (sum != bestSum ? sum > bestSum : gap != bestGap ? gap > bestGap : i >= best.offsetOne)
        return;
    }
    best = {true, i, j};
  };
  if (!heap_.empty()) {
    // Every live pair of the least sum, weighed, and put back.
    const int64_t sum = heap_.front().sum;
    ties_.clear();
    while (!heap_.empty() && heap_.front().sum == sum) {
      if (live(heap_.front())) ties_.push_back(heap_.front());
      std::pop_heap(heap_.begin(), heap_.end());
      heap_.pop_back();
    }
    for (const Candidate& tie : ties_) {
      const Content& content = contents_[tie.content];
      offer(RowAt(0, content.head[0]) - from[0], RowAt(1, content.head[1]) - from[1]);
      heap_.push_back(tie);
      std::push_heap(heap_.begin(), heap_.end());
    }
  }
  // Fewer rows than a run left in both files, agreeing up to both ends.
  if (look.atEnd[0] && look.atEnd[1]) {
    int64_t last[2][2];  // the last compared rows of each look-ahead, the last first
    int count[2] = {0, 0};
    for (int f = 0; f < 2; ++f) {
      const Side& side = sides_[f];
      for (int k = side.pending - 1; k >= 0; --k)
        if (side.pendingRow[k] >= from[f]) last[f][count[f]++] = side.pendingRow[k];
    }
    if (count[0] == 0 && count[1] == 0) {
      offer(0, 0);
    } else {
      int tail = 0;
      while (tail + 1 < RealignRunRows && tail < count[0] && tail < count[1] &&
             SameRow(0, last[0][tail], 1, last[1][tail]))
        ++tail;
      if (tail > 0) offer(last[0][tail - 1] - from[0], last[1][tail - 1] - from[1]);
    }
  }
  return best;
}

// When a long alike stretch goes to the worker pool. A hand-off costs about a millisecond (the
// threads start and each reads a block), so one that meets the next difference within a few
// blocks lost time. After such a one the walk hands off again only once the files have agreed
// for twice as long as from the last difference to that one, until a hand-off goes far again:
// differences a little more than the walker's stretch apart are then walked past on this thread.
class HandOver {
 public:
  explicit HandOver(const ScanKnobs& knobs) : knobs_(knobs), most_(64 * BlockBytesOf(knobs)) {}

  // The alike pairs reached file 1 offset `offset`.
  void Reached(int64_t offset) { reached_ = offset; }
  // A differing pair at file 1 offset `at`, up to `end`.
  void Differs(int64_t at, int64_t end) {
    if (handedFrom_ >= 0) {
      needed_ = ScanWorthwhile(at - handedFrom_, knobs_)
                    ? 0
                    : std::min(2 * std::max<int64_t>(at - lastDifference_, 1), most_);
      handedFrom_ = -1;
    }
    lastDifference_ = end;
    reached_ = std::max(reached_, end);
  }
  // Whether the stretch ahead may go to the pool now (the walker's own rule holds as well).
  bool Wanted() {
    if (reached_ - lastDifference_ < needed_) return false;
    handedFrom_ = reached_;
    return true;
  }

 private:
  ScanKnobs knobs_;
  int64_t most_;                // the longest stretch it waits for
  int64_t needed_ = 0;          // bytes alike since the last difference before a hand-off
  int64_t lastDifference_ = 0;  // file 1 offset just past the last differing pair
  int64_t reached_ = 0;
  int64_t handedFrom_ = -1;  // where the last hand-off began, until the next difference
};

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
        window_(options.rowLookAhead > 0
                    ? std::min<int64_t>(options.rowLookAhead, RealignLookAheadRows)
                    : RealignLookAheadRows),
        realigner_(walker_.Rules(), window_),
        handOver_(knobs),
        printBuffer_(PrintBufferBytes) {}

  ReportTotals Run() {
    const PairWalkEnd end = walker_.Walk(PairVisitor{this, Alike, Differs, MayPool});
    if (end.failedFile != 0) {
      totals_.failedFile = end.failedFile;
      return totals_;
    }
    if (totals_.changedFile != 0) return totals_;
    Row a, b;
    const bool hasA = end.more1 && one_.PeekCompared(a, rules_);
    const bool hasB = end.more2 && two_.PeekCompared(b, rules_);
    Finish(hasA ? &a : nullptr, hasB ? &b : nullptr);
    if (Failed() && totals_.failedFile == 0) totals_.failedFile = one_.Failed() ? 1 : 2;
    return totals_;
  }

 private:
  bool Failed() const { return one_.Failed() || two_.Failed() || totals_.failedFile != 0; }

  static bool MayPool(void* context) {
    auto& report = *static_cast<TextReport*>(context);
    return !report.inHunk_ && report.handOver_.Wanted();
  }

  // An alike pair: in a hunk it goes in, unless the hunk ends before it (where both files
  // stand at a line start).
  static void Alike(void* context, const PairEvent& event) {
    auto& report = *static_cast<TextReport*>(context);
    if (event.row1 != nullptr) report.handOver_.Reached(event.row1->next);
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
    report.handOver_.Differs(a.offset, a.next);
    if (!report.inHunk_) {
      report.side1_ = SideFrom(a.lineStart, a.line);
      report.side2_ = SideFrom(b.lineStart, b.line);
      report.inHunk_ = true;
    }
    if (report.options_.realign && report.inStep_ == 0) {
      if (report.Realign()) return PairNext::Moved;
      // Its look-ahead may have moved the bytes in the readers' buffers, the pair's among them:
      // the rows are taken again where the readers still stand.
      Row again1, again2;
      report.one_.Peek(again1);
      report.two_.Peek(again2);
      report.TakeInStep(again1, again2);
      return PairNext::InStep;
    }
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

  // The nearest place where the files agree again within the look-ahead from the readers, and
  // how far the look-ahead reached. A short look settles a place close by at little cost; the
  // kept search answers for the whole look-ahead. Each try is made only while it costs less than
  // the kept search would to catch up, so that a difference every few rows costs a few rows.
  Realignment FindRealignment(LookAhead& look) {
    Realignment found;
    bool end1 = false;
    bool end2 = false;
    if (!options_.plainSearch) {
      const int64_t catchUp = realigner_.CatchUpRows(one_.RowNumber(), two_.RowNumber());
      for (const int window : ShortRowWindows) {
        if (window >= window_ || 2 * int64_t{window} >= catchUp) break;
        walker_.GatherRows(window, rows1_, end1, rows2_, end2);
        if (window == ShortRowWindows[0] && NearestAtHand(found)) return found;
        found = RealignText({rows1_, end1}, {rows2_, end2}, rules_);
        if (found.found && Settled(found, rows1_, end1) && Settled(found, rows2_, end2))
          return found;
        if (end1 && end2) {  // the look held all there is
          look = LookOf(rows1_, end1, rows2_, end2);
          return found;
        }
      }
      if (realigner_.Search(one_, two_, found, look)) return found;
    }
    walker_.GatherRows(static_cast<int>(window_), rows1_, end1, rows2_, end2);
    look = LookOf(rows1_, end1, rows2_, end2);
    return RealignText({rows1_, end1}, {rows2_, end2}, rules_);
  }

  // At a differing pair: takes the rows up to where the files agree again into the hunk and
  // returns true, or returns false (the pair then goes in, and the next pairs in step).
  bool Realign() {
    LookAhead look;
    const Realignment found = FindRealignment(look);
    if (!found.found) {
      // Nothing within the look-ahead. A file whose look-ahead is full and that has more left
      // than the other by at least half of it most likely had more inserted than the search can
      // see past: that half goes into the hunk, and the search begins again behind it.
      const int64_t left1 = size1_ - one_.Offset();
      const int64_t left2 = size2_ - two_.Offset();
      const int64_t half1 = look.rows[0] / 2;
      const int64_t half2 = look.rows[1] / 2;
      if (!look.atEnd[1] && half2 > 0 && left2 - left1 >= look.halfBytes[1])
        return TakeRows(two_, side2_, half2);
      if (!look.atEnd[0] && half1 > 0 && left1 - left2 >= look.halfBytes[0])
        return TakeRows(one_, side1_, half1);
    }
    if (!found.found || (found.offsetOne == 0 && found.offsetTwo == 0)) {
      inStep_ = window_;
      return false;
    }
    TakeRows(one_, side1_, found.offsetOne);
    return TakeRows(two_, side2_, found.offsetTwo);
  }

  // Takes `count` rows of a file from where its reader stands into its side of the hunk.
  static bool TakeRows(RowReader& reader, HunkSide& side, int64_t count) {
    Row r;
    for (int64_t k = 0; k < count && reader.Peek(r); ++k) {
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
    const bool sameBytes = rules_.blankRowsIgnored || again.Value() == side.seen.Value();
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
  int64_t window_;      // rows a realignment looks ahead in each file
  RowRealigner realigner_;
  HandOver handOver_;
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
        out_(out),
        handOver_(knobs) {}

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
  bool Same(uint8_t a, uint8_t b) const { return BytesAlike(rules_, a, b); }

  static bool MayPool(void* context) {
    auto& report = *static_cast<HexReport*>(context);
    return !report.open_ && report.handOver_.Wanted();
  }

  static void Alike(void* context, const PairEvent& event) {
    auto& report = *static_cast<HexReport*>(context);
    report.handOver_.Reached(event.at.offset1 + event.pairs);
    report.CloseRun();
    report.inStep_ = std::max<int64_t>(report.inStep_ - event.pairs, 0);
  }

  static PairNext Differs(void* context, PairWalker&, const PairEvent& event) {
    auto& report = *static_cast<HexReport*>(context);
    report.handOver_.Differs(event.at.offset1, event.at.offset1 + event.pairs);
    const uint8_t* bytes1 = event.bytes1;
    const uint8_t* bytes2 = event.bytes2;
    if (report.options_.realign && report.inStep_ == 0 && !report.open_) {
      if (report.Realign()) return PairNext::Moved;
      // Its look-ahead may have moved the bytes in the streams' buffers, the run's among them.
      bytes1 = report.one_.Here();
      bytes2 = report.two_.Here();
    }
    for (int64_t k = 0; k < event.pairs; ++k)
      report.AddPair(event.at.offset1 + k, event.at.offset2 + k, bytes1[k], bytes2[k]);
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
  // to NearSum. Only with nothing ignored, the case compared, and both files well past them.
  bool NearestAtHand(std::span<const uint8_t> one, std::span<const uint8_t> two,
                     Realignment& found) const {
    constexpr int64_t NearSum = 16;
    constexpr auto Needed = static_cast<size_t>(NearSum + RealignAnchorBytes);
    if (rules_.ignoreChars || rules_.ignoreCase || one.size() < Needed || two.size() < Needed)
      return false;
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
      if (options_.plainSearch && window != RealignLookAheadBytes) continue;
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
        (takeTwo ? two_ : one_).Skip(half);  // within what was gathered: the buffer stays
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
        differAtEnd += Same(bytes1[at], bytes2[at]) ? 0 : 1;
        differAtStart +=
            Same(bytes1[at + static_cast<size_t>(skip1)], bytes2[at + static_cast<size_t>(skip2)])
                ? 0
                : 1;
      }
      if (differAtStart < differAtEnd) {
        WriteOneSided(bytes1, 0, skip1, p1, p2, true);
        WriteOneSided(bytes2, 0, skip2, p2, p1, false);
        for (int64_t k = 0; k < common; ++k) {
          const uint8_t a = bytes1[static_cast<size_t>(skip1 + k)];
          const uint8_t b = bytes2[static_cast<size_t>(skip2 + k)];
          if (Same(a, b))
            CloseRun();
          else
            AddPair(p1 + skip1 + k, p2 + skip2 + k, a, b);
        }
        CloseRun();
        one_.Skip(i);
        two_.Skip(j);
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
      if (Same(a, b))
        CloseRun();
      else
        AddPair(p1 + x, p2 + y, a, b);
      ++x;
      ++y;
    }
    CloseRun();
    WriteOneSided(bytes1, x, i, p1, p2 + j, true);
    WriteOneSided(bytes2, y, j, p2, p1 + i, false);
    // Past bytes that were gathered: the buffers keep what they hold.
    one_.Skip(i);
    two_.Skip(j);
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
  HandOver handOver_;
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
