// The list of the differences as the user sees it: the box and its pages on every screen size,
// the highlight, where Enter lands, and what Esc, a key that stops a walk and the views without
// a pair do.
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screens/fixture.h"

namespace {

bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// The screen row of the list's first entry, below the box's top border and its column heads.
constexpr int FirstEntryY = 4;

// The settings with the bell on, so that a refused key is heard.
constexpr char BellConfig[] =
    " 7\r\n 0\r\n 0\r\n 7\r\n 0\r\n 7\r\nFalse\r\nHex\r\n24\r\nFalse\r\n09 0A 0D 20 \r\nFalse\r\n"
    "Slow\r\nR\r\nO\r\nTrue\r\n";

// Sixty lines; file 2 differs on lines 10 to 12, on line 40 in its middle and on line 55, which
// it lacks a word of. The binary pair differs at bytes 100 to 102 and at 2500. The pages pair
// differs on every third of 200 lines.
class ListScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string a, b;
    for (int i = 1; i <= 60; ++i) {
      a += "line " + std::to_string(i) + " of the first file\n";
      if ((i >= 10 && i <= 12))
        b += "LINE " + std::to_string(i) + " of the first file\n";
      else if (i == 40)
        b += "line 40 of the FIRST file\n";
      else if (i == 55)
        b += "line 55 of the file\n";
      else
        b += "line " + std::to_string(i) + " of the first file\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    std::string x;
    for (int i = 0; i < 3000; ++i) x += static_cast<char>('a' + i % 26);
    std::string y = x;
    y[100] = y[101] = y[102] = '\x01';
    y[2500] = '\xFF';
    Write("a.bin", x);
    Write("b.bin", y);
    std::string p, q;
    for (int i = 1; i <= 200; ++i) {
      p += "row " + std::to_string(i) + "\n";
      q += (i % 3 == 0 ? "ROW " : "row ") + std::to_string(i) + "\n";
    }
    Write("p.txt", p);
    Write("q.txt", q);
    Write("bell.cnf", BellConfig);
  }
};

// The box lists each run with its lines, its size and both rows from their first differing
// character; the first entry is highlighted. Down moves the highlight and Enter makes that run's
// first pair the current rows, marked as "*" marks it.
TEST_F(ListScreens, TheBoxListsTheRunsAndEnterGoesToTheHighlightedOne) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"},
                          {Key('L'), Snap(), Key(KeyDown), Snap(), Key(KeyEnter), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_PICTURE(r.snapshots[0], "list_text");
  EXPECT_TRUE(Shows(r.snapshots[0], "Differences 1 to 3 of 3"));
  // The highlight is the box's colours reversed, over the entry's row.
  EXPECT_NE(AttrAt(r.snapshots[0], 10, FirstEntryY), AttrAt(r.snapshots[0], 10, FirstEntryY + 1));
  EXPECT_EQ(AttrAt(r.snapshots[1], 10, FirstEntryY + 1), AttrAt(r.snapshots[0], 10, FirstEntryY));
  EXPECT_PICTURE(r.snapshots[2], "list_landing");
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "    40");
  EXPECT_EQ(Cells(r.snapshots[2], 9, 23, 6), "    40");
}

// In the hex view an entry gives both offsets, the bytes of the run and its first bytes in hex;
// Enter puts both cursors on the run's first byte.
TEST_F(ListScreens, HexListsTheRunsOfBytesAndEnterGoesToTheByte) {
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('L'), Snap(), Key(KeyDown), Key(KeyEnter),
                                               Snap(), Key('L'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_PICTURE(r.snapshots[0], "list_hex");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "  2500");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 23, 6), "  2500");
  // From there on, the list begins with the byte under the cursors.
  EXPECT_TRUE(Shows(r.snapshots[2], "Differences 1 to 1 of 1"));
  EXPECT_TRUE(Shows(r.snapshots[2], "2500      2500         1     65                    FF"));
}

