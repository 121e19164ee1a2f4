#include "display/difference_list_walk.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "scratch_file.h"
#include "windows/text_rows.h"

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// The plain model: the rows (or compared bytes) of both files paired one by one from the start,
// and the runs of differing pairs gathered as the count gathers them.

struct ModelRow {
  int64_t offset, line, row;
  std::string text;
  bool begins;  // the row begins its line
};

std::vector<ModelRow> ModelRows(const Bytes& file) {
  std::vector<ModelRow> rows;
  const auto size = static_cast<int64_t>(file.size());
  int64_t at = 0, line = 1;
  while (at < size) {
    std::string text;
    int64_t i = at;
    while (i < size && !IsLineEnd(file[i]) && static_cast<int64_t>(text.size()) < LineWidth)
      text += static_cast<char>(file[i++]);
    bool ends = i >= size;
    int64_t next = i;
    if (i < size && IsLineEnd(file[i])) {
      ends = true;
      next = i + 1;
      if (file[i] == CarriageReturn && next < size && file[next] == LineFeed) ++next;
    }
    rows.push_back({at, line, static_cast<int64_t>(rows.size()), text,
                    rows.empty() || rows.back().line != line});
    at = next;
    if (ends) ++line;
  }
  return rows;
}

// A row as the comparison sees it: tabs and blanks left out when ignored, letters folded when
// their case is.
std::string ModelCompared(const std::string& text, const CompareRules& rules) {
  std::string kept;
  for (const char c : text)
    if (!rules.ignoreChars || (c != ' ' && c != '\t'))
      kept += rules.ignoreCase ? static_cast<char>(std::tolower(static_cast<unsigned char>(c))) : c;
  return kept;
}

bool ModelBlank(const std::string& t) {
  return t.find_first_not_of(" \t") == std::string::npos;
}

// Where the marker of "*" stands in each of two differing rows: the first characters that differ
// (letters without their case when it is ignored), the characters of the ignore set passed over
// in each row on its own when ignoring (never a row's last one); one past the common start
// otherwise.
void ModelColumns(const std::string& a, const std::string& b, const CompareRules& rules,
                  size_t& columnA, size_t& columnB) {
  const auto same = [&](char x, char y) {
    const auto fold = [&](char c) {
      return rules.ignoreCase ? std::tolower(static_cast<unsigned char>(c)) : c;
    };
    return fold(x) == fold(y);
  };
  columnA = columnB = 0;
  if (!rules.ignoreChars) {
    while (columnA < a.size() && columnA < b.size() && same(a[columnA], b[columnA])) ++columnA;
    columnB = columnA;
    return;
  }
  for (;;) {
    while (columnA + 1 < a.size() && rules.ignoreSet.test(static_cast<uint8_t>(a[columnA])))
      ++columnA;
    while (columnB + 1 < b.size() && rules.ignoreSet.test(static_cast<uint8_t>(b[columnB])))
      ++columnB;
    if (a.empty() || b.empty() || columnA >= a.size() || columnB >= b.size()) return;
    if (!same(a[columnA], b[columnB])) return;
    ++columnA;
    ++columnB;
  }
}

struct ModelList {
  std::vector<ListEntry> entries;
  int endedFirst = 0;
};

void AddSample(uint8_t* sample, int& length, const std::string& from) {
  for (const char c : from)
    if (length < SampleBytes) sample[length++] = static_cast<uint8_t>(c);
}

