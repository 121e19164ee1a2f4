/*
 * Reads a file through one movable buffer and cuts it into text rows, forwards or backwards.
 * ByteStream holds a window of the file and a position in it; RowReader splits the bytes at that
 * position and keeps the line number, line start and row number in step with it. Peek shows a row
 * without passing it, Skip passes it, and Back steps to the row before. Row data points into the
 * buffer, so it has to be used before a later call refills or shifts the window.
 */
#include "windows/file_stream.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

ByteStream::ByteStream(int fd, int64_t capacity, int64_t offset, int64_t keptBehind)
    : fd_(fd),
      capacity_(capacity),
      keptBehind_(keptBehind),
      buffer_(new uint8_t[static_cast<size_t>(capacity)]),
      start_(offset) {}

// Reads nothing: the window is emptied and ended_ cleared, so the next Ensure reads from here.
// failed_ stays set.
void ByteStream::Seek(int64_t offset) {
  start_ = offset;
  length_ = 0;
  at_ = 0;
  ended_ = false;
}

void ByteStream::Back(int64_t offset) {
  if (offset >= start_ && offset <= start_ + length_) {
    at_ = offset - start_;
    return;
  }
  // Half the capacity is read before the target, so that further steps back mostly stay inside the
  // window.
  const int64_t from = std::max<int64_t>(offset - capacity_ / 2, 0);
  const int64_t want = std::min(capacity_, offset - from + ReadAheadBytes);
  const int64_t got = ReadFileAt(fd_, from, buffer_.get(), want);
  if (got < 0) failed_ = true;
  start_ = from;
  length_ = std::max<int64_t>(got, 0);
  ended_ = got < want;
  // When the read came up short of the target, the position stops at the last byte delivered.
  at_ = std::min(offset - from, length_);
}

// Makes up to n bytes before the position available and returns how many are there, which can be
// more than n, or fewer at the file's start or after a short read.
int64_t ByteStream::Behind(int64_t n) {
  const int64_t here = Offset();
  const int64_t ahead = std::min<int64_t>(capacity_ / 8, 4096);
  n = std::min({n, here, capacity_ - ahead});
  if (at_ >= n) return at_;
  const int64_t from = std::max<int64_t>(here - (capacity_ - ahead), 0);
  const int64_t want = here + ahead - from;
  const int64_t got = ReadFileAt(fd_, from, buffer_.get(), want);
  if (got < 0) failed_ = true;
  start_ = from;
  length_ = std::max<int64_t>(got, 0);
  ended_ = got < want;
  at_ = std::min(here - from, length_);
  return at_;
}

// Gives the byte at `offset` itself (callers pass a position less one), or -1 when it can't be
// read. The window stays where it is.
int ByteStream::ByteBefore(int64_t offset) {
  if (offset >= start_ && offset < start_ + length_) return buffer_[offset - start_];
  uint8_t byte = 0;
  if (ReadFileAt(fd_, offset, &byte, 1) != 1) return -1;
  return byte;
}

int64_t ByteStream::Ensure(int64_t n) {
  if (length_ - at_ >= n || ended_) return length_ - at_;
  // Only keptBehind_ bytes behind the position survive: with at_ 100 and keptBehind_ 30, 70 bytes
  // are dropped and at_ becomes 30.
  const int64_t drop = std::max<int64_t>(at_ - keptBehind_, 0);
  std::memmove(buffer_.get(), buffer_.get() + drop, static_cast<size_t>(length_ - drop));
  start_ += drop;
  length_ -= drop;
  at_ -= drop;
  // This cap keeps room above zero in the loop, so every read can make progress.
  n = std::min(n, capacity_ - at_);
  while (length_ - at_ < n && !ended_) {
    const int64_t room =
        std::min(capacity_ - length_, std::max(n - (length_ - at_), ReadAheadBytes));
    const int64_t got = ReadFileAt(fd_, start_ + length_, buffer_.get() + length_, room);
    if (got < 0) failed_ = true;
    // A failed read counts as short too, which ends the loop.
    if (got < room) ended_ = true;
    if (got > 0) length_ += got;
  }
  return length_ - at_;
}