// PgDn shows the next page, PgUp the one before and Home the first; Down on the last entry goes
// on to the next page and Up on the first back; a page key with no page there beeps.
TEST_F(ListScreens, ThePageKeysTurnThePagesAndComeBackToTheSameEntries) {
  const std::vector<std::string> args = {"--config", "bell.cnf", "-x", "p.txt", "q.txt"};
  std::vector<ScriptStep> script{Key('L'), Snap(), Key(KeyPgDn), Snap(), Key(KeyPgUp), Snap()};
  Append(script, {Key(KeyPgDn), Key(KeyPgDn), Key(KeyPgDn), Key(KeyPgDn), Snap(), Key(KeyHome),
                  Snap(), Key(KeyPgUp), Snap()});
  for (int i = 0; i < 18; ++i) script.push_back(Key(KeyDown));
  Append(script, {Snap(), Key(KeyUp), Snap()});
  const auto r = Play(Run(args, script));
  ASSERT_EQ(r.snapshots.size(), 8u);
  const auto& first = r.snapshots[0];
  EXPECT_TRUE(Shows(first, "Differences 1 to 18"));
  EXPECT_TRUE(Shows(r.snapshots[1], "Differences 19 to 36"));
  EXPECT_TRUE(Shows(r.snapshots[1], "    57      57       1     row 57"));
  EXPECT_EQ(r.snapshots[2].cells, first.cells);
  // 66 runs: the fourth page is the last, and the PgDn after it beeps.
  EXPECT_TRUE(Shows(r.snapshots[3], "Differences 55 to 66 of 66"));
  EXPECT_EQ(r.snapshots[3].bells - r.snapshots[2].bells, 1);
  EXPECT_EQ(r.snapshots[4].cells, first.cells);
  EXPECT_EQ(r.snapshots[5].bells - r.snapshots[4].bells, 1);  // PgUp on the first page
  EXPECT_TRUE(Shows(r.snapshots[6], "Differences 19 to 36"));
  EXPECT_EQ(AttrAt(r.snapshots[6], 10, FirstEntryY), AttrAt(first, 10, FirstEntryY));
  EXPECT_TRUE(Shows(r.snapshots[7], "Differences 1 to 18"));
  EXPECT_EQ(AttrAt(r.snapshots[7], 10, FirstEntryY + 17), AttrAt(first, 10, FirstEntryY));
}

// The box fits every screen: one entry fewer on the smallest, more on the tall ones.
TEST_F(ListScreens, TheBoxFitsEveryScreenSize) {
  const struct {
    int rows;
    const char* picture;
    const char* says;
  } sizes[] = {
      {24, "list_short", "Differences 1 to 17"},
      {43, "list_tall", "Differences 1 to 36"},
      {50, nullptr, "Differences 1 to 42"},
  };
  for (const auto& s : sizes) {
    SCOPED_TRACE(s.rows);
    const auto r = Play(Run({"-x", "p.txt", "q.txt"}, {Key('L'), Snap()}, s.rows));
    ASSERT_EQ(r.snapshots.size(), 1u);
    if (s.picture != nullptr) {
      EXPECT_PICTURE(r.snapshots[0], s.picture);
    }
    EXPECT_TRUE(Shows(r.snapshots[0], s.says)) << RenderPicture(r.snapshots[0]);
  }
}

// Esc closes the box and nothing moves: the screen is what it was before L.
TEST_F(ListScreens, EscClosesTheBoxAndNothingMoves) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<ScriptStep> before;
  } views[] = {
      {"text, moved down", {"-x", "a.txt", "b.txt"}, {Key(KeyDown), Key(KeyDown)}},
      {"hex 24, cursor moved", {"a.bin", "b.bin"}, {Key(KeyCtrlRight)}},
      {"hex 80", {"a.bin", "b.bin"}, {Key(KeyAltX)}},
  };
  for (const auto& v : views) {
    SCOPED_TRACE(v.what);
    std::vector<ScriptStep> script = v.before;
    Append(script, {Snap(), Key('L'), Key(KeyDown), Key(KeyEsc), Snap()});
    const auto r = Play(Run(v.args, script));
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells) << RenderPicture(r.snapshots[1]);
  }
}