ModelList ModelOf(const Bytes& one, const Bytes& two, const PairStart& start,
                  const CompareRules& rules) {
  ModelList list;
  bool inRun = false;
  ListEntry run;
  int64_t alikeInRun = 0;
  const auto close = [&] {
    if (inRun) list.entries.push_back(run);
    inRun = false;
  };
  size_t pairs = 0, count1 = 0, count2 = 0;
  if (rules.text) {
    std::vector<ModelRow> a, b;
    for (const ModelRow& r : ModelRows(one))
      if (r.offset >= start.from1 && !(rules.blankRowsIgnored && ModelBlank(r.text)))
        a.push_back(r);
    for (const ModelRow& r : ModelRows(two))
      if (r.offset >= start.from2 && !(rules.blankRowsIgnored && ModelBlank(r.text)))
        b.push_back(r);
    // The walk begins its first rows' lines where it begins.
    if (!a.empty() && a[0].offset == start.from1) a[0].begins = true;
    if (!b.empty() && b[0].offset == start.from2) b[0].begins = true;
    count1 = a.size();
    count2 = b.size();
    pairs = std::min(count1, count2);
    for (size_t i = 0; i < pairs; ++i) {
      if (ModelCompared(a[i].text, rules) == ModelCompared(b[i].text, rules)) {
        if (inRun && a[i].begins && b[i].begins)
          close();
        else
          ++alikeInRun;
        continue;
      }
      if (inRun) {
        run.pairs += alikeInRun + 1;
        alikeInRun = 0;
        continue;
      }
      run = ListEntry{};
      run.at = PairPlace{a[i].offset, b[i].offset, a[i].line, b[i].line, a[i].row, b[i].row};
      run.pairs = 1;
      size_t column1 = 0, column2 = 0;
      ModelColumns(a[i].text, b[i].text, rules, column1, column2);
      if (column1 < a[i].text.size())
        AddSample(run.sample1, run.length1, a[i].text.substr(column1));
      if (column2 < b[i].text.size())
        AddSample(run.sample2, run.length2, b[i].text.substr(column2));
      inRun = true;
      alikeInRun = 0;
    }
  } else {
    std::vector<int64_t> a, b;
    for (int64_t i = start.from1; i < static_cast<int64_t>(one.size()); ++i)
      if (!rules.ignoreChars || !rules.ignoreSet.test(one[i])) a.push_back(i);
    for (int64_t i = start.from2; i < static_cast<int64_t>(two.size()); ++i)
      if (!rules.ignoreChars || !rules.ignoreSet.test(two[i])) b.push_back(i);
    count1 = a.size();
    count2 = b.size();
    pairs = std::min(count1, count2);
    for (size_t i = 0; i < pairs; ++i) {
      const uint8_t x = one[static_cast<size_t>(a[i])];
      const uint8_t y = two[static_cast<size_t>(b[i])];
      if (x == y) {
        close();
        continue;
      }
      if (!inRun) {
        run = ListEntry{};
        run.at.offset1 = a[i];
        run.at.offset2 = b[i];
        inRun = true;
      }
      ++run.pairs;
      AddSample(run.sample1, run.length1, std::string(1, static_cast<char>(x)));
      AddSample(run.sample2, run.length2, std::string(1, static_cast<char>(y)));
    }
  }
  close();
  if (count1 != count2) list.endedFirst = count1 < count2 ? 1 : 2;
  return list;
}

// The entry the walk found against the model's, field by field.
void ExpectSameEntry(const ListEntry& got, const ListEntry& want, const std::string& where) {
  SCOPED_TRACE(where);
  EXPECT_EQ(got.at.offset1, want.at.offset1);
  EXPECT_EQ(got.at.offset2, want.at.offset2);
  EXPECT_EQ(got.at.line1, want.at.line1);
  EXPECT_EQ(got.at.line2, want.at.line2);
  EXPECT_EQ(got.at.row1, want.at.row1);
  EXPECT_EQ(got.at.row2, want.at.row2);
  EXPECT_EQ(got.pairs, want.pairs);
  EXPECT_TRUE(got.whole);
  EXPECT_EQ(std::string(got.sample1, got.sample1 + got.length1),
            std::string(want.sample1, want.sample1 + want.length1));
  EXPECT_EQ(std::string(got.sample2, got.sample2 + got.length2),
            std::string(want.sample2, want.sample2 + want.length2));
}

// ---------------------------------------------------------------------------------------------
// Random pairs.

Bytes RandomFile(std::mt19937_64& random, bool text, int64_t size) {
  Bytes out;
  const char* alphabet = text ? "aAb \t" : "ab\x00\xff ";
  const int letters = 5;
  while (static_cast<int64_t>(out.size()) < size) {
    if (text && random() % 8 == 0) {
      const int kind = static_cast<int>(random() % 3);
      if (kind != 1) out.push_back(CarriageReturn);
      if (kind != 0) out.push_back(LineFeed);
    } else if (text && random() % 200 == 0) {
      out.insert(out.end(), 100 + random() % 200, 'x');  // a line of several rows
    } else {
      out.push_back(static_cast<uint8_t>(alphabet[random() % letters]));
    }
  }
  return out;
}

