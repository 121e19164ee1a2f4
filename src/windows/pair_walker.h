// The one walk of a file pair under the comparison rules: two forward readers, one of each file,
// that pair rows (text) or bytes (hex) from a start on, as the next-mismatch search pairs them,
// and hand the stretches both files hold alike for long to the worker pool by one rule. What is
// done with the pairs is a visitor's: the walker tells it of each alike stretch and each
// differing pair, and the visitor says how the walk goes on (the way diff keeps finding the
// script apart from printing it). The count is a tally visitor, the report a hunk visitor, the
// count's Enter a landing visitor; a realignment gathers its look-ahead through the walker and
// moves its readers. The readers also step back, one pair at a time, in constant memory.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "windows/block_scan.h"
#include "windows/compare_rules.h"
#include "windows/file_stream.h"
#include "windows/long_scan.h"

// Where a walk begins in each file: a row start (text) or a byte (hex).
struct PairStart {
  int64_t from1 = 0;
  int64_t from2 = 0;
  int64_t line1 = 1;  // text: the line numbers of the rows there
  int64_t line2 = 1;
  int64_t lineStart1 = -1;  // text: where those lines begin (-1: the rows begin their lines)
  int64_t lineStart2 = -1;
  int64_t row1 = 0;  // text: their numbers among the files' rows
  int64_t row2 = 0;
};

// Where one pair lies in each file.
struct PairPlace {
  int64_t offset1 = -1;  // file offsets (text: of the rows' first characters)
  int64_t offset2 = -1;
  int64_t line1 = 0;  // text: the line numbers
  int64_t line2 = 0;
  int64_t row1 = 0;  // text: the row numbers
  int64_t row2 = 0;
};

// What the walker tells a visitor: one or more pairs one after the other, all alike or all
// differing. A stretch never crosses one of the request's cuts.
struct PairEvent {
  PairPlace at;               // its first pair
  int64_t pairs = 1;          // text: 1 for a pair walked, more for rows passed over by the pool;
                              // hex: a run (one pair at a time when bytes are passed over)
  const Row* row1 = nullptr;  // text, a pair walked: its two rows (valid during the call)
  const Row* row2 = nullptr;
  const uint8_t* bytes1 = nullptr;  // hex: the bytes of its pairs, one after the other
  const uint8_t* bytes2 = nullptr;  // (during the call; alike stretches of the pool: null)
};

// How the walk goes on after a differing pair.
enum class PairNext : uint8_t {
  InStep,  // past the pairs told of, both files together
  Moved,   // from where the visitor moved the readers
  Stop,    // no further: the visitor has what it wanted
};

class PairWalker;

// A callback takes the visitor's context first. `alike` and `mayPool` may be null.
struct PairVisitor {
  void* context = nullptr;
  void (*alike)(void* context, const PairEvent& event) = nullptr;
  PairNext (*differs)(void* context, PairWalker& walker, const PairEvent& event) = nullptr;
  // Whether the stretch ahead may go to the pool now (null: whenever the files agreed for long).
  bool (*mayPool)(void* context) = nullptr;
};

// The key test and the position fields of a walk (both may be null).
struct PairWatch {
  bool (*stopWanted)() = nullptr;
  void (*progress)(void* context, int64_t offset1, int64_t line1, int64_t offset2,
                   int64_t line2) = nullptr;
  void* context = nullptr;
};

// How a walk ended.
struct PairWalkEnd {
  bool more1 = false;  // a file still had a pair to compare when the other had none (going
                       // back: a pair before)
  bool more2 = false;
  bool stopped = false;         // a key stopped it
  bool visitorStopped = false;  // the visitor said Stop
  PairPlace at;                 // stopped: where it stood (file 1's line or offset first)
  int failedFile = 0;           // 1 or 2: a read of that file failed (it counts as ended there)
};

// One walk: the files, the rules, where it begins, and what it is told apart by.
struct PairWalkRequest {
  int fd1 = -1;
  int fd2 = -1;
  CompareRules rules;
  PairStart start;
  // File 1 offsets, ascending, at which alike stretches and differing runs are told apart (the
  // count's map slices). With cuts, the rows the pool leaves to the walk up to a difference are
  // walked one by one, so that each stretch is told with its own cut.
  std::vector<int64_t> cuts;
  PairWatch watch;
  ScanKnobs knobs;
  int64_t lookAhead = int64_t{1} << 20;  // bytes of each file a visitor may gather at once
  int64_t keptBehind = 0;  // bytes each reader keeps behind its place (the report's hunks)
  // Hex, going back: the first offset of each file the walk pairs (the first byte on a row).
  int64_t floor1 = 0;
  int64_t floor2 = 0;
};

class PairWalker {
 public:
  explicit PairWalker(const PairWalkRequest& request);

  // Walks from where the readers stand until a file has no pair left, a key waits, a read
  // fails or the visitor says Stop.
  PairWalkEnd Walk(const PairVisitor& visitor);

  const CompareRules& Rules() const { return request_.rules; }
  // The readers, for a visitor that takes rows or bytes itself (a hunk, a realignment).
  RowReader& Rows(int file) { return file == 1 ? one_ : two_; }
  ByteStream& Bytes(int file) { return Rows(file).Stream(); }

