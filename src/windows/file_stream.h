// Files read forward through buffers of their own, as bytes or as display rows, for the walks
// that go over whole files outside the windows (the count of the differences, the report).
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "windows/compare_rules.h"
#include "windows/text_rows.h"

// One file read forward from a place through a buffer of its own. The buffer's pages are only
// touched as reads fill them; a read asks for at most ReadAheadBytes more than is needed, and the
// buffer keeps `keptBehind` bytes behind the current place when it moves its bytes up (for a
// caller that looks back at what it passed).
class ByteStream {
 public:
  static constexpr int64_t ReadAheadBytes = 256 * 1024;

  ByteStream(int fd, int64_t capacity, int64_t offset = 0, int64_t keptBehind = 0);

  // Goes to `offset`; what the buffer held is dropped.
  void Seek(int64_t offset);
  // Goes back to `offset` (not past the current place): the buffer is kept when it holds it,
  // else refilled around it, half of it before, so that further steps back find their bytes.
  void Back(int64_t offset);
  // Makes at least `n` bytes before the current place readable (fewer only near the file's
  // start or when a read fails) and returns how many the buffer holds before it (they end at
  // Here()). A refill keeps a little after the place and fills the rest of the buffer with what
  // lies before it, for a walk back.
  int64_t Behind(int64_t n);
  // The byte at `offset` before the current place (from the buffer, or read); -1 when it cannot
  // be read.
  int ByteBefore(int64_t offset);
  // Makes at least `n` bytes (as many as fit) readable at the current place unless the file ends
  // first; returns how many are.
  int64_t Ensure(int64_t n);
  const uint8_t* Here() const { return buffer_.get() + at_; }
  // Whether the buffer still holds the file's bytes [from, to), and where byte `offset` is.
  bool Holds(int64_t from, int64_t to) const { return from >= start_ && to <= start_ + length_; }
  const uint8_t* At(int64_t offset) const { return buffer_.get() + (offset - start_); }
  int64_t Offset() const { return start_ + at_; }
  void Skip(int64_t n) { at_ += n; }
  // A read came back short: the file ends behind what the buffer holds.
  bool Ended() const { return ended_; }
  bool Failed() const { return failed_; }  // a read failed (the file counts as ended there)
  int Fd() const { return fd_; }

 private:
  int fd_;
  int64_t capacity_;
  int64_t keptBehind_;
  std::unique_ptr<uint8_t[]> buffer_;
  int64_t start_ = 0;   // file offset of buffer_[0]
  int64_t length_ = 0;  // bytes held
  int64_t at_ = 0;      // the current place in buffer_
  bool ended_ = false;
  bool failed_ = false;
};

// How a row ends.
enum class RowEnd : uint8_t { GoesOn, Lf, CrLf, Cr, FileEnd };

// A row split off a file.
struct Row {
  const uint8_t* data = nullptr;  // valid until the reader reads again
  int length = 0;
  int64_t offset = 0;     // of its first character
  int64_t next = 0;       // where the row after it begins
  int64_t line = 0;       // its line's number
  int64_t lineStart = 0;  // where its line begins
  int64_t row = 0;        // its number among the file's rows (0 first)
  bool endsLine = true;
};

// How a row ends (its line end follows its characters while the reader has not moved).
RowEnd EndOf(const Row& r);

// The rows of one file, split by the one row splitter, with their line and row numbers.
class RowReader {
 public:
  // `capacity` bounds what Gather can hand out at once (rows of RowBytesNeeded bytes at most);
  // `keptBehind` as for ByteStream.
  RowReader(int fd, int64_t capacity, int64_t keptBehind = 0);

  // Goes to a row start of the file, with the numbers of its line and row and its line's start.
  void Seek(int64_t offset, int64_t line, int64_t lineStart, int64_t row);
  // The row at the current place, which stays where it is; false at the file's end.
  bool Peek(Row& r);
  // The next row that is compared (the rows the rules pass over passed over), not moved past.
  bool PeekCompared(Row& r, const CompareRules& rules);
  // Moves past row `r`, the one at the current place.
  void Skip(const Row& r);
  // Moves back to the row before the current place and gives it (as Peek would there); false at
  // the file's first row. The current place must be a row start or the end of the text.
  bool Back(Row& r);
  // The compared row before the current place (the rows the rules pass over passed over), moved
  // back to; false, and nothing moved, when there is none.
  bool BackCompared(Row& r, const CompareRules& rules);
  // The next compared row, moved past.
  bool Next(Row& r, bool skipBlank);
  // Up to `count` rows from the current place, each with its line end when `withEnds` (so that
  // rows with different ends differ), without moving: valid until the reader moves. `atEnd`
  // when the file ends right after them.
  void Gather(int count, bool withEnds, std::vector<std::string_view>& rows, bool& atEnd);
  // Moves on over whole lines from the current place to the last line start before `limit`
  // (up to which the bytes are known to be of no interest), counting their lines and rows from
  // the line ends alone. Stays where it is when no line starts in between.
  void PassLinesBefore(int64_t limit);

  int64_t Offset() const { return bytes_.Offset(); }
  int64_t Line() const { return line_; }
  int64_t LineStart() const { return lineStart_; }
  int64_t RowNumber() const { return row_; }
  bool Failed() const { return bytes_.Failed(); }
  int Fd() const { return bytes_.Fd(); }
  const ByteStream& Bytes() const { return bytes_; }
  ByteStream& Stream() { return bytes_; }

 private:
  // Where the line that ends with its line end at `end` begins: one past the last line end
  // before it, or 0.
  int64_t LineStartBefore(int64_t end);

  ByteStream bytes_;
  int64_t line_ = 1;
  int64_t lineStart_ = 0;
  int64_t row_ = 0;
};
