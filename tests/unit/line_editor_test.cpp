#include "ui/line_editor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "shell/support_files.h"
#include "ui/keyboard.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"

namespace {

constexpr int FieldX = 5;  // the field's first cell in the tests, on the whole-screen window
constexpr int FieldY = 10;
constexpr uint8_t Fill = 240;
constexpr uint8_t FieldAttr = 0x1E;

constexpr KeyCode CtrlA = 1, CtrlD = 4, CtrlF = 6, CtrlG = 7, CtrlJ = 10, CtrlS = 19;

// One key script: the text and width going in, what comes out.
struct EditCase {
  const char* name;
  std::string textIn;
  int width;
  std::vector<KeyCode> keys;
  std::string textOut;
  bool escaped;
  int cursor;  // field position of the cursor when the last key was read (1 = first column)
  long beeps;
};

// What one run of the editor left behind.
struct Edited {
  std::string text;
  bool escaped;
  int cursor;
  long beeps;
};

class LineEditor : public ::testing::Test {
 protected:
  void SetUp() override {
    StartPatternScreen();
    Modes = {};
    Paths = {};
    Modes.BellOn = true;
  }
  void TearDown() override {
    Modes = {};
    Paths = {};
    Console = {};
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }

  // Runs the editor on the field at (FieldX, FieldY) with the keys; the script's end reads as Esc.
  Edited Edit(std::string text, int width, const std::vector<KeyCode>& keys) {
    for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
    SetWindow(1, 1, 80, 25);
    TextAttr = FieldAttr;
    GotoXY(FieldX, FieldY);
    const long bellsBefore = BellsSoFar();
    bool escaped = false;
    EditLine(text, width, escaped);
    return {text, escaped, WhereX() - FieldX + 1, BellsSoFar() - bellsBefore};
  }
  // The next key the editor left unread: Esc when it read its whole script.
  KeyCode NextUnreadKey() { return GetKey(); }

  // A chart file of three pages whose every line names its page: "page 0" ...
  void WriteChart() {
    char pattern[] = "/tmp/mp-editor-XXXXXX";
    dir = std::string(mkdtemp(pattern)) + "/";
    std::string bytes;
    for (int page = 0; page < 3; ++page)
      for (int line = 0; line < 19; ++line) {
        std::string row = "page " + std::to_string(page);
        bytes += row + std::string(80 - row.size(), '.');
      }
    Paths.ChartPath = dir + "MirrPane.ASC";
    std::ofstream(Paths.ChartPath, std::ios::binary) << bytes;
  }