// With no difference from the current rows on, L says what "*" says where it would stop.
TEST_F(ListScreens, NoDifferenceSaysWhatTheSearchSays) {
  Write("same.txt", "one\ntwo\n");
  Write("longer.txt", "one\ntwo\nthree\n");
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<ScriptStep> keys;
    const char* says;
  } cases[] = {
      {"identical", {"-x", "same.txt", "same.txt"}, {}, "Files are identical..."},
      {"file 1 ends first", {"-x", "same.txt", "longer.txt"}, {}, "reached end of File 1..."},
      {"past the last difference",
       {"-x", "a.txt", "b.txt"},
       std::vector<ScriptStep>(56, Key(KeyDown)),
       "From start of this comparison, files are alike..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptStep> script = c.keys;
    Append(script, {Key('L'), Snap()});
    const auto r = Play(Run(c.args, script));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(Shows(r.snapshots[0], c.says)) << RenderPicture(r.snapshots[0]);
  }
}

// A key stops the walk for a page: the page shows what it found and where it stopped, and PgDn
// goes on from there.
TEST_F(ListScreens, AKeyStopsTheWalkAndThePageSaysSo) {
  std::string a, b;
  for (int i = 1; i <= 400000; ++i) {
    a += "same " + std::to_string(i) + "\n";
    b += (i == 2 ? "SAME " : "same ") + std::to_string(i) + "\n";
  }
  Write("long1.txt", a);
  Write("long2.txt", b);
  const auto r = Play(Run({"-x", "long1.txt", "long2.txt"},
                          {Key('L'), Typeahead('x', 3), Snap(), Key(KeyPgDn), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "list_stopped");
  EXPECT_TRUE(Shows(r.snapshots[0], "Differences 1 to 1, stopped at line "));
  // Nothing more to the end: the page stays and says that it is the last.
  EXPECT_TRUE(Shows(r.snapshots[1], "Differences 1 to 1 of 1")) << RenderPicture(r.snapshots[1]);
}

// The wheel moves the highlight as Up and Down do, and a click highlights the entry clicked.
TEST_F(ListScreens, TheMouseMovesTheHighlight) {
  const auto wheel = Play(Run({"-x", "a.txt", "b.txt"},
                              {Key('L'), Mouse(KeyWheelDown, 10, 10), Mouse(KeyWheelDown, 10, 10),
                               Mouse(KeyWheelUp, 10, 10), Key(KeyEnter), Snap()}));
  const auto click =
      Play(Run({"-x", "a.txt", "b.txt"},
               {Key('L'), Mouse(KeyLeftClick, 30, FirstEntryY + 2), Key(KeyEnter), Snap()}));
  ASSERT_EQ(wheel.snapshots.size(), 1u);
  ASSERT_EQ(click.snapshots.size(), 1u);
  EXPECT_EQ(Cells(wheel.snapshots[0], 9, 1, 6), "    40");
  EXPECT_EQ(Cells(click.snapshots[0], 9, 1, 6), "    55");
}

TEST_F(ListScreens, ZoomedOrOneFileTheListBeeps) {
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<ScriptStep> keys;
  } cases[] = {
      {"zoomed", {"--config", "bell.cnf", "-x", "a.txt", "b.txt"}, {Key('Z'), Key('1')}},
      {"one file", {"--config", "bell.cnf", "-x", "-1", "a.txt"}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ScriptStep> script = c.keys;
    Append(script, {Snap(), Key('L'), Snap()});
    const auto r = Play(Run(c.args, script));
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells);
    EXPECT_EQ(r.snapshots[1].bells - r.snapshots[0].bells, 1);
  }
}

}  // namespace
