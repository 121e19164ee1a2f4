// H, the marks on every differing character or byte of the rows in view, as the user sees them.
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

constexpr int MainAttr = 0x07;    // the default main colours
constexpr int HiliteAttr = 0x70;  // the default highlight colours

// Six lines against eight: an inserted word, a changed letter, blanks that differ, a longer row,
// and two rows of file 2 that face file 1's end.
class MarksScreens : public ScreenTest {
 protected:
  void WriteTextPair() {
    Write("a.txt",
          "Line one is the same\n"
          "the quick brown fox\n"
          "abcdef\n"
          "a  b\tc\n"
          "Same again\n"
          "short\n");
    Write("b.txt",
          "Line one is the same\n"
          "the quick brown cat fox\n"
          "abXdef\n"
          "abc\n"
          "Same again\n"
          "short and longer\n"
          "file 2 goes on\n"
          "and on\n");
  }
  // Sixty bytes against fifty: bytes 5 and 30 changed, file 2's final row short.
  void WriteBinaryPair() {
    std::string one;
    for (int i = 0; i < 60; ++i) one += static_cast<char>('A' + i % 26);
    std::string two = one.substr(0, 50);
    two[5] = '#';
    two[30] = '\x01';
    Write("a.bin", one);
    Write("b.bin", two);
  }
};

// The screen after the last key and after a full redraw of it (the layout switched there and
// back) must be the same: each way of drawing the panes shows the same marks.
void ExpectFullRedrawAgrees(const ScenarioResult& r, const std::string& what) {
  ASSERT_EQ(r.snapshots.size(), 2u) << what;
  EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells) << what << "\n"
                                                        << RenderPicture(r.snapshots[0]);
}

TEST_F(MarksScreens, TextRowsAreAlignedAndTheirDifferingCharactersMarked) {
  WriteTextPair();
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('H'), Snap(), Key('S'), Snap(),
                                                     Key('S'), Key('H'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[1], "marks_text");
  EXPECT_PICTURE(r.snapshots[2], "marks_text_parallel");
  // H again takes every mark away.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[0].cells);
}

// With blanks left out (B), tabs and blanks are never marked and the rows are aligned without
// them: "a  b<tab>c" and "abc" have nothing to mark.
TEST_F(MarksScreens, BlanksLeftOutAreNeverMarked) {
  WriteTextPair();
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('B'), Key('H'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  // File 1's fourth row reads upward from the middle: screen row 8; file 2's is row 16.
  EXPECT_EQ(Cells(r.snapshots[0], 1, 8, 6), "a  b\tc");
  EXPECT_EQ(Cells(r.snapshots[0], 1, 16, 3), "abc");
  for (int x = 1; x <= 6; ++x) EXPECT_EQ(AttrAt(r.snapshots[0], x, 8), MainAttr) << x;
  for (int x = 1; x <= 3; ++x) EXPECT_EQ(AttrAt(r.snapshots[0], x, 16), MainAttr) << x;
  // The changed letter of the third rows is marked all the same.
  EXPECT_EQ(AttrAt(r.snapshots[0], 3, 9), HiliteAttr);
  EXPECT_EQ(AttrAt(r.snapshots[0], 3, 15), HiliteAttr);
}

// "*" marks the first difference with its blinking character as ever; the marks go round it.
TEST_F(MarksScreens, TheBlinkingMarkOfTheSearchStays) {
  WriteTextPair();
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('H'), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  const auto& shot = r.snapshots[0];
  // The current rows: "the quick brown fox" against "the quick brown cat fox".
  EXPECT_EQ(Cells(shot, 9, 1, 6), "     2");
  EXPECT_EQ(AttrAt(shot, 17, 11), MainAttr | 0x80);
  EXPECT_EQ(AttrAt(shot, 17, 13), MainAttr | 0x80);
  for (int x = 18; x <= 20; ++x) EXPECT_EQ(AttrAt(shot, x, 13), MainAttr) << x;  // "at "
  EXPECT_EQ(AttrAt(shot, 21, 13), HiliteAttr);                                   // "f"
  for (int x = 18; x <= 19; ++x) EXPECT_EQ(AttrAt(shot, x, 11), HiliteAttr) << x;
}

TEST_F(MarksScreens, HexBytesAreMarkedInTheirDigitsAndCharacters) {
  WriteBinaryPair();
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('H'), Snap(), Key(KeyAltX), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "marks_hex");
  // 80-byte rows: the character of each differing byte, nothing past file 2's fiftieth byte.
  const auto& wide = r.snapshots[1];
  for (int x = 1; x <= 60; ++x) {
    const bool marked = x == 6 || x == 31;
    // The cursor byte blinks in main colours over its mark, as without the marks.
    const int expected = x == 1 ? MainAttr | 0x80 : marked ? MainAttr : HiliteAttr;
    EXPECT_EQ(AttrAt(wide, x, 11), expected) << "file 1, column " << x;
    EXPECT_EQ(AttrAt(wide, x, 13), expected) << "file 2, column " << x;
  }
}

