/*
 * Checks a file selection list: which typed names pass, how a size is shortened to a fixed width,
 * what a directory listing holds and in what order, and where the cursor keys land. The name, size
 * and cursor tests are tables run through one loop with EXPECT, so a failing row does not hide the
 * rows after it. The listing tests read a real directory that the fixture makes before each test
 * and deletes after it. The cursor tests also depend on the global Console.ScreenRows, which one
 * of them changes and puts back.
 */
#include "filesel/pick_list.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/geometry.h"

namespace {

// One refused character anywhere refuses the whole name. The wildcard "*" passes while "?" does
// not, and a byte above ASCII is refused here although a listing does show such names.
TEST(PickListTest, TypedNamesAreCheckedCharacterByCharacter) {
  struct Case {
    const char* name;
    bool valid;
  };
  const Case cases[] = {
      {"a.txt", true},
      {"README", true},
      {"sub/notes.md", true},
      {"/tmp/x", true},
      {"/1", true},
      {"*.c", true},
      {"#!$&-_@:\\", true},
      {"long-file-name.txt", true},  // no 8.3 rule: names here are not cut to DOS lengths
      {"abcdefghij.txt", true},
      {"a b", false},
      {"a?c", false},
      {"100%", false},
      {"tab\there", false},
      {"caf\xC3\xA9", false},
      {"", true},  // the caller refuses an empty name before asking
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidPathName(c.name), c.valid) << c.name;
}

TEST(PickListTest, SizeTextInThousandsAndLargerUnits) {
  struct Case {
    uint64_t bytes;
    int digits;
    const char* text;
  };
  // Each text is the size divided by a power of 1000, rounded down, plus one, in the smallest unit
  // whose number fits the digits, padded to that width before the unit letter. So 998999 gives 998
  // + 1 = "999K", but 999000 would give 1000, too wide for 3 digits, and moves on to 0 + 1 = "
  // 1M".
  const Case cases[] = {
      {0, 3, "  1K"},           {999, 3, "  1K"},
      {1000, 3, "  2K"},        {12345, 3, " 13K"},
      {998999, 3, "999K"},      {999000, 3, "  1M"},
      {12345678, 3, " 13M"},    {998999999, 3, "999M"},
      {999000000, 3, "  1G"},   {5000000000, 3, "  6G"},
      {UINT64_MAX, 3, " 19E"},  {0, 5, "    1K"},
      {99998999, 5, "99999K"},  {99999000, 5, "  100M"},
      {250000000, 5, "  251M"}, {4000000000000, 5, " 4001G"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.bytes, c.digits), c.text) << c.bytes;
}

// A fresh directory under /tmp, removed afterwards.
class ListingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/mp-picklist-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // The closing slash lets the helpers and tests append a name or a pattern directly.
    dir = std::string(pattern) + "/";
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void Write(const std::string& name, size_t bytes) {
    // The temporary stream closes at the end of this statement, so the file has its full size
    // before a listing reads it.
    std::ofstream(dir + name, std::ios::binary) << std::string(bytes, 'x');
  }
  void MakeDir(const std::string& name) { ASSERT_EQ(mkdir((dir + name).c_str(), 0755), 0); }
  std::string dir;
};

