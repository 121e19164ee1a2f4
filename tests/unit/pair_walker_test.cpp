#include "windows/pair_walker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scratch_file.h"

namespace {

// The rules that pass blank rows over, or none.
CompareRules BlankRows(bool passed) {
  CompareRules rules;
  rules.text = true;
  rules.blankRowsIgnored = passed;
  return rules;
}

// A row as a plain model splits a text: a line ends at CR, LF or CR LF, and a line of more than
// 80 characters makes rows of 80, the last one shorter.
struct ModelRow {
  int64_t offset;
  int64_t line;
  int64_t lineStart;
  int64_t row;
  std::string text;
};

std::vector<ModelRow> ModelRows(const std::string& text) {
  std::vector<ModelRow> rows;
  int64_t line = 1;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    size_t next = end;
    if (next < text.size()) next += text.compare(end, 2, "\r\n") == 0 ? 2 : 1;
    const size_t length = end - at;
    for (size_t k = 0; k == 0 || k < length; k += 80) {
      rows.push_back(ModelRow{static_cast<int64_t>(at + k), line, static_cast<int64_t>(at),
                              static_cast<int64_t>(rows.size()),
                              text.substr(at + k, std::min<size_t>(80, length - k))});
    }
    ++line;
    at = next;
  }
  return rows;
}

bool ModelBlank(const std::string& row) {
  return row.find_first_not_of(" \t") == std::string::npos;
}

// Text with every kind of row: LF, CR LF and lone CR ends, blank and empty lines, lines of 80,
// 160 and more characters, a CR CR LF, and now and then no end after the last line.
std::string RandomText(std::mt19937_64& random, size_t size) {
  static const char* const Ends[] = {"\n", "\r\n", "\r", "\r\r\n", "\n\r"};
  std::string text;
  while (text.size() < size) {
    const int kind = static_cast<int>(random() % 8);
    if (kind == 0) text.append(80 * (1 + random() % 3) + random() % 2, 'x');
    if (kind == 1) text.append(random() % 4, random() % 2 == 0 ? ' ' : '\t');
    if (kind >= 2) text.append(random() % 30, static_cast<char>('a' + random() % 26));
    if (kind == 7) text.append(random() % 500, 'y');
    text += Ends[random() % 5];
  }
  if (random() % 3 == 0) text.append(1 + random() % 170, 'z');
  return text;
}

// Stepping back from the end of a text, or from any row, gives the rows a forward walk gives,
// in the opposite order, with their lines, line starts and row numbers; with blank rows passed
// over, the compared rows alone. The readers' buffers are small so that steps back leave them
// and lines run past them.
TEST(RowReaderTest, StepsBackOverTheRowsAForwardWalkGives) {
  const std::string dir = ScratchDir("mp-walker-");
  std::mt19937_64 random(20270104);
  for (int c = 0; c < 200; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const std::string text = RandomText(random, c % 20 == 0 ? 20000 : random() % 900);
    ScratchFile file(dir, "text", text);
    const std::vector<ModelRow> rows = ModelRows(text);
    const bool skipBlank = c % 2 == 1;
    const int64_t capacity = 300 + static_cast<int64_t>(random() % 2000);
    RowReader reader(file.fd(), capacity);
    // From the end: walk forward first, then all the way back.
    Row r;
    while (reader.Next(r, false)) {
    }
    ASSERT_EQ(reader.Offset(), static_cast<int64_t>(text.size()));
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
      if (skipBlank && ModelBlank(it->text)) continue;
      ASSERT_TRUE(reader.BackCompared(r, BlankRows(skipBlank))) << it->offset;
      ASSERT_EQ(r.offset, it->offset);
      EXPECT_EQ(r.line, it->line);
      EXPECT_EQ(r.lineStart, it->lineStart);
      EXPECT_EQ(r.row, it->row);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.length), it->text);
    }
    const int64_t at = reader.Offset();
    EXPECT_FALSE(reader.BackCompared(r, BlankRows(skipBlank)));
    EXPECT_EQ(reader.Offset(), at);  // nothing before: nothing moved
    // From a row in the middle, placed there as a walk would find it.
    if (rows.empty()) continue;
    const ModelRow& from = rows[random() % rows.size()];
    reader.Seek(from.offset, from.line, from.lineStart, from.row);
    if (from.row > 0) {
      ASSERT_TRUE(reader.Back(r));
      EXPECT_EQ(r.offset, rows[from.row - 1].offset);
      EXPECT_EQ(r.line, rows[from.row - 1].line);
    }
  }
  ::rmdir(dir.c_str());
}

