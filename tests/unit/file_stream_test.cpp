#include "windows/file_stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "scratch_file.h"

namespace {

// Lines of random lengths (some of several rows) ended by LF, CR LF or a lone CR.
std::string RandomText(std::mt19937_64& random, size_t size) {
  std::string text;
  while (text.size() < size) {
    text.append(random() % 8 == 0 ? 80 * (1 + random() % 3) + random() % 3 : random() % 40, 'x');
    text += random() % 3 == 0 ? "\r\n" : random() % 2 == 0 ? "\n" : "\r";
  }
  return text;
}

// Passing lines by their ends lands where the row by row walk stands at that line start, with
// the same line, row and line start, and on the last line start it can be sure of before the
// limit (a CR just before the limit may yet be the start of a CR LF).
TEST(RowReaderTest, PassingLinesBeforeALimitLandsWhereTheRowWalkDoes) {
  const std::string dir = ScratchDir("mp-stream-");
  std::mt19937_64 random(20261225);
  for (int c = 0; c < 40; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const std::string text = RandomText(random, c % 4 == 0 ? 700000 : 3000);
    ScratchFile file(dir, "text", text);
    const auto limit = static_cast<int64_t>(random() % text.size());
    RowReader passed(file.fd(), 1 << 20);
    passed.PassLinesBefore(limit);
    // After the last line end e with e + 1 below the limit: the byte after it is known, so a CR
    // is known to be a lone CR or the start of a CR LF.
    int64_t want = 0;
    for (int64_t e = 0; e + 1 < limit; ++e) {
      if (text[e] == '\r' && text[e + 1] == '\n') {
        want = e + 2;
        ++e;
      } else if (text[e] == '\n' || text[e] == '\r') {
        want = e + 1;
      }
    }
    EXPECT_EQ(passed.Offset(), want);
    RowReader walked(file.fd(), 1 << 20);
    Row r;
    while (walked.Offset() < want && walked.Next(r, false)) {
    }
    EXPECT_EQ(walked.Offset(), want);
    EXPECT_EQ(passed.Line(), walked.Line());
    EXPECT_EQ(passed.LineStart(), walked.LineStart());
    EXPECT_EQ(passed.RowNumber(), walked.RowNumber());
  }
  ::rmdir(dir.c_str());
}

}  // namespace
