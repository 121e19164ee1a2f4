// The count and map of the differences as the user sees it: the result box, its map and pointer,
// and where Enter lands.
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

// Rows and columns count from 1. Each row is searched by itself over its first 80 columns, so a
// text that runs on from one row to the next is never found.
bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// Sixty lines; file 2 differs on lines 10 to 12 and on line 40. The binary pair differs at
// bytes 100, 2500 and 2501.
class CountScreens : public ScreenTest {
 protected:
  void WritePair() {
    std::string a, b;
    for (int i = 1; i <= 60; ++i) {
      a += "line " + std::to_string(i) + "\n";
      // The outer brackets make the condition choose the word before the number is added. Both
      // words are five characters long, so the two files differ in letter case alone and their
      // lines keep equal lengths.
      b += ((i >= 10 && i <= 12) || i == 40 ? "LINE " : "line ") + std::to_string(i) + "\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    std::string x(3000, 'x'), y = x;
    // Offsets count from 0. 2500 and 2501 are neighbours and make one run, so three differing
    // bytes give two runs.
    y[100] = 'y';
    y[2500] = 'y';
    y[2501] = 'y';
    Write("a.bin", x);
    Write("b.bin", y);
  }
};

TEST_F(CountScreens, TheBoxCountsMapsAndLandsOnTheDifferenceUnderThePointer) {
  WritePair();
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('#'), Snap(), Key(KeyRight), Key(KeyRight),
                                          Key(KeyEnd), Key(KeyHome), Key(KeyEnter), Snap()}));
  // A missing snapshot has to end the test here, because the lines below index the vector without
  // a check.
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "count_box");
  EXPECT_TRUE(Shows(r.snapshots[0], "4 differing lines in 2 runs"));
  EXPECT_TRUE(Shows(r.snapshots[0], "First at line 10, last at line 40"));
  EXPECT_PICTURE(r.snapshots[1], "count_landing");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "    10");
}

TEST_F(CountScreens, EnterPastTheMiddleGoesToTheLaterRun) {
  WritePair();
  std::vector<ScriptStep> script{Key('#')};
  for (int i = 0; i < 25; ++i) script.push_back(Key(KeyRight));
  script.push_back(Key(KeyEnter));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "    40");
  // Row 1 holds file 1's position and row 23 holds file 2's. Both must have moved to the same
  // line.
  EXPECT_EQ(Cells(r.snapshots[0], 9, 23, 6), "    40");
}

TEST_F(CountScreens, HexCountsBytesAndLandsOnTheByte) {
  WritePair();
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('#'), Snap(), Key(KeyEnd), Key(KeyEnter), Snap(),
                                               Key('#'), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_TRUE(Shows(r.snapshots[0], "3 differing bytes in 2 runs"));
  EXPECT_TRUE(Shows(r.snapshots[0], "First at byte 100, last at byte 2501"));
  EXPECT_PICTURE(r.snapshots[0], "count_box_hex");
  // End puts the pointer on the last slice, which holds no difference at or after it: a beep,
  // and Enter stays in the box. The next Esc closes it.
  EXPECT_TRUE(Shows(r.snapshots[1], "3 differing bytes in 2 runs"));
}

TEST_F(CountScreens, IdenticalFilesSayWhatTheSearchSays) {
  Write("a.txt", "one\ntwo\n");
  Write("b.txt", "one\ntwo\n");
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('#'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "count_identical");
}