TEST_F(ListingTest, ParentFirstThenNamesInByteOrderWithoutHiddenOrSpecialEntries) {
  Write("b.txt", 1500);
  Write("a.txt", 10);
  Write("A", 0);
  Write("a.b", 0);
  Write(".hidden", 0);
  Write("caf\xC3\xA9", 0);
  MakeDir("a");
  MakeDir("Zed");
  MakeDir(".git");
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0644), 0);
  ASSERT_EQ(symlink("missing", (dir + "dangling").c_str()), 0);
  // The target is relative to the link's own directory. This link leads to a directory and is
  // listed as one, with the "/", while the dangling one is left out, so the kind comes from what a
  // link points to.
  ASSERT_EQ(symlink("Zed", (dir + "link").c_str()), 0);

  struct Expected {
    std::string name;
    EntryKind kind;
    uint64_t size;
  };
  // A directory's "/" takes part in the order: "a.txt" comes before "a/".
  const std::vector<Expected> expected = {
      {ParentDirName, DirectoryEntry, 0}, {"A", FileEntry, 0},
      {"Zed/", DirectoryEntry, 0},        {"a.b", FileEntry, 0},
      {"a.txt", FileEntry, 10},           {"a/", DirectoryEntry, 0},
      {"b.txt", FileEntry, 1500},         {"caf\xC3\xA9", FileEntry, 0},
      {"link/", DirectoryEntry, 0},
  };
  // The pattern "*.*" also takes names without a dot, such as "A" and "link".
  const std::vector<ListEntry> listing = BuildListing(dir + "*.*");
  ASSERT_EQ(listing.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(listing[i].name, expected[i].name);
    EXPECT_EQ(listing[i].kind, expected[i].kind);
    EXPECT_EQ(listing[i].size, expected[i].size);
  }
}

