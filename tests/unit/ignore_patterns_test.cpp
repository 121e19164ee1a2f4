#include "windows/ignore_patterns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Strip(const PatternSet& set, const std::string& row) {
  std::string out(row.size(), '\0');
  const int64_t kept =
      StripPatterns(set, reinterpret_cast<const uint8_t*>(row.data()),
                    static_cast<int64_t>(row.size()), reinterpret_cast<uint8_t*>(out.data()));
  out.resize(static_cast<size_t>(kept));
  return out;
}

struct StripCase {
  std::vector<std::string> patterns;
  std::string row;
  std::string kept;
};

TEST(IgnorePatternsTest, WhatThePatternsMatchIsLeftOut) {
  const StripCase cases[] = {
      {{"[0-9]{2}:[0-9]{2}:[0-9]{2}"}, "12:00:01 start 13:14:15", " start "},
      {{"^#"}, "#x#", "x#"},         // an anchor holds at the row's start only
      {{"x$"}, "xax", "xa"},         // and at its end
      {{"a*"}, "bab", "bb"},         // empty matches leave nothing out, and move on
      {{"^.*$"}, "every byte", ""},  // a whole row: left empty
      {{"b", "ab"}, "abc", "c"},     // overlapping matches of two patterns
      {{"0x[0-9a-f]+", "id=\\d+"}, "at 0x7ffe id=42 ok", "at   ok"},
      {{"\\xff"}, "\xff\x80z", "\x80z"},  // bytes, not UTF-8 characters
      {{"", "q"}, "aqa", "aa"},           // an empty pattern is dropped
      {{"a(?=b)\\K"}, "ab", "ab"},        // an empty match at a lookahead
      {{"(?<=a)b"}, "abab", "aa"},
      {{"none"}, "", ""},
  };
  for (const StripCase& c : cases) {
    std::string error;
    const PatternsPtr set = CompilePatterns(c.patterns, error);
    ASSERT_TRUE(set) << c.patterns[0] << ": " << error;
    EXPECT_EQ(Strip(*set, c.row), c.kept) << c.patterns[0] << " on " << c.row;
  }
}

TEST(IgnorePatternsTest, APatternThatDoesNotCompileIsRefusedWithTheLibrarysWords) {
  std::string error;
  EXPECT_FALSE(CompilePatterns({"ok", "(unclosed"}, error));
  EXPECT_NE(error.find("(unclosed"), std::string::npos) << error;
  EXPECT_NE(error.find("missing closing parenthesis"), std::string::npos) << error;
  const PatternsPtr set = CompilePatterns({"a", "", "b"}, error);
  ASSERT_TRUE(set);
  EXPECT_EQ(PatternTexts(*set), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(error, "");
}

TEST(IgnorePatternsTest, APatternThatWouldBacktrackForEverGivesUpOnTheRow) {
  std::string error;
  const PatternsPtr set = CompilePatterns({"(a+)+$", "z"}, error);
  ASSERT_TRUE(set) << error;
  TakePatternGiveUps();
  // Nested repeats on a row of a's that ends otherwise: 2^39 ways to fail without a limit.
  const std::string row = std::string(39, 'a') + "bz";
  EXPECT_EQ(Strip(*set, row), std::string(39, 'a') + "b");
  EXPECT_EQ(TakePatternGiveUps(), 1);
  EXPECT_EQ(TakePatternGiveUps(), 0);
}

}  // namespace