// A copy with a few changed, inserted or deleted bytes, some of them runs.
Bytes Changed(std::mt19937_64& random, Bytes file, bool text) {
  const int changes = static_cast<int>(random() % 12);
  for (int i = 0; i < changes && !file.empty(); ++i) {
    const size_t at = random() % file.size();
    const size_t n = std::min<size_t>(random() % 3 == 0 ? random() % 300 : 1, file.size() - at);
    switch (random() % 3) {
      case 0:
        for (size_t k = 0; k < n; ++k) file[at + k] = text ? 'Z' : static_cast<uint8_t>(random());
        break;
      case 1:
        file.insert(file.begin() + static_cast<int64_t>(at), n, 'q');
        break;
      default:
        file.erase(file.begin() + static_cast<int64_t>(at),
                   file.begin() + static_cast<int64_t>(at + n));
        break;
    }
  }
  return file;
}

// A key test that says a key waits at every so many looks, the number drawn anew each time.
std::mt19937_64 KeyRandom;
int64_t LooksLeft = 0;
bool KeyNowAndThen() {
  if (--LooksLeft > 0) return false;
  LooksLeft = 1 + static_cast<int64_t>(KeyRandom() % 40);
  return true;
}

// Pages from the list's start to its end, each walk going on from the last one's place; a key
// may stop them. Returns the entries in order; the places the walks handed on are kept.
std::vector<ListEntry> PageForward(const ListRequest& request, const ListPlace& start, int size,
                                   ListPlaces& places, ListPage& last) {
  std::vector<ListEntry> found;
  ListPlace from = start;
  for (int walks = 0; walks < 200000; ++walks) {
    last = WalkListPage(request, from, from.entry, size);
    EXPECT_EQ(last.first, from.entry);
    for (size_t i = 0; i < last.entries.size(); ++i) {
      const ListEntry& e = last.entries[i];
      if (e.whole) {
        found.push_back(e);
        continue;
      }
      // Only the last entry of a stopped page may be cut short; the next page finds it whole.
      EXPECT_TRUE(last.stopped);
      EXPECT_EQ(i + 1, last.entries.size());
      EXPECT_EQ(last.next.start.from1, e.at.offset1);
      EXPECT_EQ(last.next.start.from2, e.at.offset2);
    }
    if (last.ended) return found;
    if (!last.stopped) {
      EXPECT_EQ(last.entries.size(), static_cast<size_t>(size));
    }
    EXPECT_EQ(last.next.entry, static_cast<int64_t>(found.size()));
    KeepListPlace(places, last.next);
    from = last.next;
  }
  ADD_FAILURE() << "the pages never reached the list's end";
  return found;
}