// The walker steps both files back together, one compared pair at a time (blank rows passed over
// in each file, ignored bytes in each file), to the pairs a forward pairing gives, and stops
// with nothing moved where either file has none before.
TEST(PairWalkerTest, StepsBackOverThePairsAForwardPairingGives) {
  const std::string dir = ScratchDir("mp-walker-");
  std::mt19937_64 random(20270105);
  for (int c = 0; c < 120; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool text = c % 3 != 0;
    const std::string one = RandomText(random, random() % 1500);
    const std::string two = RandomText(random, random() % 1500);
    ScratchFile f1(dir, "one", one);
    ScratchFile f2(dir, "two", two);
    PairWalkRequest request;
    request.fd1 = f1.fd();
    request.fd2 = f2.fd();
    request.rules.text = text;
    request.rules.ignoreChars = random() % 2 == 0;
    request.rules.blankRowsIgnored = text && request.rules.ignoreChars;
    for (const char k : {' ', '\t', '\r', '\n'})
      request.rules.ignoreSet.set(static_cast<uint8_t>(k));
    request.lookAhead = 200 + static_cast<int64_t>(random() % 1000);
    // The pairs a forward pairing gives, as (offset1, offset2).
    std::vector<std::pair<int64_t, int64_t>> pairs;
    if (text) {
      std::vector<int64_t> a, b;
      for (const ModelRow& r : ModelRows(one))
        if (!request.rules.blankRowsIgnored || !ModelBlank(r.text)) a.push_back(r.offset);
      for (const ModelRow& r : ModelRows(two))
        if (!request.rules.blankRowsIgnored || !ModelBlank(r.text)) b.push_back(r.offset);
      for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) pairs.emplace_back(a[i], b[i]);
    } else {
      std::vector<int64_t> a, b;
      const auto kept = [&](char x) {
        return !request.rules.ignoreChars || !request.rules.ignoreSet[static_cast<uint8_t>(x)];
      };
      for (size_t i = 0; i < one.size(); ++i)
        if (kept(one[i])) a.push_back(static_cast<int64_t>(i));
      for (size_t i = 0; i < two.size(); ++i)
        if (kept(two[i])) b.push_back(static_cast<int64_t>(i));
      for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) pairs.emplace_back(a[i], b[i]);
    }
    if (pairs.empty()) continue;
    // Start just past pair k, as a forward walk would stand there, and step back to the top.
    const size_t k = random() % pairs.size();
    if (text) {
      const auto place = [](const std::string& t, int64_t offset, PairStart& s, int file) {
        for (const ModelRow& r : ModelRows(t)) {
          if (r.offset != offset) continue;
          (file == 1 ? s.from1 : s.from2) = r.offset;
          (file == 1 ? s.line1 : s.line2) = r.line;
          (file == 1 ? s.lineStart1 : s.lineStart2) = r.lineStart;
          (file == 1 ? s.row1 : s.row2) = r.row;
        }
      };
      place(one, pairs[k].first, request.start, 1);
      place(two, pairs[k].second, request.start, 2);
    } else {
      request.start.from1 = pairs[k].first;
      request.start.from2 = pairs[k].second;
    }
    PairWalker walker(request);
    for (size_t back = k; back-- > 0;) {
      PairPlace at;
      ASSERT_TRUE(walker.StepBack(at)) << back;
      EXPECT_EQ(at.offset1, pairs[back].first);
      EXPECT_EQ(at.offset2, pairs[back].second);
    }
    PairPlace at;
    EXPECT_FALSE(walker.StepBack(at));
  }
  ::rmdir(dir.c_str());
}

