/*
 * Reads a file forward through one movable buffer and splits its bytes into display rows numbered
 * by row and by line. RowReader asks ByteStream for enough bytes, lets SplitRow find the row, and
 * moves on in a separate step, so a row can be examined before it is passed. Rows and gathered
 * views point into that buffer instead of owning their bytes.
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

// Clears the end mark so that reading can resume, but a failure noted earlier stays noted.
void ByteStream::Seek(int64_t offset) {
  start_ = offset;
  length_ = 0;
  at_ = 0;
  ended_ = false;
}

int64_t ByteStream::Ensure(int64_t n) {
  if (length_ - at_ >= n || ended_) return length_ - at_;
  // With at_ 1000 and keptBehind_ 200, the first 800 bytes go and at_ becomes 200.
  const int64_t drop = std::max<int64_t>(at_ - keptBehind_, 0);
  std::memmove(buffer_.get(), buffer_.get() + drop, static_cast<size_t>(length_ - drop));
  start_ += drop;
  length_ -= drop;
  at_ -= drop;
  // Without this limit a full buffer would leave a room of 0, and the loop could go on without
  // gaining a byte.
  n = std::min(n, capacity_ - at_);
  while (length_ - at_ < n && !ended_) {
    const int64_t room =
        std::min(capacity_ - length_, std::max(n - (length_ - at_), ReadAheadBytes));
    const int64_t got = ReadFileAt(fd_, start_ + length_, buffer_.get() + length_, room);
    if (got < 0) failed_ = true;
    // A failed read is negative and so lands here too, which ends the loop.
    if (got < room) ended_ = true;
    if (got > 0) length_ += got;
  }
  return length_ - at_;
}

RowEnd EndOf(const Row& r) {
  if (!r.endsLine) return RowEnd::GoesOn;
  // A row of 5 characters at offset 10 with next at 17 leaves 2 bytes, a CR LF.
  const int64_t end = r.next - r.offset - r.length;  // the bytes of the line end
  if (end == 0) return RowEnd::FileEnd;
  if (end == 2) return RowEnd::CrLf;
  return r.data[r.length] == LineFeed ? RowEnd::Lf : RowEnd::Cr;
}

bool IsBlankRow(const uint8_t* data, int64_t length) {
  for (int64_t i = 0; i < length; ++i)
    if (data[i] != 9 && data[i] != 32) return false;
  return true;
}

RowReader::RowReader(int fd, int64_t capacity, int64_t keptBehind)
    : bytes_(fd, capacity, 0, keptBehind) {}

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

bool RowReader::PeekCompared(Row& r, bool skipBlank) {
  while (Peek(r)) {
    if (!skipBlank || !IsBlankRow(r.data, r.length)) return true;
    // Passed-over blank rows still count in the row and line numbers.
    Skip(r);
  }
  return false;
}

void RowReader::Skip(const Row& r) {
  bytes_.Skip(r.next - r.offset);
  ++row_;
  // A row that goes on leaves the line number and line start alone, so the rows of a long line
  // share them.
  if (r.endsLine) {
    ++line_;
    lineStart_ = r.next;
  }
}

bool RowReader::Next(Row& r, bool skipBlank) {
  if (!PeekCompared(r, skipBlank)) return false;
  Skip(r);
  return true;
}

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
      // The first line is measured from the current row start, as its earlier rows are already in
      // row_.
      rows += RowsOfLine(at + end - counted);
      i = end + (p[end] == CarriageReturn && p[end + 1] == LineFeed ? 2 : 1);
      ++lines;
      start = at + i;
      counted = start;
    }
    // The byte held back is looked at again with its successor; n is at least 2 here, so the walk
    // still advances.
    if (i == 0) i = n - 1;  // no line end in the piece: all but its last byte are passed
    bytes_.Skip(i);
  }
  if (start < 0) {
    bytes_.Seek(from);
    return;
  }
  // The walk has run past the last line start, so it goes back there before the counts are added.
  bytes_.Seek(start);
  line_ += lines;
  row_ += rows;
  lineStart_ = start;
}