  // Text: up to `count` rows of each file from where the readers stand, each with its line end
  // when the rules compare line ends; `atEnd` when the file ends right after them. Valid until a
  // reader moves.
  void GatherRows(int count, std::vector<std::string_view>& rows1, bool& atEnd1,
                  std::vector<std::string_view>& rows2, bool& atEnd2);
  // Hex: up to `count` bytes of a file from where its reader stands (at most lookAhead).
  std::span<const uint8_t> GatherBytes(int file, int64_t count, bool& atEnd);

  // Walks back from where the readers stand, pair by pair as the walk forward pairs them (the
  // same rules, the same hand-off of long alike stretches to the pool), until a file has no pair
  // before, a key waits, a read fails or the visitor says Stop. The visitor is told of each
  // differing pair on its own, the nearest first, with the readers standing on it (InStep: on
  // back from it), and of alike stretches by their first pair; the cuts play no part. A key's
  // stop says where the readers stood: every pair after that place was compared.
  PairWalkEnd WalkBack(const PairVisitor& visitor);

  // One pair back from where the readers stand (blank rows or ignored bytes passed over in each
  // file, as going forward); the readers then stand on it. False, and nothing moved, when a file
  // has no pair before.
  bool StepBack(PairPlace& at);

 private:
  PairWalkEnd WalkText(const PairVisitor& visitor);
  PairWalkEnd WalkHexPlain(const PairVisitor& visitor);
  PairWalkEnd WalkHexIgnoring(const PairVisitor& visitor);
  PairWalkEnd WalkTextBack(const PairVisitor& visitor);
  PairWalkEnd WalkHexPlainBack(const PairVisitor& visitor);
  PairWalkEnd WalkHexIgnoringBack(const PairVisitor& visitor);
  enum class PoolRun : uint8_t { Declined, Failed, Ran };
  // Hands the stretch ahead of both readers to the pool as a comparison (text: counting file 1's
  // rows, up to each cut inside it); Declined, and no more asking, when it is too short or no
  // thread could be started.
  PoolRun RunPool(bool text, std::vector<int64_t>& marks, ScanResult& scan, PairWalkEnd& end);
  bool PoolText(const PairVisitor& visitor, PairWalkEnd& end);
  bool PoolHex(const PairVisitor& visitor, PairWalkEnd& end);
  bool MayPool(const PairVisitor& visitor, int64_t alikeRun, bool pooling, bool back) const;
  // Hex, bytes ignored: tells the visitor of the `alike` bytes from the given offsets on that the
  // pool compared, cut at the cuts (`marks`, from from1), as the pairs of file 1 not ignored.
  void TellKept(const PairVisitor& visitor, int64_t from1, int64_t from2, int64_t alike,
                const std::vector<int64_t>& marks, const ScanResult& scan);
  // Going back: hands the stretch before both readers to the pool as a backward comparison and
  // moves them back over what it found alike, as far as both files pair it alike (text: to a
  // row start that both split alike). Returns false when the walk ends (a key, a failed read).
  bool PoolBack(const PairVisitor& visitor, PairWalkEnd& end);
  // Text: moves both readers back over the rows of the last `alike` bytes before them, which the
  // files hold alike and whose line ends `tally` counts, as far as both files split them alike.
  void PassRowsBack(const PairVisitor& visitor, int64_t alike, const LineTally& tally);
  // The compared row before a reader's place, moved back to (blank rows passed over when the
  // rules say so); false at the file's start (nothing moved), or when a key stopped a long run
  // of blank rows (the reader then stands on the last one passed).
  bool BackCompared(RowReader& reader, Row& r, PairWalkEnd& end);
  // Hex: moves a stream back to the compared byte before its place, not before `floor`; false,
  // as above, when there is none or a key stopped a long run of ignored bytes.
  bool BackComparedByte(ByteStream& s, int64_t floor, PairWalkEnd& end);
  // Tells the visitor of `n` alike pairs from the given offsets on, cut at the cuts.
  void TellAlike(const PairVisitor& visitor, int64_t offset1, int64_t offset2, int64_t n);
  // The pairs from file 1 offset `offset1` on up to the next cut (n at most).
  int64_t UpToCut(int64_t offset1, int64_t n);
  bool StopWanted(const PairPlace& at);
  // Whether a key stops the walk at `at`; the end then says where (Stopped).
  bool KeyStops(const PairPlace& at, PairWalkEnd& end);
  static void Stopped(const PairPlace& at, PairWalkEnd& end);
  // Whether a file has no pair left or a read failed; the end then says which file had more.
  bool RanOut(bool more1, bool more2, PairWalkEnd& end) const;
  // Tells the visitor of differing pairs and notes where the walk ends when it says Stop.
  PairNext TellDiffers(const PairVisitor& visitor, const PairEvent& event, PairWalkEnd& end);
  // The next compared row of a reader, not moved past (blank rows passed over when the rules
  // say so); false at the file's end or when a key stopped a long run of blank rows.
  bool PeekCompared(RowReader& reader, Row& r, PairWalkEnd& end);
  // Where the readers stand.
  PairPlace Here() const;
  int Failed() const;

  PairWalkRequest request_;
  RowReader one_;
  RowReader two_;
  bool pooling_ = true;           // long alike stretches still go to the pool
  bool poolingBack_ = true;       // ... going back
  int64_t knownDifference_ = -1;  // text: file 1 offset of the difference the pool last met
  int64_t creditedTo_ = -1;       // text: rows beginning before this were told of by the pool
  size_t nextCut_ = 0;            // the first cut not yet passed
  ScanPace pace_;                 // the position fields' pacing
};