RowEnd EndOf(const Row& r) {
  if (!r.endsLine) return RowEnd::GoesOn;
  // A row at offset 100 with length 5 and next 107 leaves 2, a CR LF; for 1 the byte itself tells
  // LF from CR.
  const int64_t end = r.next - r.offset - r.length;  // the bytes of the line end
  if (end == 0) return RowEnd::FileEnd;
  if (end == 2) return RowEnd::CrLf;
  return r.data[r.length] == LineFeed ? RowEnd::Lf : RowEnd::Cr;
}

RowReader::RowReader(int fd, int64_t capacity, int64_t keptBehind)
    : bytes_(fd, capacity, 0, keptBehind) {}

// The caller must pass counters that belong to `offset`; nothing here checks them.
void RowReader::Seek(int64_t offset, int64_t line, int64_t lineStart, int64_t row) {
  bytes_.Seek(offset);
  line_ = line;
  lineStart_ = lineStart;
  row_ = row;
}

bool RowReader::Peek(Row& r) {
  const int64_t available = bytes_.Ensure(RowBytesNeeded);
  if (available <= 0) return false;
  const uint8_t* at = bytes_.Here();
  const TextRow split = SplitRow(at, available);
  r.data = at;
  r.length = static_cast<int>(split.length);
  r.offset = bytes_.Offset();
  r.next = r.offset + split.next;
  r.line = line_;
  r.lineStart = lineStart_;
  r.row = row_;
  r.endsLine = split.endsLine;
  return true;
}

bool RowReader::PeekCompared(Row& r, const CompareRules& rules) {
  while (Peek(r)) {
    if (!RowPassedOver(rules, r.data, r.length)) return true;
    Skip(r);
  }
  return false;
}

// `r` must be the row at the position. Line number and line start change only when the row ends
// its line, so the rows of a long line share them.
void RowReader::Skip(const Row& r) {
  bytes_.Skip(r.next - r.offset);
  ++row_;
  if (r.endsLine) {
    ++line_;
    lineStart_ = r.next;
  }
}

// Finds the offset just after the nearest line end before `end`, or 0. The caller leaves the
// line's own end out of the range, or that would be found first.
int64_t RowReader::LineStartBefore(int64_t end) {
  // The buffer first, then pieces read further back.
  const ByteStream& held = bytes_;
  int64_t at = end;
  while (at > 0 && held.Holds(at - 1, at)) {
    if (IsLineEnd(*held.At(at - 1))) return at;
    --at;
  }
  uint8_t piece[4096];
  while (at > 0) {
    const int64_t from = std::max<int64_t>(at - static_cast<int64_t>(sizeof piece), 0);
    const int64_t n = ReadFileAt(bytes_.Fd(), from, piece, at - from);
    if (n != at - from) return at;  // unreadable: the line is taken to begin there
    for (int64_t i = n; i > 0; --i)
      if (IsLineEnd(piece[i - 1])) return from + i;
    at = from;
  }
  return 0;
}

bool RowReader::Back(Row& r) {
  const int64_t here = Offset();
  if (here <= 0) return false;
  const int before = bytes_.ByteBefore(here - 1);
  if (before < 0) return false;
  // A row that goes on is exactly LineWidth long, so no search is needed.
  int64_t start = here - LineWidth;  // the row before goes on into this one
  bool endsLine = IsLineEnd(static_cast<uint8_t>(before));
  if (!endsLine && bytes_.Ensure(1) <= 0) endsLine = true;  // the text's last line has no end
  if (endsLine) {
    int64_t end = here;
    if (IsLineEnd(static_cast<uint8_t>(before))) {
      end = here - 1;
      if (before == LineFeed && here >= 2 && bytes_.ByteBefore(here - 2) == CarriageReturn)
        end = here - 2;
    }
    const int64_t lineStart = LineStartBefore(end);
    // The line's last row is wanted: a line of 2 * LineWidth + 5 characters has 3 rows, so it
    // starts 2 * LineWidth in.
    start = lineStart + LineWidth * (RowsOfLine(end - lineStart) - 1);
    --line_;
    lineStart_ = lineStart;
  }
  --row_;
  // The reader is left at the start of the row it returns, so another call goes one row further
  // up.
  bytes_.Back(start);
  return Peek(r);
}

