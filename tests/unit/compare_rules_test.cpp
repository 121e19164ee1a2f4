#include "windows/compare_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"

namespace {

class CompareRulesTest : public ::testing::Test {
 protected:
  void SetUp() override { Modes = {}; }
  void TearDown() override { Modes = {}; }
};

// Blank rows are passed over only in the text view, with the ignore switch on and a line end in
// the ignore set; the view and the set go into the rules as they stand.
TEST_F(CompareRulesTest, TheRulesFollowTheSettings) {
  struct Case {
    bool text;
    bool ignore;
    std::vector<uint8_t> set;
    bool blankRows;
  };
  const Case cases[] = {
      {true, true, {9, 10, 13, 32}, true},
      {true, true, {13}, true},
      {true, true, {10}, true},
      {true, true, {9, 32}, false},
      {true, false, {9, 10, 13, 32}, false},
      {false, true, {9, 10, 13, 32}, false},
  };
  for (const Case& c : cases) {
    Modes.AsciiMode = c.text;
    Modes.IgnoreChars = c.ignore;
    Modes.IgnoreSet.reset();
    for (const uint8_t m : c.set) SetIgnoreMember(m, true);
    const CompareRules rules = RulesFromSettings();
    EXPECT_EQ(rules.text, c.text);
    EXPECT_EQ(rules.ignoreChars, c.ignore);
    EXPECT_EQ(rules.blankRowsIgnored, c.blankRows);
    EXPECT_EQ(rules.ignoreSet, Modes.IgnoreSet);
    EXPECT_FALSE(rules.lineEnds);
    for (const uint8_t m : c.set) EXPECT_EQ(PassedOver(rules, m), c.ignore);
  }
}

// The case rule holds in both views; the patterns only in the text view, compiled once for as
// long as they stand.
TEST_F(CompareRulesTest, TheCaseRuleAndThePatterns) {
  Modes.IgnoreCase = true;
  Modes.IgnorePatterns = {"[0-9]+"};
  Modes.AsciiMode = false;
  const CompareRules hex = RulesFromSettings();
  EXPECT_TRUE(hex.ignoreCase);
  EXPECT_FALSE(hex.patterns);
  EXPECT_TRUE(BytesAlike(hex, 'q', 'Q'));
  EXPECT_FALSE(BytesAlike(hex, 'q', 'R'));
  Modes.AsciiMode = true;
  const CompareRules first = RulesFromSettings();
  const CompareRules second = RulesFromSettings();
  ASSERT_TRUE(first.patterns);
  EXPECT_EQ(first.patterns, second.patterns);
  Modes.IgnorePatterns = {"x"};
  const CompareRules changed = RulesFromSettings();
  ASSERT_TRUE(changed.patterns);
  EXPECT_EQ(PatternTexts(*changed.patterns), std::vector<std::string>{"x"});
  // A blank row is one that the patterns leave blank, when blank rows are passed over.
  Modes.IgnoreChars = true;
  const CompareRules blanks = RulesFromSettings();
  const auto* row = reinterpret_cast<const uint8_t*>(" x x ");
  EXPECT_TRUE(RowPassedOver(blanks, row, 5));
  Modes.IgnorePatterns.clear();
  EXPECT_FALSE(RowPassedOver(RulesFromSettings(), row, 5));
}

// With the trailing CR stripped, a row's LF and CR LF ends compare alike; a lone CR is part of
// the row, and a row with an end never equals one without.
TEST_F(CompareRulesTest, StrippedCarriageReturnsBeforeLineFeeds) {
  CompareRules rules;
  rules.text = true;
  rules.lineEnds = true;
  rules.stripTrailingCr = true;
  const struct {
    std::string a, b;
    bool alike;
  } cases[] = {
      {"x\r\n", "x\n", true}, {"x\n", "x\n", true},      {"x\r\n", "x\r\n", true},
      {"x\r", "x\n", false},  {"x\r", "x", false},       {"x\n", "x", false},
      {"\r\n", "\n", true},   {"x\r\r\n", "x\n", false}, {"x\r\r\n", "x\r\n", false},
  };
  for (const auto& c : cases) {
    const auto* a = reinterpret_cast<const uint8_t*>(c.a.data());
    const auto* b = reinterpret_cast<const uint8_t*>(c.b.data());
    const auto lengthA = static_cast<int64_t>(c.a.size());
    const auto lengthB = static_cast<int64_t>(c.b.size());
    EXPECT_EQ(RowsAlike(rules, a, lengthA, b, lengthB), c.alike) << c.a << "/" << c.b;
    bool empty = false;
    EXPECT_EQ(
        ComparedRowHash(rules, a, lengthA, empty) == ComparedRowHash(rules, b, lengthB, empty),
        c.alike)
        << c.a << "/" << c.b;
  }
}

TEST_F(CompareRulesTest, BlankRowsHoldNothingButTabsAndBlanks) {
  const struct {
    const char* row;
    bool blank;
  } cases[] = {{"", true}, {" \t ", true}, {" x ", false}, {"\r", false}, {"\xA0", false}};
  for (const auto& c : cases) {
    const auto* data = reinterpret_cast<const uint8_t*>(c.row);
    EXPECT_EQ(IsBlankRow(data, static_cast<int64_t>(std::char_traits<char>::length(c.row))),
              c.blank)
        << c.row;
  }
}

}  // namespace