// With no differing pair, the box says what "*" says where it would stop: a file that ends
// first is no identical pair, and a pair that does not begin at both tops is only alike.
TEST_F(CountScreens, NoDifferingPairSaysWhereTheFilesEnded) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string one, two;
    std::vector<ScriptStep> keys;
    const char* says;
  } cases[] = {
      {"file 1 ends first",
       {"-x", "a.txt", "b.txt"},
       "one\ntwo\n",
       "one\ntwo\nthree\n",
       {},
       "Stopped search because reached end of File 1..."},
      {"file 2 ends first, hex",
       {"a.txt", "b.txt"},
       "one\ntwo\nthree\n",
       "one\ntwo\n",
       {},
       "Stopped search because reached end of File 2..."},
      {"file 2 alone moved on past an inserted line",
       {"-x", "a.txt", "b.txt"},
       "one\ntwo\n",
       "new\none\ntwo\n",
       {Key(KeyPgDn)},
       "From start of this comparison, files are alike..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both files are written afresh for each case, replacing the pair of the case before.
    Write("a.txt", c.one);
    Write("b.txt", c.two);
    // The case's own keys come before "#". In the last case PgDn takes file 2 past "new", so that
    // "one" and "two" stand opposite their equals when the count starts.
    std::vector<ScriptStep> script = c.keys;
    script.push_back(Key('#'));
    script.push_back(Snap());
    const auto r = Play(Run(c.args, script));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(Shows(r.snapshots[0], c.says)) << RenderPicture(r.snapshots[0]);
  }
}

TEST_F(CountScreens, AKeyStopsTheCountAndTheBoxSaysHowFarItGot) {
  std::string a, b;
  for (int i = 1; i <= 400000; ++i) {
    a += "same " + std::to_string(i) + "\n";
    b += (i == 2 ? "SAME " : "same ") + std::to_string(i) + "\n";
  }
  Write("a.txt", a);
  Write("b.txt", b);
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('#'), Typeahead('x', 3), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(r.snapshots[0], "Stopped at line ")) << RenderPicture(r.snapshots[0]);
  EXPECT_TRUE(Shows(r.snapshots[0], ": 1 differing line so far"));
}

// In the hex view the count pairs the bytes under the cursors, as "*" does: identical files with
// file 2's cursor a byte on differ, and a byte inserted at file 2's start and stepped over by hand
// leaves nothing that differs.
TEST_F(CountScreens, HexPairsTheBytesUnderTheCursors) {
  std::string x;
  for (int i = 0; i < 3000; ++i) x += static_cast<char>('a' + i % 23);
  Write("a.bin", x);
  Write("b.bin", x);
  Write("c.bin", "Z" + x);
  const struct {
    const char* two;
    const char* says;
  } cases[] = {
      {"b.bin", "differing bytes in"},
      {"c.bin", "From start of this comparison, files are alike..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.two);
    const auto r = Play(Run({"a.bin", c.two}, {Key(KeyCtrlRight), Key('#'), Snap()}));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(Shows(r.snapshots[0], c.says)) << RenderPicture(r.snapshots[0]);
  }
}

// A key stops Enter's search for the difference to go to: nothing moves, and the box stays.
TEST_F(CountScreens, AKeyStopsTheLandingAndNothingMoves) {
  std::string a, b;
  for (int i = 1; i <= 400000; ++i) {
    a += "same " + std::to_string(i) + "\n";
    b += (i == 2 || i == 399999 ? "SAME " : "same ") + std::to_string(i) + "\n";
  }
  Write("a.txt", a);
  Write("b.txt", b);
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('#'), Key(KeyEnd), Key(KeyEnter), Typeahead('x', 3),
                                          Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_TRUE(Shows(r.snapshots[0], "2 differing lines in 2 runs"))
      << RenderPicture(r.snapshots[0]);
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "     1") << RenderPicture(r.snapshots[1]);
}