// A directory over the capacity is read only as far as it: the first names in the directory's
// own order are listed, sorted, and "■ and more" ends the listing.
TEST_F(ListingTest, BoundedListingsAndUnreadableDirectories) {
  // 7 and 40 share no factor, so i * 7 % 40 takes each value from 0 to 39 once: 40 distinct names,
  // f100 to f139, created out of sorted order (f100, f107, f114 and so on).
  for (int i = 0; i < 40; ++i) Write("f" + std::to_string(100 + i * 7 % 40), 0);
  Write(".hidden", 0);             // never listed, never counted
  std::vector<std::string> order;  // the names in the order the directory gives them
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  // The order readdir gives is up to the file system, so the expected names are taken from it
  // rather than written down. The directory must not change between here and the listings below.
  while (const dirent* e = readdir(d))
    if (e->d_name[0] != '.') order.push_back(e->d_name);
  closedir(d);
  ASSERT_EQ(order.size(), 40u);
  // The first `n` names the directory gives, sorted, after ParentDir.
  const auto firstOf = [&](size_t n) {
    // Cut first, then sort: sorting first would keep the alphabetically first names instead of the
    // first ones read. n must not exceed the 40 names in order.
    std::vector<std::string> names(order.begin(), order.begin() + static_cast<long>(n));
    std::sort(names.begin(), names.end());
    names.insert(names.begin(), ParentDirName);
    return names;
  };
  const auto more = [](std::vector<std::string> names) {
    names.push_back(MoreName);
    return names;
  };
  struct Case {
    const char* what;
    std::string pattern;
    size_t capacity;
    std::vector<std::string> names;
  };
  // The capacity counts neither the parent entry nor the closing one: 40 files at capacity 39 give
  // 1 + 39 + 1 = 41 entries. A directory that cannot be read still gives the parent entry.
  const Case cases[] = {
      {"room for all", dir + "*.*", 40, firstOf(40)},
      {"one too many", dir + "*.*", 39, more(firstOf(39))},
      {"cut short", dir + "*.*", 5, more(firstOf(5))},
      {"no such directory", dir + "gone/*.*", 5, {ParentDirName}},
      {"a file as directory", dir + "f100/*.*", 5, {ParentDirName}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> names;
    for (const ListEntry& e : BuildListing(c.pattern, c.capacity)) names.push_back(e.name);
    EXPECT_EQ(names, c.names);
  }
  EXPECT_EQ(BuildListing(dir + "*.*", 3).back().kind, DirectoryEntry);
}

TEST(PickListTest, CursorKeysStayInsideThePage) {
  struct Case {
    const char* what;
    KeyCode key;
    int cursor, page, count;
    int expected;
  };
  // The cursor counts from 0 over the whole listing and pages count from 1. With columns of 16,
  // Right from 53 (last column, row 5) goes to row 6 of the first column, and Left from 6 goes
  // back to 48 + 5 = 53. On page 2 of 100, Right from 87 would reach 103, past 99, so it wraps to
  // 64 + 8 = 72; Left from 70 would reach 101, so it takes the column before, 85.
  const Case cases[] = {
      // A full page of 64.
      {"Right one column", KeyRight, 5, 1, 100, 21},
      {"Right from the last column", KeyRight, 53, 1, 100, 6},
      {"Right from the last entry", KeyRight, 63, 1, 64, 16},
      {"Left one column", KeyLeft, 21, 1, 64, 5},
      {"Left from the first column", KeyLeft, 6, 1, 64, 53},
      {"Left from the first entry", KeyLeft, 0, 1, 64, 47},
      {"Up wraps to the last", KeyUp, 0, 1, 64, 63},
      {"Down wraps to the first", KeyDown, 63, 1, 100, 0},
      {"Up", KeyUp, 17, 1, 64, 16},
      {"Down", KeyDown, 16, 1, 64, 17},
      {"Home", KeyHome, 40, 1, 64, 0},
      {"End", KeyEnd, 7, 1, 64, 63},
      // A partial first page: 10 entries, one column.
      {"Right in one column", KeyRight, 3, 1, 10, 4},
      {"Left from the first in one column", KeyLeft, 0, 1, 10, 0},
      {"Up wraps on a short page", KeyUp, 0, 1, 10, 9},
      {"Down wraps on a short page", KeyDown, 9, 1, 10, 0},
      {"End on a short page", KeyEnd, 2, 1, 10, 9},
      // Page 2 of 74 entries holds 64..73; of 100, 64..99 (two full columns and a part).
      {"Right in one column, page 2", KeyRight, 67, 2, 74, 68},
      {"Left from the first, page 2", KeyLeft, 64, 2, 74, 64},
      {"Home on page 2", KeyHome, 70, 2, 74, 64},
      {"End on page 2", KeyEnd, 64, 2, 74, 73},
      {"Up wraps on page 2", KeyUp, 64, 2, 74, 73},
      {"Down wraps on page 2", KeyDown, 73, 2, 74, 64},
      {"Right into the short third column", KeyRight, 80, 2, 100, 96},
      {"Right past the short third column", KeyRight, 87, 2, 100, 72},
      {"Left from the first column of page 2", KeyLeft, 65, 2, 100, 96},
      {"Left from the first column below the third", KeyLeft, 70, 2, 100, 85},
      {"other keys", KeyPgDn, 12, 1, 64, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MoveCursor(c.key, c.cursor, c.page, c.count), c.expected) << c.what;
}

// The smallest screen has columns of 15 entries and pages of 60.
TEST(PickListTest, CursorKeysOnTheSmallestScreen) {
  struct Case {
    const char* what;
    KeyCode key;
    int cursor, page, count;
    int expected;
  };
  // The same moves with 15 in place of 16: Right from 50 (45 + 5) wraps to 6, and page 2 starts at
  // 60. There, Right from 85 would reach 100, past the last entry 99, so it wraps to 60 + 11 = 71.
  const Case cases[] = {
      {"Right one column", KeyRight, 5, 1, 100, 20},
      {"Right from the last column", KeyRight, 50, 1, 100, 6},
      {"Right from the last entry", KeyRight, 59, 1, 60, 15},
      {"Left from the first column", KeyLeft, 6, 1, 60, 50},
      {"Left from the first entry", KeyLeft, 0, 1, 60, 44},
      {"Up wraps to the last", KeyUp, 0, 1, 100, 59},
      {"End", KeyEnd, 7, 1, 100, 59},
      {"Home on page 2", KeyHome, 70, 2, 100, 60},
      {"End on page 2", KeyEnd, 60, 2, 100, 99},
      {"Right into the short third column of page 2", KeyRight, 75, 2, 100, 90},
      {"Right past the short third column", KeyRight, 85, 2, 100, 71},
  };
  // MoveCursor is not passed a screen height, so the smaller screen has to be set in this global
  // before the calls.
  Console.ScreenRows = 24;
  for (const Case& c : cases)
    EXPECT_EQ(MoveCursor(c.key, c.cursor, c.page, c.count), c.expected) << c.what;
  // The global outlives this test, and the 64-entry pages of the test above need 25 rows. EXPECT
  // does not leave the function, so this line is reached even when a case fails.
  Console.ScreenRows = 25;
}

}  // namespace
