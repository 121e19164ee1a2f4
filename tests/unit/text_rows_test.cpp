// The splitter of text into rows and the counting of line ends, held to a plain model: a line
// ends at CR, LF or CR LF, and a line of L characters makes max(1, ceil(L / 80)) rows.
#include "windows/text_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const std::string Row(LineWidth, 'r');  // one row's worth of characters

const uint8_t* Bytes(const std::string& text) {
  return reinterpret_cast<const uint8_t*>(text.data());
}

// A line as the model splits the text: its characters [start, end) and where the next one
// begins; a last line without a line end has next == end.
struct ModelLine {
  int64_t start, end, next;
};

std::vector<ModelLine> ModelLines(const std::string& text) {
  std::vector<ModelLine> lines;
  const auto size = static_cast<int64_t>(text.size());
  int64_t start = 0;
  for (int64_t i = 0; i < size; ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    const bool crLf = text[i] == '\r' && i + 1 < size && text[i + 1] == '\n';
    lines.push_back({start, i, i + (crLf ? 2 : 1)});
    start = lines.back().next;
    i = start - 1;
  }
  if (start < size) lines.push_back({start, size, size});
  return lines;
}

// The model's rows: where each begins, its characters, whether it ends its line.
struct ModelRow {
  int64_t start, length;
  bool endsLine;
  bool operator==(const ModelRow&) const = default;
};

std::vector<ModelRow> ModelRows(const std::string& text) {
  std::vector<ModelRow> rows;
  for (const ModelLine& line : ModelLines(text)) {
    const int64_t length = line.end - line.start;
    const int64_t count = length == 0 ? 1 : (length + LineWidth - 1) / LineWidth;
    for (int64_t k = 0; k < count; ++k)
      rows.push_back({line.start + k * LineWidth,
                      std::min<int64_t>(LineWidth, length - k * LineWidth), k == count - 1});
  }
  return rows;
}

// Text of short and long lines with every kind of line end, and runs of line ends alone.
std::string RandomText(std::mt19937_64& random, size_t size) {
  static const char* const Ends[] = {"\n", "\r\n", "\r", "\n\r", "\r\r\n"};
  std::string text;
  while (text.size() < size) {
    const int kind = static_cast<int>(random() % 10);
    const size_t length = kind < 6   ? random() % 40
                          : kind < 9 ? random() % 300
                                     : 80 * (random() % 4);
    text.append(length, static_cast<char>('a' + random() % 26));
    text += Ends[random() % 5];
  }
  text.resize(size);
  return text;
}

TEST(TextRowsTest, LineEndsAreFoundWhereverTheyLie) {
  struct Case {
    std::string text;
    int64_t n;  // bytes looked at
    int64_t found;
  } cases[] = {
      {"", 0, 0},
      {"\n", 1, 0},
      {"abc", 3, 3},
      {"abc\rdef\n", 8, 3},
      {std::string(15, 'a') + "\n", 16, 15},  // the last byte of a 16-byte load
      {std::string(16, 'a') + "\r", 17, 16},  // the first byte after one
      {std::string(31, 'a') + "\n", 32, 31},
      {std::string(63, 'a') + "\r\n", 65, 63},
      {std::string(100, 'a') + "\n", 101, 100},
      {std::string(20, 'a') + "\n", 20, 20},  // a line end past n is not looked at
      {std::string(40, 'a') + "\n", 35, 35},
      {"\x0b\x0c\x0e\x8a\x8d", 5, 5},  // bytes near CR and LF end no line
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLineEnd(Bytes(c.text), c.n), c.found) << c.text.size() << " " << c.n;
  }
}

TEST(TextRowsTest, LineEndBitsMarkEveryCrAndLf) {
  std::mt19937_64 random(7);
  for (int round = 0; round < 200; ++round) {
    uint8_t bytes[64];
    for (uint8_t& b : bytes) {
      const int pick = static_cast<int>(random() % 8);
      b = pick == 0 ? CarriageReturn : pick == 1 ? LineFeed : static_cast<uint8_t>(random());
    }
    uint64_t model = 0;
    for (int k = 0; k < 64; ++k)
      if (bytes[k] == '\r' || bytes[k] == '\n') model |= uint64_t{1} << k;
    ASSERT_EQ(LineEndBits(bytes), model) << round;
    ASSERT_EQ(LineEndBits16(bytes + 16), (model >> 16) & 0xffff) << round;
  }
}