bool RowReader::BackCompared(Row& r, const CompareRules& rules) {
  // Each Back changes the position and all three counters, so they are saved together.
  const int64_t offset = Offset();
  const int64_t line = line_;
  const int64_t lineStart = lineStart_;
  const int64_t row = row_;
  while (Back(r))
    if (!RowPassedOver(rules, r.data, r.length)) return true;
  // Nothing compared before: back to where it stood.
  bytes_.Back(offset);
  line_ = line;
  lineStart_ = lineStart;
  row_ = row;
  return false;
}

bool RowReader::Next(Row& r, bool skipBlank) {
  // Default rules hold no patterns, so only rows of tabs and blanks are passed over, and none when
  // skipBlank is false.
  CompareRules blanks;
  blanks.blankRowsIgnored = skipBlank;
  if (!PeekCompared(r, blanks)) return false;
  Skip(r);
  return true;
}

// Collects views of the coming rows without moving the position. There can be fewer than `count`,
// since Ensure is bound by the buffer's capacity as well as the file's end.
void RowReader::Gather(int count, bool withEnds, std::vector<std::string_view>& rows, bool& atEnd) {
  rows.clear();
  int64_t available = bytes_.Ensure(int64_t{count} * RowBytesNeeded);
  const uint8_t* at = bytes_.Here();
  while (static_cast<int>(rows.size()) < count && available > 0) {
    const TextRow split = SplitRow(at, available);
    const int64_t length = withEnds && split.endsLine ? split.next : split.length;
    rows.emplace_back(reinterpret_cast<const char*>(at), static_cast<size_t>(length));
    at += split.next;
    available -= split.next;
  }
  atEnd = available <= 0 && bytes_.Ended();
}

// Moves to the last line start it can confirm up to `limit`, counting lines and rows on the way.
// It must start at a row start for the row count to hold.
void RowReader::PassLinesBefore(int64_t limit) {
  const int64_t from = Offset();
  int64_t lines = 0;
  int64_t rows = 0;
  int64_t start = -1;      // the last line start found
  int64_t counted = from;  // where the line of the next line end began (a row start)
  for (;;) {
    const int64_t at = Offset();
    const int64_t n =
        std::min(bytes_.Ensure(std::min(limit - at, ByteStream::ReadAheadBytes)), limit - at);
    if (n <= 1) break;
    const uint8_t* p = bytes_.Here();
    int64_t i = 0;
    // A line end counts once the byte after it is known: a CR may be the first of a CR LF.
    for (;;) {
      const int64_t end = i + FindLineEnd(p + i, n - i);
      if (end + 1 >= n) break;
      rows += RowsOfLine(at + end - counted);
      i = end + LineEndBytes(p + end, n - end);
      ++lines;
      start = at + i;
      counted = start;
    }
    // At least one byte is passed, as n is 2 or more here. The byte kept back may be a CR whose LF
    // opens the next piece.
    if (i == 0) i = n - 1;  // no line end in the piece: all but its last byte are passed
    bytes_.Skip(i);
  }
  // Without a line end the position returns to where it began, and the counters, not touched yet,
  // still fit it.
  if (start < 0) {
    bytes_.Seek(from);
    return;
  }
  bytes_.Seek(start);
  line_ += lines;
  row_ += rows;
  lineStart_ = start;
}