TEST(DifferenceListWalkTest, PagesGiveTheStepByStepListForwardAndBack) {
  const std::string dir = ScratchDir("mp-list-");
  std::mt19937_64 random(20270402);
  for (int c = 0; c < 300; ++c) {
    SCOPED_TRACE("case " + std::to_string(c));
    const bool text = c % 2 == 0;
    // Sizes around the pieces the walk reads, its buffer's refills and the pool's blocks.
    const int64_t sizes[] = {0, 1, 4095, 4096, 70000, 300000, (1 << 20) + 300};
    const int64_t size =
        c % 30 == 0 ? sizes[6] : sizes[random() % 6] + static_cast<int64_t>(random() % 64);
    const Bytes one = RandomFile(random, text, size);
    const Bytes two =
        random() % 5 == 0 ? RandomFile(random, text, size) : Changed(random, one, text);
    ScratchFile f1(dir, "one", one), f2(dir, "two", two);
    ListRequest request;
    request.fd1 = f1.fd();
    request.fd2 = f2.fd();
    CompareRules& rules = request.rules;
    rules.text = text;
    rules.ignoreChars = random() % 2 == 0;
    rules.blankRowsIgnored = text && rules.ignoreChars && random() % 2 == 0;
    rules.ignoreCase = text && random() % 3 == 0;
    rules.ignoreSet.set(' ');
    rules.ignoreSet.set('\t');
    if (text && random() % 3 == 0) rules.ignoreSet.set('a');  // the marker passes it over
    if (!text) rules.ignoreSet.set(0);
    ListPlace start;
    for (const bool first : {true, false}) {
      const Bytes& file = first ? one : two;
      if (file.empty() || random() % 2 == 0) continue;
      int64_t& from = first ? start.start.from1 : start.start.from2;
      if (text) {
        const std::vector<ModelRow> rows = ModelRows(file);
        const ModelRow& r = rows[random() % rows.size()];
        from = r.offset;
        (first ? start.start.line1 : start.start.line2) = r.line;
        (first ? start.start.row1 : start.start.row2) = r.row;
      } else {
        from = static_cast<int64_t>(random() % file.size());
      }
    }
    const int pageSizes[] = {1, 2, 3, 7, 18, 44};
    const int pageSize = pageSizes[random() % 6];
    // Small blocks put differences on block edges of the worker pool.
    request.knobs.blockBytes = 256 + static_cast<int64_t>(random() % 3000);
    request.knobs.workers = 1 + static_cast<int>(random() % 4);
    const bool keys = random() % 3 == 0;
    KeyRandom.seed(random());
    LooksLeft = 1 + static_cast<int64_t>(KeyRandom() % 40);
    request.watch.stopWanted = keys ? KeyNowAndThen : nullptr;

    const ModelList want = ModelOf(one, two, start.start, rules);
    ListPlaces places;
    StartListPlaces(places, start);
    ListPage last;
    const std::vector<ListEntry> forward = PageForward(request, start, pageSize, places, last);
    ASSERT_EQ(forward.size(), want.entries.size());
    for (size_t i = 0; i < forward.size(); ++i)
      ExpectSameEntry(forward[i], want.entries[i], "forward, entry " + std::to_string(i));
    EXPECT_EQ(last.endedFirst, want.endedFirst);
    EXPECT_LE(places.kept.size(), ListPlacesKept);

    // Back a page at a time, each page walked again from the place kept nearest before it.
    request.watch.stopWanted = nullptr;
    int64_t first = static_cast<int64_t>(want.entries.size());
    for (int pages = 0; first > 0 && pages < 300; ++pages) {
      first = std::max<int64_t>(first - pageSize, 0);
      const ListPage page = WalkListPage(request, ListPlaceBefore(places, first), first, pageSize);
      ASSERT_EQ(page.first, first);
      const size_t expected =
          std::min<size_t>(static_cast<size_t>(pageSize), want.entries.size() - first);
      ASSERT_EQ(page.entries.size(), expected);
      for (size_t i = 0; i < page.entries.size(); ++i)
        ExpectSameEntry(page.entries[i], want.entries[first + i],
                        "back, entry " + std::to_string(first + i));
    }
  }
  ::rmdir(dir.c_str());
}