// A second file from the first: a few characters changed, put in or taken out, so that the two
// agree for long stretches between the changes.
std::string Changed(std::mt19937_64& random, std::string text) {
  const int changes = static_cast<int>(random() % 4);
  for (int k = 0; k < changes && !text.empty(); ++k) {
    const size_t at = random() % text.size();
    const int how = static_cast<int>(random() % 4);
    const char c = "x \t\r\n"[random() % 5];
    if (how == 0)
      text[at] = c;
    else if (how == 1)
      text.insert(at, 1, c);
    else if (how == 2)
      text.erase(at, 1);
    else
      text.insert(at, std::string(1 + random() % 300, random() % 2 == 0 ? ' ' : '\n'));
  }
  return text;
}

std::string Stripped(const std::string& row, bool ignoreChars) {
  if (!ignoreChars) return row;
  std::string out;
  for (const char c : row)
    if (c != ' ' && c != '\t') out += c;
  return out;
}

// What a walk back tells: every differing pair (the walk goes on past each) and the alike ones.
struct BackTold {
  std::vector<PairPlace> differing;
  int64_t alike = 0;
};
void CountAlikeBack(void* context, const PairEvent& event) {
  static_cast<BackTold*>(context)->alike += event.pairs;
}
PairNext NoteDifferingBack(void* context, PairWalker&, const PairEvent& event) {
  static_cast<BackTold*>(context)->differing.push_back(event.at);
  return PairNext::InStep;
}