  std::string dir;
};

const EditCase EditCases[] = {
    // Typing, insertion and the full field.
    {"TypingGoesAfterTheGivenText", "A", 35, {'B', 'C', KeyEnter}, "ABC", false, 4, 0},
    {"InsertsBeforeTheCursor", "AC", 30, {KeyLeft, 'B', KeyEnter}, "ABC", false, 3, 0},
    {"LastFreeColumnTakesTheCharacter", "ABC", 4, {'D', KeyEnter}, "ABCD", false, 4, 0},
    {"OneShortInsertsAtTheStart", "ABC", 4, {KeyHome, 'X', KeyEnter}, "XABC", false, 2, 0},
    {"FullFieldReplacesAtTheLastColumn",
     "",
     15,
     {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', KeyEnter},
     "ABCDEFGHIJKLMNP",
     false,
     15,
     0},
    {"FullFieldReplacesUnderTheCursor", "ABC", 3, {KeyHome, 'X', KeyEnter}, "XBC", false, 2, 0},
    {"FullFieldAfterEndTypingHasNoEffect",
     "ABCDE",
     5,
     {KeyEnd, 'X', 'Y', KeyEnter},
     "ABCDE",
     false,
     6,
     0},
    {"FullFieldAfterEndBackspaceTakesTheLast",
     "ABC",
     3,
     {KeyBackspace, KeyEnter},
     "AB",
     false,
     3,
     0},
    {"ControlCharactersAreTyped", "", 10, {KeyTab, CtrlJ, 255, KeyEnter}, "\t\n\xFF", false, 4, 0},
    // Cursor keys and their control twins.
    {"HomeAndEnd", "ABC", 30, {KeyHome, KeyEnter}, "ABC", false, 1, 0},
    {"EndOfAShortText", "ABC", 30, {KeyHome, KeyEnd, KeyEnter}, "ABC", false, 4, 0},
    {"LeftAtTheFirstColumnBeeps", "AB", 30, {KeyLeft, CtrlS, KeyLeft, KeyEnter}, "AB", false, 1, 1},
    {"RightStopsOnePastTheText",
     "AB",
     30,
     {KeyHome, KeyRight, CtrlD, KeyRight, KeyEnter},
     "AB",
     false,
     3,
     1},
    {"RightStopsAtTheFieldsLastColumn",
     "ABC",
     3,
     {KeyHome, KeyRight, KeyRight, KeyRight, KeyEnter},
     "ABC",
     false,
     3,
     1},
    // Word moves over spaces and commas.
    {"WordLeftFromInsideAWord",
     "ONE, TWO",
     30,
     {KeyLeft, KeyLeft, KeyCtrlLeft, KeyEnter},
     "ONE, TWO",
     false,
     6,
     0},
    {"WordLeftTwinFromTheWordStart",
     "ONE, TWO",
     30,
     {KeyLeft, KeyLeft, KeyLeft, CtrlA, KeyEnter},
     "ONE, TWO",
     false,
     1,
     0},
    {"WordLeftOverARunOfSeparators",
     "AB ,, CD",
     30,
     {KeyLeft, KeyLeft, KeyCtrlLeft, KeyEnter},
     "AB ,, CD",
     false,
     1,
     0},
    {"WordLeftAtTheStartBeeps", "ONE", 30, {KeyHome, KeyCtrlLeft, KeyEnter}, "ONE", false, 1, 1},
    {"WordRightToTheNextWord",
     "ONE, TWO",
     30,
     {KeyHome, KeyCtrlRight, KeyEnter},
     "ONE, TWO",
     false,
     6,
     0},
    {"WordRightFromTheLastWordToTheEnd",
     "ONE, TWO",
     30,
     {KeyHome, CtrlF, CtrlF, KeyEnter},
     "ONE, TWO",
     false,
     9,
     0},
    {"WordRightOnTheLastCharacterBeeps",
     "ONE, TWO",
     30,
     {KeyLeft, KeyCtrlRight, KeyEnter},
     "ONE, TWO",
     false,
     8,
     1},
    {"WordRightNeverPastTheField",
     "AB CD",
     5,
     {KeyHome, KeyCtrlRight, KeyCtrlRight, KeyEnter},
     "AB CD",
     false,
     5,
     0},
    // Deleting.
    {"DelTakesTheCharacterUnderTheCursor",
     "ABC",
     30,
     {KeyHome, KeyDel, KeyEnter},
     "BC",
     false,
     1,
     0},
    {"DelTwinPastTheTextBeeps", "ABC", 30, {CtrlG, KeyLeft, CtrlG, KeyEnter}, "AB", false, 3, 1},
    {"BackspaceTakesTheCharacterBefore",
     "ABC",
     30,
     {KeyLeft, KeyBackspace, KeyEnter},
     "AC",
     false,
     2,
     0},
    {"CtrlBackspaceTooAndBeepsAtTheStart",
     "AB",
     30,
     {KeyCtrlBackspace, KeyCtrlBackspace, KeyCtrlBackspace, KeyEnter},
     "",
     false,
     1,
     1},
    {"EmptyFieldRefusesBackspaceLeftRight",
     "",
     10,
     {KeyBackspace, KeyLeft, KeyRight, KeyEnter},
     "",
     false,
     1,
     3},
    // Ways out.
    {"EscKeepsTheTypedText", "", 30, {'h', 'i', KeyEsc}, "hi", true, 3, 0},
    {"F1InAFileNameFieldAsksForTheList", "abc", 35, {'d', KeyF1}, "DIR:GET", true, 5, 0},
    {"F1ElsewhereIsIgnoredSilently", "abc", 30, {KeyF1, KeyEnter}, "abc", false, 4, 0},
    // Refused keys.
    {"PagingOutsideTheChartFieldBeeps",
     "abc",
     30,
     {KeyPgDn, KeyPgUp, KeyEnter},
     "abc",
     false,
     4,
     2},
    {"KeysWithoutAMeaningBeep", "abc", 30, {KeyUp, KeyF2, KeyAltF, KeyEnter}, "abc", false, 4, 3},
    // A text longer than the field is kept whole; it starts with the cursor on its first
    // character and may hold as many characters as it was given.
    {"LongTextComesBackWhole", "ABCDEFGH", 5, {KeyEnter}, "ABCDEFGH", false, 1, 0},
    {"LongTextEscComesBackWhole", "ABCDEFGH", 5, {KeyEsc}, "ABCDEFGH", true, 1, 0},
    {"LongTextEndStaysInTheField", "ABCDEFGH", 5, {KeyEnd, KeyEnter}, "ABCDEFGH", false, 5, 0},
    {"LongTextHomeAfterEnd", "ABCDEFGH", 5, {KeyEnd, KeyHome, KeyEnter}, "ABCDEFGH", false, 1, 0},
    {"LongTextTypedCharacterReplaces", "ABCDEFGH", 5, {'X', KeyEnter}, "XBCDEFGH", false, 2, 0},
    {"LongTextAfterEndTypingHasNoEffect",
     "ABCDEFGH",
     5,
     {KeyEnd, 'X', KeyEnter},
     "ABCDEFGH",
     false,
     5,
     0},
    {"LongTextInsertsWhereADeletionMadeRoom",
     "ABCDEFGH",
     5,
     {KeyEnd, KeyBackspace, KeyBackspace, 'Y', 'Z', '!', KeyEnter},
     "ABCDEFY!",
     false,
     5,
     0},
    {"LongTextRightStopsAtItsLastCharacter",
     "ABCDEFGH",
     5,
     {KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyEnter},
     "ABCDEFGH",
     false,
     5,
     1},
    {"LongTextLeftScrollsBack",
     "ABCDEFGH",
     5,
     {KeyEnd, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyEnter},
     "ABCDEFGH",
     false,
     1,
     0},
    {"LongTextWordRightPastTheField",
     "ONE, TWO, SIX",
     5,
     {KeyCtrlRight, KeyCtrlRight, KeyCtrlRight, KeyCtrlRight, KeyEnter},
     "ONE, TWO, SIX",
     false,
     5,
     1},
    {"LongTextDelAtItsStart", "ABCDEFGH", 5, {KeyDel, KeyDel, KeyEnter}, "CDEFGH", false, 1, 0},
    // Once it fits the field again, the end of a full field is one past it, as for a typed text.
    {"LongTextCutToTheField",
     "ABCDEFG",
     5,
     {KeyEnd, KeyBackspace, KeyBackspace, KeyEnter},
     "ABCDE",
     false,
     6,
     0},
};

TEST_F(LineEditor, KeyScripts) {
  for (const EditCase& c : EditCases) {
    SCOPED_TRACE(c.name);
    const Edited e = Edit(c.textIn, c.width, c.keys);
    EXPECT_EQ(e.text, c.textOut);
    EXPECT_EQ(e.escaped, c.escaped);
    EXPECT_EQ(e.cursor, c.cursor);
    EXPECT_EQ(e.beeps, c.beeps);
    EXPECT_EQ(NextUnreadKey(), KeyEsc);  // the editor read its whole script and no more
  }
}

TEST_F(LineEditor, EscIndicationIsClearedOnEntry) {
  HeadlessScript.push_back(ScriptStep{KeyEvent{KeyEnter, 0}});
  std::string text = "x";
  bool escaped = true;
  EditLine(text, 10, escaped);
  EXPECT_FALSE(escaped);
}

// The field's cells: the text, then the fill up to the width, in the current colours; nothing
// beside it changes.
TEST_F(LineEditor, FieldShowsTheTextThenTheFillAndNothingMore) {
  const struct {
    std::string text;
    int width;
    std::vector<KeyCode> keys;
    std::string shown;
  } cases[] = {
      {"", 5, {}, std::string(5, static_cast<char>(Fill))},
      {"AB", 6, {KeyHome, KeyDel}, "B" + std::string(5, static_cast<char>(Fill))},
      // Control characters show their glyphs and move nothing.
      {"", 4, {KeyTab, CtrlJ}, "\t\n" + std::string(2, static_cast<char>(Fill))},
      {"ABC", 3, {KeyEnd, 'X'}, "ABC"},  // the character stored past a full field is not shown
      // A longer text shows its start first, then the part around the cursor, moved no further
      // than the cursor needs.
      {"ABCDEFGH", 5, {}, "ABCDE"},
      {"ABCDEFGH", 5, {KeyEnd}, "EFGH" + std::string(1, static_cast<char>(Fill))},
      {"ABCDEFGH", 5, {KeyEnd, KeyLeft, KeyLeft, KeyLeft, KeyLeft, KeyLeft}, "DEFGH"},
      {"ABCDEFGH", 5, {KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight}, "CDEFG"},
      {"ABCDEFGH",
       5,
       {KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyRight, KeyHome},
       "ABCDE"},
      // While part of the text lies before the field, the field stays filled to one past the end.
      {"ABCDEFGH", 5, {KeyEnd, KeyBackspace}, "DEFG" + std::string(1, static_cast<char>(Fill))},
      {"ABCDEFGH", 5, {KeyEnd, KeyBackspace, KeyBackspace, KeyBackspace}, "ABCDE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    FillPattern();
    const std::string left = RowText(FieldY, 1, FieldX - 1);
    const std::string right = RowText(FieldY, FieldX + c.width, 80);
    const std::string below = RowText(FieldY + 1);
    Edit(c.text, c.width, c.keys);
    EXPECT_EQ(RowText(FieldY, FieldX, FieldX + c.width - 1), c.shown);
    for (int x = FieldX; x < FieldX + c.width; ++x) EXPECT_EQ(AttrAt(x, FieldY), FieldAttr) << x;
    EXPECT_EQ(RowText(FieldY, 1, FieldX - 1), left);
    EXPECT_EQ(RowText(FieldY, FieldX + c.width, 80), right);
    EXPECT_EQ(RowText(FieldY + 1), below);
  }
}

// A field reaching past the window's right edge is cut there: no wrap onto the next row, no
// scroll, and the cursor one past it stays on the edge.
TEST_F(LineEditor, FieldAtTheWindowsEdgeNeitherWrapsNorScrolls) {
  FillPattern();
  const std::string above = RowText(24);
  const std::string beside = RowText(25, 1, 10);
  HeadlessScript.push_back(ScriptStep{KeyEvent{KeyEnter, 0}});
  SetWindow(11, 25, 80, 25);  // one row, the screen's last
  TextAttr = FieldAttr;
  GotoXY(41, 1);  // 40 columns left to the edge
  std::string text(76, 'x');
  bool escaped = false;
  EditLine(text, 76, escaped);
  EXPECT_EQ(RowText(25, 51, 80), std::string(30, 'x'));
  EXPECT_EQ(RowText(24), above);
  EXPECT_EQ(RowText(25, 1, 10), beside);
  EXPECT_EQ(WhereX(), 70);  // column 80 of the screen
  EXPECT_EQ(text, std::string(76, 'x'));
}

// PgDn and PgUp in the chart field turn the page above it, wrapping round the three pages,
// and leave the window, cursor and colours as they were.
TEST_F(LineEditor, ChartFieldPagesTheChart) {
  WriteChart();
  const struct {
    std::vector<KeyCode> keys;
    const char* shown;
  } cases[] = {
      {{KeyPgDn}, "page 1"},
      {{KeyPgDn, KeyPgDn}, "page 2"},
      {{KeyPgDn, KeyPgDn, KeyPgDn}, "page 0"},
      {{KeyPgUp}, "page 2"},
      {{KeyPgDn, KeyPgUp, KeyPgUp}, "page 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    FillPattern();
    std::vector<KeyCode> keys = c.keys;
    keys.insert(keys.begin(), 'a');
    keys.push_back('b');
    keys.push_back(KeyEnter);
    const Edited e = Edit("", 76, keys);
    EXPECT_EQ(RowText(2, 1, 6), c.shown);
    EXPECT_EQ(RowText(20, 1, 6), c.shown);
    EXPECT_EQ(e.text, "ab");
    EXPECT_EQ(e.cursor, 3);
    EXPECT_EQ(e.beeps, 0);
    EXPECT_EQ(AttrAt(FieldX + 1, FieldY), FieldAttr);  // 'b' typed after the page turned
    EXPECT_EQ(WindowLeft(), 1);
    EXPECT_EQ(WindowRight(), 80);
  }
  // The page starts at 0 again on the next call: one PgDn shows page 1.
  Edit("", 76, {KeyPgDn, KeyEnter});
  EXPECT_EQ(RowText(2, 1, 6), "page 1");
}

TEST_F(LineEditor, MissingChartIsNotedAndEditingGoesOn) {
  char pattern[] = "/tmp/mp-editor-XXXXXX";
  dir = std::string(mkdtemp(pattern)) + "/";
  Paths.ChartPath = dir + "MirrPane.ASC";
  const Edited e = Edit("", 76, {KeyPgDn, 'z', KeyEnter});
  EXPECT_NE(RowText(24).find("Error reading:  " + Paths.ChartPath), std::string::npos);
  EXPECT_EQ(e.text, "z");
  EXPECT_EQ(e.beeps, 1);
  EXPECT_EQ(CharAt(FieldX, FieldY), 'z');
}

}  // namespace
