#include "display/row_compare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/settings.h"
#include "display/screen_layout.h"
#include "windows/file_window.h"

namespace {

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}
int Length(const std::string& s) {
  return static_cast<int>(s.size());
}

// The ignore switch and set for one test, put back afterwards.
class RowCompareTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modes = {};
    Comparison = {};
  }
  void TearDown() override {
    Modes = {};
    Comparison = {};
  }
  void UseSet(const std::vector<uint8_t>& members) {
    Modes.IgnoreSet.reset();
    for (uint8_t c : members) SetIgnoreMember(c, true);
  }
};

const std::vector<uint8_t> DefaultSet = {9, 10, 13, 32};

TEST_F(RowCompareTest, EqualRowsAndTheFirstDifference) {
  struct Case {
    std::string a, b;
    bool ignore;
    std::vector<uint8_t> set;
    bool equal;
    int markOffset, columnA, columnB;  // after FirstDifference
  };
  const Case cases[] = {
      {"a  b", "ab", true, DefaultSet, true, 1, 4, 2},
      {"a  b", "ab", false, DefaultSet, false, 2, 0, 0},
      {"abc", "abd", false, DefaultSet, false, 3, 0, 0},
      {"abc", "abcd", false, DefaultSet, false, 4, 0, 0},  // one past the end of the shorter
      // Only tabs and blanks make rows equal; the set decides where the mark goes.
      {"axb", "ab", true, {9, 10, 13, 32, 'x'}, false, 1, 3, 2},
      {"", "   ", true, DefaultSet, true, 1, 0, 2},
      {"", "   ", false, DefaultSet, false, 1, 0, 0},
      {"ABC", "abc", true, DefaultSet, false, 1, 0, 0},  // letter case matters
      {"a\tb", "a b", true, DefaultSet, true, 1, 3, 3},
      // A row's last character is never passed over, even when it is in the set.
      {" ", "x", true, DefaultSet, false, 1, 0, 0},
      {"ab ", "ab", true, DefaultSet, true, 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.a + "' / '" + c.b + "' ignore " + std::to_string(c.ignore));
    Modes.IgnoreChars = c.ignore;
    UseSet(c.set);
    const CompareRules rules = RulesFromSettings();
    EXPECT_EQ(RowsAlike(rules, Bytes(c.a), Length(c.a), Bytes(c.b), Length(c.b)), c.equal);
    EXPECT_EQ(RowsAlike(rules, Bytes(c.b), Length(c.b), Bytes(c.a), Length(c.a)), c.equal);
    Comparison.WindowOne.cursorColumn = Comparison.WindowTwo.cursorColumn = 77;
    FirstDifference(rules, Bytes(c.a), Length(c.a), Bytes(c.b), Length(c.b));
    EXPECT_EQ(Comparison.MarkOffset, c.markOffset);
    EXPECT_EQ(Comparison.WindowOne.cursorColumn, c.columnA);
    EXPECT_EQ(Comparison.WindowTwo.cursorColumn, c.columnB);
  }
}

// The case rule and the patterns: rows compare without what they leave out, and the mark goes to
// the first characters that differ once that is passed over in each row.
TEST_F(RowCompareTest, TheCaseAndThePatternsLeaveCharactersOut) {
  struct Case {
    std::string a, b;
    bool ignoreCase;
    std::vector<std::string> patterns;
    bool equal;
    int columnA, columnB;  // after FirstDifference (the mark offset is 1)
  };
  const Case cases[] = {
      {"ABC", "abc", true, {}, true, 3, 3},
      {"ABC", "abd", true, {}, false, 2, 2},
      {"\x80\x9a\xe4", "\x87\x81\xe5", true, {}, true, 3, 3},  // code page 437 letters
      {"\xa0", "\x83", true, {}, false, 0, 0},                 // letters with one form only
      {"[", "{", true, {}, false, 0, 0},                       // not letters
      {"t=12 x", "t=345 y", false, {"[0-9]+"}, false, 5, 6},
      {"t=12 x", "t=345 x", false, {"[0-9]+"}, true, 6, 7},
      {"12:00 a", "13:14 A", true, {"^[0-9:]+"}, true, 7, 7},
      {"id=1 Z", "id=2 z", false, {"id=[0-9]"}, false, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.a + "' / '" + c.b + "'");
    Modes.AsciiMode = true;
    Modes.IgnoreCase = c.ignoreCase;
    Modes.IgnorePatterns = c.patterns;
    const CompareRules rules = RulesFromSettings();
    EXPECT_EQ(RowsAlike(rules, Bytes(c.a), Length(c.a), Bytes(c.b), Length(c.b)), c.equal);
    EXPECT_EQ(RowsAlike(rules, Bytes(c.b), Length(c.b), Bytes(c.a), Length(c.a)), c.equal);
    bool emptyA = false;
    bool emptyB = false;
    EXPECT_EQ(ComparedRowHash(rules, Bytes(c.a), Length(c.a), emptyA) ==
                  ComparedRowHash(rules, Bytes(c.b), Length(c.b), emptyB),
              c.equal);
    FirstDifference(rules, Bytes(c.a), Length(c.a), Bytes(c.b), Length(c.b));
    EXPECT_EQ(Comparison.MarkOffset, 1);
    EXPECT_EQ(Comparison.WindowOne.cursorColumn, c.columnA);
    EXPECT_EQ(Comparison.WindowTwo.cursorColumn, c.columnB);
  }
}

}  // namespace
