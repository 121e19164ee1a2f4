#include "display/difference_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "windows/compare_rules.h"
#include "windows/ignore_patterns.h"

namespace {

const uint8_t* Data(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

CompareRules TextRules(bool ignoreChars, bool ignoreCase = false) {
  CompareRules rules;
  rules.text = true;
  rules.ignoreChars = ignoreChars;
  rules.ignoreCase = ignoreCase;
  return rules;
}

// A row with its marked characters shown as "^" under them, for readable failures.
std::string MarkLine(const bool* marks, size_t length) {
  std::string line;
  for (size_t i = 0; i < length; ++i) line += marks[i] ? '^' : ' ';
  return line;
}

// The characters of a row that are not marked.
std::string Unmarked(const std::string& row, const bool* marks) {
  std::string kept;
  for (size_t i = 0; i < row.size(); ++i)
    if (!marks[i]) kept += row[i];
  return kept;
}

bool IsTabOrBlank(char c) {
  return c == '\t' || c == ' ';
}

// The length of a longest common subsequence, by the textbook table over prefixes.
size_t LongestCommon(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> t(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = 1; i <= a.size(); ++i)
    for (size_t j = 1; j <= b.size(); ++j)
      t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
  return t[a.size()][b.size()];
}

std::string WithoutBlanks(const std::string& row) {
  std::string kept;
  for (char c : row)
    if (!IsTabOrBlank(c)) kept += c;
  return kept;
}

TEST(TextPairMarks, AnInsertedOrChangedCharacterIsMarkedAloneAndWhatFollowsIsNot) {
  const struct {
    bool ignoreChars;
    std::string one, two;
    std::string marksOne, marksTwo;
    bool ignoreCase = false;
  } cases[] = {
      {false, "abcdef", "abcdef", "      ", "      "},
      {false, "abcdef", "abXcdef", "      ", "  ^    "},
      {false, "abcdef", "abXdef", "  ^   ", "  ^   "},
      {false, "abcdef", "abdef", "  ^   ", "     "},
      {false, "", "abc", "", "^^^"},
      {false, "abc", "", "^^^", ""},
      {false, "abc", "xyz", "^^^", "^^^"},
      // The same letter twice: the first pairs, the one after it is the inserted one.
      {false, "aab", "ab", " ^ ", "  "},
      // Blanks count as characters unless they are left out.
      {false, "a  b", "ab", " ^^ ", "  "},
      {true, "a  b", "ab", "    ", "  "},
      {true, "a\tb c", "abX c", "     ", "  ^  "},
      {true, "  x", "y  ", "  ^", "^  "},
      // Characters other than tabs and blanks are never left out, whatever the ignore set.
      {true, "axb", "ab", " ^ ", "  "},
      // Letters that differ only in their case are alike when the case is ignored.
      {false, "Abc", "aBd", "^^^", "^^^"},
      {false, "Abc", "aBd", "  ^", "  ^", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.one + "\" against \"" + c.two + "\"" +
                 (c.ignoreChars ? " ignoring blanks" : "") +
                 (c.ignoreCase ? " ignoring case" : ""));
    const PairMarks marks =
        TextPairMarks(TextRules(c.ignoreChars, c.ignoreCase), Data(c.one),
                      static_cast<int>(c.one.size()), Data(c.two), static_cast<int>(c.two.size()));
    EXPECT_EQ(MarkLine(marks.one, c.one.size()), c.marksOne);
    EXPECT_EQ(MarkLine(marks.two, c.two.size()), c.marksTwo);
  }
}

// What the patterns match is left out of the comparison of rows, and so of the alignment: it is
// never marked, and the characters around it are paired as if it were not there.
TEST(TextPairMarks, WhatThePatternsMatchIsLeftOutAndNeverMarked) {
  std::string error;
  const PatternsPtr stamps = CompilePatterns({"[0-9]+:[0-9]+"}, error);
  ASSERT_TRUE(stamps) << error;
  const struct {
    std::string one, two;
    std::string marksOne, marksTwo;
  } cases[] = {
      {"at 12:30 ok", "at 9:05 ok", "           ", "          "},
      {"at 12:30 ok", "at 9:05 OK", "         ^^", "        ^^"},
      {"12:30 x", "x 9:05", "     ^ ", " ^    "},
  };
  CompareRules rules = TextRules(false);
  rules.patterns = stamps;
  for (const auto& c : cases) {
    SCOPED_TRACE("\"" + c.one + "\" against \"" + c.two + "\"");
    const PairMarks marks = TextPairMarks(rules, Data(c.one), static_cast<int>(c.one.size()),
                                          Data(c.two), static_cast<int>(c.two.size()));
    EXPECT_EQ(MarkLine(marks.one, c.one.size()), c.marksOne);
    EXPECT_EQ(MarkLine(marks.two, c.two.size()), c.marksTwo);
  }
}

// Over random pairs of rows (unrelated ones, and one row edited into the other), what is left
// unmarked in the two rows is the same text and as long as their longest common subsequence: the
// marked characters are exactly those outside one of them. With blanks left out, no tab or blank
// is marked and the same holds for the rows without them. Nothing past a row's end is marked.
TEST(TextPairMarks, TheUnmarkedCharactersAreOneLongestCommonSubsequence) {
  std::mt19937 random(20260126);
  const auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  const std::string alphabet = "aab c\tXy";
  const auto randomRow = [&](size_t length) {
    std::string row;
    for (size_t i = 0; i < length; ++i) row += alphabet[pick(alphabet.size())];
    return row;
  };
  for (int round = 0; round < 4000; ++round) {
    const bool ignoreChars = round % 2 == 1;
    std::string one = randomRow(pick(81));
    std::string two;
    if (round % 3 == 0) {
      two = randomRow(pick(81));
    } else {
      two = one;
      for (size_t edits = 1 + pick(6); edits > 0; --edits) {
        const size_t at = two.empty() ? 0 : pick(two.size());
        const size_t kind = pick(3);
        if (kind == 0 && two.size() < 80)
          two.insert(at, 1, alphabet[pick(alphabet.size())]);
        else if (kind == 1 && !two.empty())
          two.erase(at, 1);
        else if (!two.empty())
          two[at] = alphabet[pick(alphabet.size())];
      }
    }
    SCOPED_TRACE(testing::Message() << "round " << round << ": \"" << one << "\" against \"" << two
                                    << "\"" << (ignoreChars ? " ignoring blanks" : ""));
    const PairMarks marks =
        TextPairMarks(TextRules(ignoreChars), Data(one), static_cast<int>(one.size()), Data(two),
                      static_cast<int>(two.size()));
    const std::string keptOne = Unmarked(one, marks.one);
    const std::string keptTwo = Unmarked(two, marks.two);
    if (ignoreChars) {
      for (size_t i = 0; i < one.size(); ++i)
        ASSERT_FALSE(IsTabOrBlank(one[i]) && marks.one[i]) << "file 1's column " << i + 1;
      for (size_t j = 0; j < two.size(); ++j)
        ASSERT_FALSE(IsTabOrBlank(two[j]) && marks.two[j]) << "file 2's column " << j + 1;
      ASSERT_EQ(WithoutBlanks(keptOne), WithoutBlanks(keptTwo));
      ASSERT_EQ(WithoutBlanks(keptOne).size(),
                LongestCommon(WithoutBlanks(one), WithoutBlanks(two)));
    } else {
      ASSERT_EQ(keptOne, keptTwo);
      ASSERT_EQ(keptOne.size(), LongestCommon(one, two));
    }
    for (size_t i = one.size(); i < LineWidth; ++i) ASSERT_FALSE(marks.one[i]);
    for (size_t j = two.size(); j < LineWidth; ++j) ASSERT_FALSE(marks.two[j]);
  }
}

TEST(HexPairMarks, EachByteThatDiffersFromTheByteInItsColumnIsMarked) {
  const struct {
    const char* what;
    bool ignoreChars;
    std::string one, two;
    int presentOne, presentTwo;
    std::string marksOne, marksTwo;
  } cases[] = {
      {"equal rows", false, "abcd", "abcd", 4, 4, "    ", "    "},
      // No alignment in the hex view: an inserted byte moves every byte after it.
      {"a byte inserted", false, "abcd", "aXbc", 4, 4, " ^^^", " ^^^"},
      {"one changed byte", false, "abcd", "abXd", 4, 4, "  ^ ", "  ^ "},
      // File 2's final row holds two bytes: the columns after them are paired with nothing.
      {"a short final row", false, "abcd", "aXzz", 4, 2, " ^  ", " ^  "},
      // The ignore set's bytes are never marked; the byte facing one is.
      {"an ignored byte", true, "a bc", "aXb\t", 4, 4, "   ^", " ^  "},
      {"ignored bytes facing each other", true, "a\tb ", "a b\t", 4, 4, "    ", "    "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CompareRules rules;
    rules.ignoreChars = c.ignoreChars;
    rules.ignoreSet.set(9);
    rules.ignoreSet.set(32);
    const PairMarks marks =
        HexPairMarks(rules, Data(c.one), c.presentOne, Data(c.two), c.presentTwo);
    EXPECT_EQ(MarkLine(marks.one, c.one.size()), c.marksOne);
    EXPECT_EQ(MarkLine(marks.two, c.two.size()), c.marksTwo);
  }
}

}  // namespace