// After R the rows of the two files agree from the bytes it paired: nothing is marked, as
// against every byte before.
TEST_F(MarksScreens, HexBytesArePairedByTheRowsRealignment) {
  std::string one;
  for (int i = 0; i < 200; ++i) one += static_cast<char>('a' + (i * 7) % 26);
  Write("a.bin", one);
  Write("b.bin", "XYZ" + one);
  const auto marked = Play(Run({"a.bin", "b.bin"}, {Key('H'), Snap(), Key('R'), Snap()}));
  const auto plain = Play(Run({"a.bin", "b.bin"}, {Snap(), Key('R'), Snap()}));
  ASSERT_EQ(marked.snapshots.size(), 2u);
  ASSERT_EQ(plain.snapshots.size(), 2u);
  EXPECT_NE(marked.snapshots[0].cells, plain.snapshots[0].cells);
  // Before R every byte differs: on the rows below the current ones a run of marked bytes is one
  // stretch of colour, the blank between two groups of four included.
  for (const int y : {10, 14}) {
    EXPECT_EQ(AttrAt(marked.snapshots[0], 9, y), HiliteAttr) << "row " << y;
    EXPECT_EQ(AttrAt(plain.snapshots[0], 9, y), MainAttr) << "row " << y;
  }
  EXPECT_EQ(marked.snapshots[1].cells, plain.snapshots[1].cells)
      << RenderPicture(marked.snapshots[1]);
}

// A move of one file pairs every row in view anew; a move of both carries the marks along. The
// panes then show what a full redraw shows, in both layouts and views.
TEST_F(MarksScreens, EveryMoveShowsTheMarksAFullRedrawShows) {
  WriteTextPair();
  WriteBinaryPair();
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<ScriptStep> keys;
  } moves[] = {
      {"file 1 down", {"-x", "a.txt", "b.txt"}, {Key(KeyEnd)}},
      {"file 1 down and up", {"-x", "a.txt", "b.txt"}, {Key(KeyEnd), Key(KeyEnd), Key(KeyHome)}},
      {"file 2 down", {"-x", "a.txt", "b.txt"}, {Key(KeyPgDn)}},
      {"file 2 down and up", {"-x", "a.txt", "b.txt"}, {Key(KeyPgDn), Key(KeyPgUp)}},
      {"both down", {"-x", "a.txt", "b.txt"}, {Key(KeyDown)}},
      {"both down and up", {"-x", "a.txt", "b.txt"}, {Key(KeyDown), Key(KeyDown), Key(KeyUp)}},
      {"file 1 down, parallel", {"-x", "a.txt", "b.txt"}, {Key('S'), Key(KeyEnd)}},
      {"file 2 down, parallel", {"-x", "a.txt", "b.txt"}, {Key('S'), Key(KeyPgDn)}},
      {"after the search, file 2 down", {"-x", "a.txt", "b.txt"}, {Key('*'), Key(KeyPgDn)}},
      {"hex, file 1 down", {"a.bin", "b.bin"}, {Key(KeyEnd)}},
      {"hex, file 2 down", {"a.bin", "b.bin"}, {Key(KeyPgDn)}},
      {"hex, file 1's cursor past its row's end",
       {"a.bin", "b.bin"},
       std::vector<ScriptStep>(24, Key(KeyRight))},
      {"hex, file 2's cursor back over its row's start",
       {"a.bin", "b.bin"},
       {Key(KeyPgDn), Key(KeyCtrlLeft)}},
  };
  for (const auto& m : moves) {
    std::vector<ScriptStep> script{Key('H')};
    Append(script, m.keys);
    Append(script, {Snap(), Key('S'), Key('S'), Snap()});
    ExpectFullRedrawAgrees(Play(Run(m.args, script)), m.name);
  }
}