TEST(TextRowsTest, RowsOfALine) {
  const struct {
    int64_t length, rows;
  } cases[] = {{0, 1}, {1, 1}, {79, 1}, {80, 1}, {81, 2}, {160, 2}, {161, 3}, {8000, 100}};
  for (const auto& c : cases) EXPECT_EQ(RowsOfLine(c.length), c.rows) << c.length;
}

TEST(TextRowsTest, SplitsOneRow) {
  struct Case {
    const char* what;
    std::string text;
    int64_t available;  // -1: the whole text
    TextRow row;
  } cases[] = {
      {"LF", "abc\ndef", -1, {3, 4, true}},
      {"CR", "abc\rdef", -1, {3, 4, true}},
      {"CR LF", "abc\r\ndef", -1, {3, 5, true}},
      {"LF CR is two line ends", "abc\n\rdef", -1, {3, 4, true}},
      {"an empty line", "\nx", -1, {0, 1, true}},
      {"an empty line of CR LF", "\r\nx", -1, {0, 2, true}},
      {"the text ends the line", "abc", -1, {3, 3, true}},
      {"nothing left", "", -1, {0, 0, true}},
      {"a CR that ends what is known stands alone", "abc\r\n", 4, {3, 4, true}},
      {"80 characters and LF make one row", Row + "\nx", -1, {80, 81, true}},
      {"80 characters and CR LF", Row + "\r\nx", -1, {80, 82, true}},
      {"80 characters and CR LF, just all that is needed",
       Row + "\r\n",
       RowBytesNeeded,
       {80, 82, true}},
      {"80 characters that end the text", Row, -1, {80, 80, true}},
      {"81 characters: the row goes on", Row + "s\n", -1, {80, 80, false}},
      {"a long line cut where little is known", Row + "st", 81, {80, 80, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int64_t available = c.available >= 0 ? c.available : static_cast<int64_t>(c.text.size());
    const TextRow row = SplitRow(Bytes(c.text), available);
    EXPECT_EQ(row.length, c.row.length);
    EXPECT_EQ(row.next, c.row.next);
    EXPECT_EQ(row.endsLine, c.row.endsLine);
  }
}

// Row after row, SplitRow cuts a whole text as the model does.
TEST(TextRowsTest, SplittingRowAfterRowMakesTheModelsRows) {
  std::vector<std::string> texts = {
      "",
      "\n",
      "\r\n\r\n",
      "\r\r\n\n\r",
      Row,
      Row + Row,
      Row + "\n" + Row + "\r\n",
      Row + Row + "x\r",
      "one\rtwo\r\nthree\nfour",
      std::string(1000, 'w') + "\r\n",
  };
  std::mt19937_64 random(20261230);
  for (int i = 0; i < 100; ++i) texts.push_back(RandomText(random, random() % 3000));
  for (const std::string& text : texts) {
    std::vector<ModelRow> rows;
    const auto size = static_cast<int64_t>(text.size());
    for (int64_t s = 0; s < size;) {
      const TextRow row = SplitRow(Bytes(text) + s, size - s);
      rows.push_back({s, row.length, row.endsLine});
      ASSERT_GT(row.next, 0) << "no progress at " << s;
      s += row.next;
    }
    ASSERT_EQ(rows, ModelRows(text)) << "text of " << text.size() << " bytes";
  }
}

TEST(TextRowsTest, TheBytesOfALineEnd) {
  const struct {
    const char* bytes;
    int64_t known;
    int64_t length;
  } cases[] = {
      {"\nx", 2, 1}, {"\r\n", 2, 2}, {"\r\n", 1, 1},  // the LF not known yet
      {"\rx", 2, 1}, {"\n\r", 2, 1}, {"\r\r", 2, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LineEndBytes(reinterpret_cast<const uint8_t*>(c.bytes), c.known), c.length)
        << c.bytes[0] + 0 << " " << c.bytes[1] + 0 << " " << c.known;
}

// A line as WalkLinePiece tells it: its characters joined from their stretches, and its end.
struct WalkedLine {
  std::string text;
  int end;  // 0 none (the text's last line), 1 without a CR, 2 with one
  bool operator==(const WalkedLine&) const = default;
};

// The lines of a text fed to WalkLinePiece in pieces that end at `cuts` (ascending).
std::vector<WalkedLine> WalkInPieces(const std::string& text, const std::vector<size_t>& cuts) {
  std::vector<WalkedLine> lines;
  bool open = false;
  bool misordered = false;
  const auto piece = [&](const uint8_t* p, int64_t n, bool begins) {
    if (begins == open) misordered = true;  // a line begins only after the last one ended
    if (begins) lines.push_back({"", 0});
    if (!lines.empty())
      lines.back().text.append(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    open = true;
  };
  const auto end = [&](bool cr) {
    if (!open || lines.empty()) misordered = true;
    if (!lines.empty()) lines.back().end = cr ? 2 : 1;
    open = false;
  };
  LineWalk walk;
  size_t from = 0;
  for (size_t k = 0; k <= cuts.size(); ++k) {
    const size_t to = k < cuts.size() ? cuts[k] : text.size();
    // Each piece in a buffer of its own, so that nothing past it is there to be read.
    const std::vector<uint8_t> bytes(text.begin() + static_cast<std::ptrdiff_t>(from),
                                     text.begin() + static_cast<std::ptrdiff_t>(to));
    WalkLinePiece(walk, bytes.data(), static_cast<int64_t>(bytes.size()), piece, end);
    from = to;
  }
  if (misordered) lines.push_back({"misordered calls", -1});
  return lines;
}

std::vector<WalkedLine> ModelWalk(const std::string& text) {
  std::vector<WalkedLine> lines;
  for (const ModelLine& line : ModelLines(text)) {
    const bool ended = line.end < static_cast<int64_t>(text.size());
    lines.push_back(
        {text.substr(static_cast<size_t>(line.start), static_cast<size_t>(line.end - line.start)),
         !ended                                        ? 0
         : text[static_cast<size_t>(line.end)] == '\r' ? 2
                                                       : 1});
  }
  return lines;
}

TEST(TextRowsTest, WalkingPiecesFindsTheLinesWhereverThePiecesEnd) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<size_t> cuts;
  } cases[] = {
      {"one piece", "one\rtwo\r\nthree\nfour", {}},
      {"a CR LF cut between its CR and its LF", "ab\r\ncd\r\n", {3}},
      {"a CR at a piece's end with no LF after it", "ab\rcd", {3}},
      {"an empty piece between a CR and its LF", "ab\r\ncd", {3, 3}},
      {"a piece of nothing but the LF", "ab\r\ncd", {3, 4}},
      {"a cut inside a line", "abcdef\n", {2, 4}},
      {"a cut just before a line end", "abc\ndef", {3}},
      {"empty lines", "\n\n\r\r\n", {1, 3}},
      {"a lone LF after a CR LF", "a\r\n\nb", {3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WalkInPieces(c.text, c.cuts), ModelWalk(c.text));
  }
  std::mt19937_64 random(20270101);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::string text = RandomText(random, random() % 1500);
    std::vector<size_t> cuts;
    for (size_t k = random() % 12; k > 0; --k)
      cuts.push_back(text.empty() ? 0 : random() % text.size());
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(WalkInPieces(text, cuts), ModelWalk(text));
  }
}

// What TallyLines should leave after a stretch [from, to) of the text, in stretch indexes.
struct ModelTally {
  LineTally tally;
  int64_t lineStart;
};

ModelTally TallyModel(const std::string& text, int64_t from, int64_t to, int64_t lineStart) {
  ModelTally model{{}, lineStart};
  for (int64_t i = from; i < to; ++i) {
    const bool lf = text[i] == '\n';
    if (!lf && text[i] != '\r') continue;
    if (lf && i > 0 && text[i - 1] == '\r') continue;  // the LF of a CR LF
    const int64_t at = i - from;
    if (model.tally.firstEnd < 0)
      model.tally.firstEnd = at;
    else
      model.tally.innerRows += RowsOfLine(at - model.lineStart);
    ++model.tally.lineEnds;
    const bool crLf =
        text[i] == '\r' && i + 1 < static_cast<int64_t>(text.size()) && text[i + 1] == '\n';
    model.lineStart = at + (crLf ? 2 : 1);
  }
  return model;
}

// Runs TallyLines over the stretch [from, to) of the text in pieces of `piece` bytes, each in a
// buffer of its own whose bytes outside what may be read are line ends that would miscount.
ModelTally TallyInPieces(const std::string& text, int64_t from, int64_t to, int64_t piece,
                         int64_t lineStart) {
  ModelTally got{{}, lineStart};
  const auto size = static_cast<int64_t>(text.size());
  for (int64_t at = from; at < to; at += piece) {
    const int64_t n = std::min(piece, to - at);
    std::vector<uint8_t> buffer(static_cast<size_t>(1 + n + 64 + 64), LineFeed);
    uint8_t* bytes = buffer.data() + 1;
    const bool before = at > 0;
    const bool after = at + n < size;
    bytes[-1] = before ? static_cast<uint8_t>(text[at - 1]) : CarriageReturn;
    std::memcpy(bytes, text.data() + at, static_cast<size_t>(n));
    if (after) bytes[n] = static_cast<uint8_t>(text[at + n]);
    TallyLines(bytes, n, at - from, before, after, got.tally, got.lineStart);
  }
  return got;
}

void ExpectSameTally(const ModelTally& got, const ModelTally& model) {
  EXPECT_EQ(got.tally.firstEnd, model.tally.firstEnd);
  EXPECT_EQ(got.tally.lineEnds, model.tally.lineEnds);
  EXPECT_EQ(got.tally.innerRows, model.tally.innerRows);
  EXPECT_EQ(got.lineStart, model.lineStart);
}

TEST(TextRowsTest, TalliesTheLineEndsOfAStretch) {
  struct Case {
    const char* what;
    std::string text;
    int64_t from, to;
    LineTally tally;  // tailStart is not TallyLines' to set
    int64_t lineStart;
  } cases[] = {
      {"no line end", "abcdef", 1, 5, {-1, 0, 0, 0}, 0},
      {"one LF", "ab\ncd", 0, 5, {2, 1, 0, 0}, 3},
      {"the lines between the first end and the last",
       "a\n" + Row + "x\r\nbb\r",
       0,
       88,
       {1, 3, 3, 0},
       88},
      {"an empty line is a row", "a\n\nb", 0, 4, {1, 2, 1, 0}, 3},
      {"exactly 80 characters are one row", "\n" + Row + "\n", 0, 82, {0, 2, 1, 0}, 82},
      {"a CR that ends the stretch before its LF", "ab\r\ncd", 0, 3, {2, 1, 0, 0}, 4},
      {"the LF of a CR before the stretch", "ab\r\ncd\n", 3, 7, {3, 1, 0, 0}, 4},
      {"a lone LF after a CR LF counts", "a\r\n\nb", 0, 5, {1, 2, 1, 0}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ModelTally model = TallyModel(c.text, c.from, c.to, 0);
    ExpectSameTally(TallyInPieces(c.text, c.from, c.to, c.to - c.from, 0), model);
    EXPECT_EQ(model.tally.firstEnd, c.tally.firstEnd);
    EXPECT_EQ(model.tally.lineEnds, c.tally.lineEnds);
    EXPECT_EQ(model.tally.innerRows, c.tally.innerRows);
    EXPECT_EQ(model.lineStart, c.lineStart);
  }
}

// Random texts, stretches and pieces: the pieces of a stretch counted one after another add up
// to what the model counts, whatever falls on their edges.
TEST(TextRowsTest, TallyingInPiecesMatchesTheModel) {
  std::mt19937_64 random(20261231);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    const std::string text = RandomText(random, 1 + random() % 2000);
    const auto size = static_cast<int64_t>(text.size());
    const int64_t from = static_cast<int64_t>(random() % static_cast<uint64_t>(size));
    const int64_t to =
        from + 1 + static_cast<int64_t>(random() % static_cast<uint64_t>(size - from));
    const int64_t pieces[] = {1, 3, 63, 64, 65, 200, to - from};
    const int64_t piece = pieces[random() % 7];
    const int64_t lineStart = -static_cast<int64_t>(random() % 100);
    ExpectSameTally(TallyInPieces(text, from, to, piece, lineStart),
                    TallyModel(text, from, to, lineStart));
  }
}

}  // namespace