// A key that stops the walk inside a long run: the page shows the run so far, marked as cut
// short, and the walk for the next page begins at that run and finds it whole.
TEST(DifferenceListWalkTest, AKeyInsideARunCutsItShortAndTheNextPageFindsItWhole) {
  const std::string dir = ScratchDir("mp-list-");
  std::string lines1, lines2;
  for (int i = 1; i <= 6000; ++i) {
    lines1 += "same " + std::to_string(i) + "\n";
    lines2 += (i >= 10 && i < 5000 ? "DIFF " : "same ") + std::to_string(i) + "\n";
  }
  std::string bytes1(400000, 'a'), bytes2 = bytes1;
  std::fill(bytes2.begin() + 1000, bytes2.begin() + 300000, 'b');
  const struct {
    const char* what;
    bool text;
    const std::string& one;
    const std::string& two;
    int64_t runFrom, runTo;  // file 1's lines (text) or offsets (hex) of the run
  } cases[] = {
      {"text: rows that differ one after the other", true, lines1, lines2, 10, 4999},
      // Bytes passed over make the hex walk look for a key every so many pairs.
      {"hex, ignoring blanks: a run of differing bytes", false, bytes1, bytes2, 1000, 299999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFile f1(dir, "one", c.one), f2(dir, "two", c.two);
    ListRequest request;
    request.fd1 = f1.fd();
    request.fd2 = f2.fd();
    request.rules.text = c.text;
    request.rules.ignoreChars = !c.text;
    request.rules.ignoreSet.set(' ');
    request.watch.stopWanted = KeyNowAndThen;
    KeyRandom.seed(1);
    LooksLeft = 2;  // the walker's second look for a key finds one
    const ListPage stopped = WalkListPage(request, ListPlace{}, 0, 5);
    ASSERT_TRUE(stopped.stopped);
    ASSERT_EQ(stopped.entries.size(), 1u);
    const ListEntry& cut = stopped.entries[0];
    EXPECT_FALSE(cut.whole);
    EXPECT_EQ(c.text ? cut.at.line1 : cut.at.offset1, c.runFrom);
    EXPECT_GT(stopped.stopLine, c.runFrom);
    EXPECT_LT(stopped.stopLine, c.runTo);
    EXPECT_EQ(stopped.next.entry, 0);
    EXPECT_EQ(stopped.next.start.from1, cut.at.offset1);

    request.watch.stopWanted = nullptr;
    const ListPage whole = WalkListPage(request, stopped.next, 0, 5);
    ASSERT_EQ(whole.entries.size(), 1u);
    EXPECT_TRUE(whole.entries[0].whole);
    EXPECT_EQ(whole.entries[0].at.offset1, cut.at.offset1);
    EXPECT_EQ(whole.entries[0].pairs, c.runTo - c.runFrom + 1);
    EXPECT_GT(whole.entries[0].pairs, cut.pairs);
    EXPECT_TRUE(whole.ended);
  }
  ::rmdir(dir.c_str());
}

// A page that has its entries whole does not wait for the next difference: its walk stops at
// the walker's next look for a key, however far off that difference lies.
TEST(DifferenceListWalkTest, AFullPageDoesNotWalkOnToTheNextDifference) {
  const std::string dir = ScratchDir("mp-list-");
  constexpr int64_t Size = 16000000;  // lines of 100 bytes
  std::string a(Size, 'q');
  for (int64_t i = 99; i < Size; i += 100) a[i] = '\n';
  std::string b = a;
  b[5] = b[205] = b[405] = b[Size - 3] = 'x';
  ScratchFile f1(dir, "one", a), f2(dir, "two", b);
  for (const bool text : {true, false}) {
    SCOPED_TRACE(text ? "text" : "hex");
    ListRequest request;
    request.fd1 = f1.fd();
    request.fd2 = f2.fd();
    request.rules.text = text;
    const ListPage page = WalkListPage(request, ListPlace{}, 0, 3);
    ASSERT_EQ(page.entries.size(), 3u);
    EXPECT_FALSE(page.stopped);
    EXPECT_FALSE(page.ended);
    EXPECT_EQ(page.next.entry, 3);
    EXPECT_LT(page.next.start.from1, Size / 2);
    // From there the last difference is the next page's only entry.
    const ListPage next = WalkListPage(request, page.next, 3, 3);
    ASSERT_EQ(next.entries.size(), 1u);
    EXPECT_EQ(next.entries[0].at.offset1, text ? Size - 20 : Size - 3);  // text: its row
    EXPECT_TRUE(next.ended);
  }
  ::rmdir(dir.c_str());
}

// The record of places stays bounded and keeps the list's start; a place it gives for an entry
// lies at or before that entry, and not far before it.
TEST(DifferenceListWalkTest, ThePlacesKeptStayFewAndNearTheEntriesAsked) {
  ListPlaces places;
  ListPlace start;
  StartListPlaces(places, start);
  constexpr int64_t Pages = 5000, PageEntries = 10;
  for (int64_t page = 1; page <= Pages; ++page) {
    ListPlace place;
    place.entry = page * PageEntries;
    place.start.from1 = page;
    KeepListPlace(places, place);
    KeepListPlace(places, ListPlace{});  // one already covered changes nothing
  }
  EXPECT_LE(places.kept.size(), ListPlacesKept);
  EXPECT_EQ(places.kept.front().entry, 0);
  EXPECT_TRUE(
      std::is_sorted(places.kept.begin(), places.kept.end(),
                     [](const ListPlace& x, const ListPlace& y) { return x.entry < y.entry; }));
  // The places kept are spread evenly over the entries listed.
  const int64_t gap = Pages * PageEntries / static_cast<int64_t>(ListPlacesKept / 2);
  for (const int64_t entry : {int64_t{0}, int64_t{5}, int64_t{12345}, Pages * PageEntries}) {
    const ListPlace& before = ListPlaceBefore(places, entry);
    EXPECT_LE(before.entry, entry);
    EXPECT_LT(entry - before.entry, gap) << entry;
    EXPECT_EQ(before.start.from1, before.entry / PageEntries);
  }
}

}  // namespace