// A click on the map puts the pointer under the cell clicked, as the arrow keys would; a click
// beside the map, or the wheel, does nothing and sounds no bell.
TEST_F(CountScreens, AClickOnTheMapMovesThePointerThere) {
  WritePair();
  // The map's first cell is column 7 of row 12: the box's interior from column 6, the map from its
  // second column, on the box's fourth row from row 9.
  constexpr int MapLeft = 7, MapTop = 12, MapCells = 67;
  Write("MirrPane.cnf",
        "7\r\n0\r\n0\r\n7\r\n0\r\n7\r\nFalse\r\nASCII\r\n24\r\nFalse\r\n09 20\r\nFalse\r\n"
        "Fast\r\nR\r\nO\r\nTrue\r\n");
  const auto clicked = Play(
      Run({"a.txt", "b.txt"},
          {Key('#'), Mouse(KeyLeftClick, MapLeft + 30, MapTop), Snap(),
           Mouse(KeyLeftClick, MapLeft + 10, MapTop + 1), Mouse(KeyLeftClick, MapLeft - 1, MapTop),
           Mouse(KeyLeftClick, MapLeft + MapCells, MapTop), Mouse(KeyWheelDown, MapLeft, MapTop),
           Mouse(KeyWheelUp, MapLeft, MapTop), Snap(), Mouse(KeyLeftClick, MapLeft, MapTop), Snap(),
           Key(KeyEnter), Snap()}));
  std::vector<ScriptStep> script{Key('#'), Key(KeyHome)};
  Append(script, std::vector<ScriptStep>(30, Key(KeyRight)));
  script.push_back(Snap());
  const auto keys = Play(Run({"a.txt", "b.txt"}, script));
  ASSERT_EQ(clicked.snapshots.size(), 4u);
  ASSERT_EQ(keys.snapshots.size(), 1u);
  EXPECT_EQ(clicked.snapshots[0].cells, keys.snapshots[0].cells);
  EXPECT_EQ(clicked.snapshots[1].cells, keys.snapshots[0].cells);
  EXPECT_EQ(clicked.snapshots[1].bells, 0);
  EXPECT_EQ(Cells(clicked.snapshots[2], MapLeft, MapTop + 1, 2), "\x18 ");
  // Enter goes to the first difference at or after the pointer: line 10, from the first cell.
  EXPECT_EQ(Cells(clicked.snapshots[3], 9, 1, 6), "    10");
}

TEST_F(CountScreens, ZoomedTheCountBeepsAndNothingChanges) {
  WritePair();
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('Z'), Key('1'), Snap(), Key('#'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  // Only the cells are compared: with file 1 zoomed, "#" must leave no box and move nothing.
  EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells);
}

TEST_F(CountScreens, AfterEnterOrEscTheScreenIsWhatAFullRedrawShows) {
  WritePair();
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<ScriptStep> before;
  } views[] = {
      {"text", {"-x", "a.txt", "b.txt"}, {}},
      {"text, opposite", {"-x", "a.txt", "b.txt"}, {Key('S')}},
      {"text, moved apart", {"-x", "a.txt", "b.txt"}, {Key(KeyPgDn), Key(KeyPgDn)}},
      {"hex 24", {"a.bin", "b.bin"}, {}},
      {"hex 24, opposite", {"a.bin", "b.bin"}, {Key('S')}},
      {"hex 80", {"a.bin", "b.bin"}, {Key(KeyAltX)}},
      {"hex 80, opposite", {"a.bin", "b.bin"}, {Key(KeyAltX), Key('S')}},
  };
  for (const auto& v : views) {
    // Each view is played twice, since the box can be left by landing on a difference or by
    // cancelling.
    for (const KeyCode last : {KeyEnter, KeyEsc}) {
      std::vector<ScriptStep> script = v.before;
      // The first snapshot is taken as soon as the box has closed. Pressing S twice changes the
      // arrangement and changes it back, which draws everything anew, so the second snapshot is
      // the reference. Any remains of the box would make the two differ.
      for (const ScriptStep& s :
           {Key('#'), Key(KeyRight), Key(last), Snap(), Key('S'), Key('S'), Snap()})
        script.push_back(s);
      const auto r = Play(Run(v.args, script));
      ASSERT_EQ(r.snapshots.size(), 2u) << v.name;
      EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells)
          << v.name << (last == KeyEnter ? ", Enter" : ", Esc") << "\n"
          << RenderPicture(r.snapshots[0]);
      // The cursor is not part of the cells, so its place is compared separately.
      EXPECT_EQ(r.snapshots[0].cursorX, r.snapshots[1].cursorX) << v.name;
      EXPECT_EQ(r.snapshots[0].cursorY, r.snapshots[1].cursorY) << v.name;
    }
  }
}

}  // namespace