// One file on the whole screen has nothing to pair: H beeps there, and marks that are on show
// nowhere while it is zoomed, nor on a screen of one file alone.
TEST_F(MarksScreens, NoMarksWhileOneFileFillsTheScreen) {
  WriteTextPair();
  // The bell on, so that the beep is heard; the view hex, which "-x" turns to text.
  Write("MirrPane.cnf",
        "7\r\n0\r\n0\r\n7\r\n0\r\n7\r\nFalse\r\nHex\r\n24\r\nFalse\r\n09 20\r\nFalse\r\n"
        "Fast\r\nR\r\nO\r\nTrue\r\n");
  const auto zoomed =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('Z'), Key('2'), Snap(), Key('H'), Snap()}));
  ASSERT_EQ(zoomed.snapshots.size(), 2u);
  EXPECT_EQ(zoomed.snapshots[1].cells, zoomed.snapshots[0].cells);
  EXPECT_EQ(zoomed.snapshots[1].bells, zoomed.snapshots[0].bells + 1);

  const auto markedThenZoomed =
      Play(Run({"-x", "a.txt", "b.txt"},
               {Key('H'), Key('Z'), Key('2'), Snap(), Key('Z'), Key('N'), Snap()}));
  ASSERT_EQ(markedThenZoomed.snapshots.size(), 2u);
  EXPECT_EQ(markedThenZoomed.snapshots[0].cells, zoomed.snapshots[0].cells);
  EXPECT_EQ(AttrAt(markedThenZoomed.snapshots[1], 3, 9), HiliteAttr);  // back to two panes

  const auto single = Play(Run({"-x", "-1", "a.txt"}, {Snap(), Key('H'), Snap()}));
  ASSERT_EQ(single.snapshots.size(), 2u);
  EXPECT_EQ(single.snapshots[1].cells, single.snapshots[0].cells);
}

// Every pair of rows in view is marked, on the smallest screen and the tall ones: the lowest
// pair is file 1's row at the top of its pane (the opposite layout) and file 2's at the bottom.
TEST_F(MarksScreens, EveryPairInViewIsMarkedWhateverTheScreenRows) {
  std::string a, b;
  for (int i = 1; i <= 60; ++i) {
    a += "row " + std::to_string(i) + " x\n";
    b += "row " + std::to_string(i) + " y\n";
  }
  Write("a.txt", a);
  Write("b.txt", b);
  const struct {
    int terminalRows;
    int lowestRowTwo;  // file 2's last pane row
    const char* lowestLine;
  } screens[] = {
      {24, 22, "row 10 y"}, {25, 22, "row 10 y"}, {43, 40, "row 19 y"}, {50, 46, "row 22 y"}};
  for (const auto& s : screens) {
    SCOPED_TRACE(testing::Message() << s.terminalRows << " rows");
    const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('H'), Snap()}, s.terminalRows));
    ASSERT_EQ(r.snapshots.size(), 1u);
    const auto& shot = r.snapshots[0];
    const std::string line = s.lowestLine;
    EXPECT_EQ(Cells(shot, 1, s.lowestRowTwo, static_cast<int>(line.size())), line);
    EXPECT_EQ(Cells(shot, 1, 2, static_cast<int>(line.size()) - 1),
              line.substr(0, line.size() - 1));
    const int x = static_cast<int>(line.size());
    EXPECT_EQ(AttrAt(shot, x, s.lowestRowTwo), HiliteAttr);
    EXPECT_EQ(AttrAt(shot, x, 2), HiliteAttr);
    EXPECT_EQ(AttrAt(shot, x - 1, 2), MainAttr);
  }
}

}  // namespace