// Walking back from any pair of places meets the differing pairs that stepping back one pair at
// a time meets (blank rows and ignored bytes passed over in each file), in that order, with their
// lines and rows, however the long alike stretches between them fall on the pool's blocks; with
// nothing passed over, the alike pairs it tells of are the model's too.
TEST(PairWalkerTest, WalksBackOverThePairsThatSteppingBackMeets) {
  const std::string dir = ScratchDir("mp-walker-");
  std::mt19937_64 random(20270107);
  for (int c = 0; c < 400; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool text = c % 3 != 0;
    const std::string one = RandomText(random, 1000 + random() % 60000);
    const std::string two =
        random() % 8 == 0 ? RandomText(random, random() % 3000) : Changed(random, one);
    ScratchFile f1(dir, "one", one);
    ScratchFile f2(dir, "two", two);
    PairWalkRequest request;
    request.fd1 = f1.fd();
    request.fd2 = f2.fd();
    CompareRules& rules = request.rules;
    rules.text = text;
    rules.ignoreChars = random() % 3 == 0;
    rules.blankRowsIgnored = text && rules.ignoreChars && random() % 2 == 0;
    for (const char k : {' ', '\t', '\n', 'x'}) rules.ignoreSet.set(static_cast<uint8_t>(k));
    request.lookAhead = 300 + static_cast<int64_t>(random() % 3000);
    // Mostly small blocks, so that the pool takes the long alike stretches.
    request.knobs.blockBytes =
        ScanBlockMinimum + static_cast<int64_t>(random() % (c % 5 == 0 ? 4000 : 200));
    request.knobs.workers = 1 + static_cast<int>(random() % 8);
    BackTold model;
    if (text) {
      const std::vector<ModelRow> a = ModelRows(one);
      const std::vector<ModelRow> b = ModelRows(two);
      // From a pair of row starts that mostly pair rows the files agree on (at the same offset,
      // or as far from the end), now and then the end of a text.
      const auto j1 = static_cast<int64_t>(random() % (a.size() + 1));
      int64_t j2 = std::min<int64_t>(j1, static_cast<int64_t>(b.size()));
      if (j1 < static_cast<int64_t>(a.size())) {
        const int64_t shift = random() % 2 == 0 ? 0 : static_cast<int64_t>(two.size() - one.size());
        for (const ModelRow& r : b)
          if (r.offset == a[j1].offset + shift) j2 = r.row;
      }
      if (c % 10 == 1) j2 = static_cast<int64_t>(b.size());
      const auto place = [](const std::vector<ModelRow>& rows, const std::string& t, int64_t j,
                            int64_t& from, int64_t& line, int64_t& lineStart, int64_t& row) {
        const bool end = j == static_cast<int64_t>(rows.size());
        from = end ? static_cast<int64_t>(t.size()) : rows[j].offset;
        line = end ? (rows.empty() ? 1 : rows.back().line + 1) : rows[j].line;
        lineStart = end ? from : rows[j].lineStart;
        row = j;
      };
      PairStart& s = request.start;
      place(a, one, j1, s.from1, s.line1, s.lineStart1, s.row1);
      place(b, two, j2, s.from2, s.line2, s.lineStart2, s.row2);
      const auto back = [&](const std::vector<ModelRow>& rows, int64_t j) {
        while (--j >= 0 && rules.blankRowsIgnored && ModelBlank(rows[j].text)) {
        }
        return j;
      };
      for (int64_t p1 = j1, p2 = j2;;) {
        p1 = back(a, p1);
        p2 = back(b, p2);
        if (p1 < 0 || p2 < 0) break;
        if (Stripped(a[p1].text, rules.ignoreChars) == Stripped(b[p2].text, rules.ignoreChars))
          ++model.alike;
        else
          model.differing.push_back(
              PairPlace{a[p1].offset, b[p2].offset, a[p1].line, b[p2].line, a[p1].row, b[p2].row});
      }
    } else {
      const auto o1 = static_cast<int64_t>(random() % (one.size() + 1));
      const int64_t shift = random() % 2 == 0 ? 0 : static_cast<int64_t>(two.size() - one.size());
      const int64_t o2 = std::clamp<int64_t>(o1 + shift, 0, static_cast<int64_t>(two.size()));
      request.start.from1 = o1;
      request.start.from2 = o2;
      if (random() % 4 == 0) {
        request.floor1 = static_cast<int64_t>(random() % 80);
        request.floor2 = static_cast<int64_t>(random() % 80);
      }
      const auto back = [&](const std::string& t, int64_t p, int64_t floor) {
        while (--p >= floor && rules.ignoreChars && rules.ignoreSet[static_cast<uint8_t>(t[p])]) {
        }
        return p < floor ? -1 : p;
      };
      for (int64_t p1 = std::max(o1, request.floor1), p2 = std::max(o2, request.floor2);;) {
        p1 = back(one, p1, request.floor1);
        p2 = back(two, p2, request.floor2);
        if (p1 < 0 || p2 < 0) break;
        if (one[p1] == two[p2]) {
          ++model.alike;
        } else {
          PairPlace at;
          at.offset1 = p1;
          at.offset2 = p2;
          model.differing.push_back(at);
        }
      }
    }
    // Under rules that pass rows or bytes over, only a walk that counts no alike pairs pools.
    const bool countAlike = c % 2 == 0;
    BackTold told;
    PairWalker walker(request);
    const PairWalkEnd end = walker.WalkBack(
        PairVisitor{&told, countAlike ? CountAlikeBack : nullptr, NoteDifferingBack, nullptr});
    EXPECT_FALSE(end.stopped || end.visitorStopped || end.failedFile != 0);
    ASSERT_EQ(told.differing.size(), model.differing.size());
    for (size_t i = 0; i < model.differing.size(); ++i) {
      const PairPlace& x = told.differing[i];
      const PairPlace& y = model.differing[i];
      ASSERT_EQ(x.offset1, y.offset1) << i;
      ASSERT_EQ(x.offset2, y.offset2) << i;
      if (!text) continue;
      EXPECT_EQ(x.line1, y.line1) << i;
      EXPECT_EQ(x.line2, y.line2) << i;
      EXPECT_EQ(x.row1, y.row1) << i;
      EXPECT_EQ(x.row2, y.row2) << i;
    }
    if (countAlike) {
      EXPECT_EQ(told.alike, model.alike);
    }
  }
  ::rmdir(dir.c_str());
}

}  // namespace
