#include "config/ignore_list.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/headless.h"
#include "unit/screen_probe.h"

namespace {

// A set of the listed codes and inclusive ranges {first, last}.
CharSet Codes(std::initializer_list<std::pair<int, int>> ranges) {
  CharSet set;
  for (const auto& [first, last] : ranges)
    for (int c = first; c <= last; ++c) set.set(static_cast<size_t>(c));
  return set;
}

// The members of a set in canonical text, for readable failure messages.
std::string Show(const CharSet& set) {
  return "{" + FormatIgnoreSet(set) + "}";
}

TEST(HexDigitValue, DigitsOfEitherCaseAndNothingElse) {
  struct Case {
    char ch;
    int value;
    bool valid;
  };
  const Case cases[] = {
      {'0', 0, true},    {'9', 9, true},    {'A', 10, true},   {'F', 15, true},   {'a', 10, true},
      {'f', 15, true},   {'G', 255, false}, {'g', 255, false}, {'.', 255, false}, {' ', 255, false},
      {'/', 255, false}, {':', 255, false}, {'@', 255, false},
  };
  for (const Case& c : cases) {
    bool valid = !c.valid;
    EXPECT_EQ(HexDigitValue(static_cast<uint8_t>(c.ch), valid), c.value) << c.ch;
    EXPECT_EQ(valid, c.valid) << c.ch;
  }
}

TEST(ParseIgnoreText, BuildsTheSetAndRewritesTheTextCanonically) {
  struct Case {
    const char* text;
    CharSet set;
    const char* canonical;
  };
  const Case cases[] = {
      {"9 a 0d 20", Codes({{9, 10}, {13, 13}, {32, 32}}), "09 0A 0D 20 "},
      {"0..1F 7F", Codes({{0, 31}, {127, 127}}), "00..1F 7F "},
      {"80..FF", Codes({{128, 255}}), "80..FF "},
      {"9..D", Codes({{9, 13}}), "09..0D "},
      // Low above high adds nothing.
      {"0D..0A", CharSet(), ""},
      // A part of three or more characters counts by its first digit alone.
      {"100..1FF", Codes({{1, 1}}), "01 "},
      {"ZZ 20", Codes({{32, 32}}), "20 "},
      {"123", CharSet(), ""},
      {"..20", CharSet(), ""},
      {"20..", CharSet(), ""},
      {"...", CharSet(), ""},
      {"1...5", CharSet(), ""},
      {"", CharSet(), ""},
      {"   ", CharSet(), ""},
      // Several ranges, ranges among single codes, several blanks in a row, a range at the end.
      {"1 3..5  7 A..c", Codes({{1, 1}, {3, 5}, {7, 7}, {10, 12}}), "01 03..05 07 0A..0C "},
      {"41..43 42..44", Codes({{0x41, 0x44}}), "41..44 "},
      // Only blanks separate items; a tab does not.
      {"9\t20", CharSet(), ""},
      {"7f 7F", Codes({{127, 127}}), "7F "},
      {"0..FF", Codes({{0, 255}}), "00..FF "},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CharSet set = Codes({{200, 201}});  // replaced, never added to
    ParseIgnoreText(text, set);
    EXPECT_EQ(set, c.set) << '"' << c.text << "\" gave " << Show(set);
    EXPECT_EQ(text, c.canonical) << '"' << c.text << '"';
  }
}

TEST(FormatIgnoreSet, RunsInAscendingOrder) {
  struct Case {
    CharSet set;
    std::string text;
  };
  CharSet top;
  top.set(255);
  const Case cases[] = {
      {Codes({{9, 10}, {13, 13}, {32, 32}}), "09 0A 0D 20 "},
      {Codes({{0, 31}, {127, 127}}), "00..1F 7F "},
      // A first run that does not start at 00 is written like any other.
      {Codes({{1, 2}, {5, 5}}), "01 02 05 "},
      {Codes({{0, 255}}), "00..FF "},
      {Codes({{0, 0}, {254, 255}}), "00 FE FF "},
      {Codes({{253, 255}}), "FD..FF "},
      {top, "FF "},
      {CharSet(), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatIgnoreSet(c.set), c.text);
}

TEST(FormatIgnoreSet, KeepsEveryCodeOfALongText) {
  CharSet everySecond;
  for (int c = 0; c < 256; c += 2) everySecond.set(static_cast<size_t>(c));
  std::string text = FormatIgnoreSet(everySecond);
  // 128 items of three characters: longer than 255, and none of them dropped.
  ASSERT_EQ(text.size(), 384u);
  EXPECT_EQ(text.substr(0, 9), "00 02 04 ");
  EXPECT_EQ(text.substr(381), "FE ");
  CharSet parsed;
  ParseIgnoreText(text, parsed);
  EXPECT_EQ(parsed, everySecond);
}

// Runs the editor on `text` with the keys typed; the set and text it leaves.
struct Edited {
  CharSet set;
  std::string text;
};
Edited EditWithKeys(const std::string& text, const std::vector<KeyCode>& keys) {
  StartPatternScreen();
  // The script is read on from where the last test left it.
  for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
  Edited e{Codes({{200, 200}}), text};
  EditIgnoreList(e.set, e.text);
  return e;
}

TEST(EditIgnoreList, EnterAndEscBothApplyTheEditedText) {
  Paths = {};  // no chart: the chart's note does not stop the editor
  for (const KeyCode last : {KeyEnter, KeyEsc}) {
    SCOPED_TRACE(last);
    std::vector<KeyCode> keys;
    for (const char c : std::string("1..3 zz 7f")) keys.push_back(static_cast<uint8_t>(c));
    keys.push_back(last);
    const Edited e = EditWithKeys("09 0A 0D 20 ", keys);
    EXPECT_EQ(e.text, "01..03 09 0A 0D 20 7F ");
    EXPECT_EQ(e.set, Codes({{1, 3}, {9, 10}, {13, 13}, {32, 32}, {127, 127}}));
  }
  // A text longer than the field is edited whole: the field shows its start, what is typed
  // there is added, and the codes past the field can be reached and taken out.
  CharSet spread;
  for (int c = 0; c < 120; c += 3) spread.set(static_cast<size_t>(c));
  const std::string spreadText = FormatIgnoreSet(spread);  // 40 codes, 120 characters
  const Edited kept = EditWithKeys(spreadText, {KeyEnter});
  EXPECT_EQ(kept.set, spread);
  EXPECT_EQ(RowText(23, 3, 78), spreadText.substr(0, 76));
  const Edited edited =
      EditWithKeys(spreadText, {KeyHome, KeyDel, KeyDel, KeyDel, '7', 'F', ' ', KeyEnter});
  EXPECT_EQ(edited.set, CharSet(spread).reset(0).set(0x7F));
  const Edited lastOut =
      EditWithKeys(spreadText, {KeyEnd, KeyBackspace, KeyBackspace, KeyBackspace, KeyEnter});
  EXPECT_EQ(lastOut.set, CharSet(spread).reset(0x75));
  EXPECT_EQ(RowText(23, 3, 78), spreadText.substr(42, 75) + "\xF0");
  // Everything taken out leaves an empty set, which the editor accepts.
  const Edited emptied = EditWithKeys("20 ", {KeyBackspace, KeyBackspace, KeyBackspace, KeyEnter});
  EXPECT_EQ(emptied.set, CharSet());
  EXPECT_EQ(emptied.text, "");
}

TEST(EditIgnoreList, DrawsTheChartTitleTheBoxAndTheHint) {
  const Edited e = EditWithKeys("20 ", {KeyEnter});
  EXPECT_EQ(RowText(1, 3, 18), Cp437("╔[ ASCII Chart ]"));
  EXPECT_EQ(RowText(1, 47, 78), Cp437("[ [PgUp]/[PgDn] = Other Pages ]╗"));
  EXPECT_EQ(RowText(21, 1, 33), Cp437("╒[ Enter/Edit Ignore Characters ]"));
  EXPECT_EQ(RowText(24, 7, 72),
            "Enter in Hex:  20=Space 9=Tab 0D=CR 0A=LF 0C=FF xx..xx=Range, etc.");
  // The field: interior column 2 of row 2, 76 columns, in the help colours.
  EXPECT_EQ(RowText(23, 3, 5), "20 ");
  EXPECT_EQ(CharAt(78, 23), 240);
  EXPECT_EQ(CharAt(79, 23), ' ');
  EXPECT_EQ(AttrAt(3, 23), (HelpBack() << 4) | HelpFore());
}

}  // namespace
