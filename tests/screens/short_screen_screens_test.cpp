// The smallest screen, 80 x 24: the comparison screen without its key help line, and every
// other screen in one row less.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screens/fixture.h"

namespace {

constexpr int Rows = 24;

class ShortScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    std::string a, b;
    for (int i = 1; i <= 300; ++i) {
      a += "line " + std::to_string(i) + "\n";
      b += ((i >= 10 && i <= 12) || i == 40 ? "LINE " : "line ") + std::to_string(i) + "\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += static_cast<char>(i * 7 % 256);
    Write("a.bin", bytes);
    bytes[100] = 'X';
    Write("b.bin", bytes.substr(0, 2900));
  }
};

bool Shows(const ScreenSnapshot& shot, int y, const std::string& text) {
  return Cells(shot, 1, y, 80).find(text) != std::string::npos;
}

// Keys, then the characters of `text`, then Enter.
std::vector<ScriptStep> Entered(std::vector<ScriptStep> keys, const std::string& text) {
  Append(keys, Keys(text));
  keys.push_back(Key(KeyEnter));
  return keys;
}

// The cells of rows y1 .. y2 (characters and attributes).
std::vector<uint8_t> RowCells(const ScreenSnapshot& shot, int y1, int y2) {
  return {shot.cells.begin() + (y1 - 1) * 160, shot.cells.begin() + y2 * 160};
}

// The 24-row screen is the 25-row one without its key help line (row 24 there): every row above
// it keeps its place and the status line moves up to the last row. Boxes opened over the
// comparison screen, the scrolling paths that move rows instead of redrawing them, and the keys
// that redraw single cells (Alt-P's print-screen cell) all keep to that.
TEST_F(ShortScreens, TheComparisonScreenIsTheTallerOneWithoutItsKeyHelpLine) {
  Write("long.txt", NumberedLines("same", 200000));
  const std::vector<std::string> text = {"-x", "a.txt", "b.txt"};
  const std::vector<std::string> hex = {"a.bin", "b.bin"};
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<ScriptStep> keys;
  } cases[] = {
      {"text, opposite", text, {}},
      {"text, parallel", text, {Key('S')}},
      {"text, scrolled by rows and pages",
       text,
       {Key(KeyDown), Key(KeyDown), Key(KeyEnd), Key(KeyPgDn), Key(KeyPgDn), Key(KeyHome),
        Key(KeyPgUp), Key('+'), Key(KeyUp)}},
      {"text, parallel, scrolled",
       text,
       {Key('S'), Key(KeyEnd), Key(KeyEnd), Key(KeyHome), Key(KeyDown), Key(KeyCtrlEnd)}},
      {"text, next difference", text, {Key('*'), Key('*')}},
      {"text, zoomed on file 1, scrolled",
       text,
       {Key('Z'), Key('1'), Key(KeyEnd), Key(KeyEnd), Key(KeyEnd), Key(KeyHome), Key(KeyCtrlEnd),
        Key(KeyHome)}},
      {"text, zoomed on file 2, scrolled",
       text,
       {Key('Z'), Key('2'), Key(KeyPgDn), Key(KeyCtrlPgDn), Key(KeyPgDn), Key(KeyPgDn),
        Key(KeyPgUp)}},
      {"text, one file", {"-x", "-1", "a.txt"}, {}},
      {"hex 24", hex, {}},
      {"hex 24, parallel, byte cursor", hex, {Key('S'), Key(KeyRight), Key(KeyRight)}},
      {"hex 80", hex, {Key(KeyAltX)}},
      {"hex 80, lower byte cursor", hex, {Key(KeyAltX), Key(KeyCtrlRight)}},
      {"hex, zoomed, scrolled", hex, {Key('Z'), Key('1'), Key(KeyEnd), Key(KeyEnd), Key(KeyHome)}},
      {"print screen blocked", text, {Key(KeyAltP)}},
      {"print screen blocked and back", text, {Key(KeyAltP), Key(KeyAltP)}},
      {"no tall mode", text, {Key('E')}},
      {"count box", text, {Key('#'), Key(KeyRight)}},
      {"count, landed", text, {Key('#'), Key(KeyRight), Key(KeyEnter)}},
      {"quit question", text, {Key('Q')}},
      {"quit question, no", text, {Key('Q'), Key('N')}},
      {"zoom question", text, {Key('Z')}},
      {"go to", text, {Key('G')}},
      {"gone to a line", text, Entered({Key('G')}, "150")},
      {"find", text, {Key('F')}},
      {"found in file 2", text, Entered({Key('F'), Key('2'), Key('N')}, "LINE 4")},
      {"found in file 2, zoomed", text,
       Entered({Key('Z'), Key('2'), Key('F'), Key('2'), Key('N')}, "LINE 4")},
      {"realigned", text, {Key('*'), Key('R')}},
      // The search shows where it got to in file 2's frame line, under its closing message.
      {"search of file 2 stopped by a key",
       {"-x", "a.txt", "long.txt"},
       [] {
         auto keys = Entered({Key('F'), Key('2'), Key('N')}, "none such");
         Append(keys, {Snap(), Typeahead('Q', 3)});
         return keys;
       }()},
      {"help page", text, {Key(KeyF1)}},
      {"about screen", text, {Key(KeyF1), Key(' ')}},
      {"after the help", text, {Key(KeyF1), Key(KeyEsc)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The screen after the keys, unless they take it themselves.
    std::vector<ScriptStep> script = c.keys;
    if (std::none_of(script.begin(), script.end(), [](const ScriptStep& s) { return s.snapshot; }))
      script.push_back(Snap());
    const auto tall = Play(Run(c.args, script));
    const auto small = Play(Run(c.args, script, Rows));
    ASSERT_EQ(tall.snapshots.size(), 1u);
    ASSERT_EQ(small.snapshots.size(), 1u);
    const ScreenSnapshot& t = tall.snapshots[0];
    const ScreenSnapshot& s = small.snapshots[0];
    ASSERT_EQ(t.rows, 25);
    ASSERT_EQ(s.rows, Rows);
    EXPECT_EQ(RowCells(s, 1, 23), RowCells(t, 1, 23)) << RenderPicture(s) << RenderPicture(t);
    EXPECT_EQ(RowCells(s, 24, 24), RowCells(t, 25, 25)) << RowText(s, 24);
    EXPECT_EQ(s.cursorX, t.cursorX);
    EXPECT_EQ(s.cursorY, t.cursorY == 25 ? 24 : t.cursorY);
    EXPECT_EQ(s.bells, t.bells);
  }
}

TEST_F(ShortScreens, ComparisonScreenPictures) {
  const auto text = Play(Run({"-x", "a.txt", "b.txt"}, {Snap()}, Rows));
  ASSERT_EQ(text.snapshots.size(), 1u);
  EXPECT_PICTURE(text.snapshots[0], "text_opposite_24");
  const auto hex = Play(Run({"a.bin", "b.bin"}, {Snap()}, Rows));
  ASSERT_EQ(hex.snapshots.size(), 1u);
  EXPECT_PICTURE(hex.snapshots[0], "hex24_opposite_24");
}

TEST_F(ShortScreens, BoxAndHelpPictures) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"},
                          {Key('#'), Snap(), Key(KeyEsc), Key(KeyF1), Snap(), Key(KeyEsc)}, Rows));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "count_box_24");
  EXPECT_PICTURE(r.snapshots[1], "help_page_24");
}

// The configuration screen fills the 24 rows exactly: its values land beside their keys.
TEST_F(ShortScreens, ConfigurationScreenAndIgnoreEditor) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"},
                          {Key('C'), Key('L'), Snap(), Key(KeyF10), Snap(), Key(KeyPgDn), Snap(),
                           Key(KeyEnter), Snap(), Key(KeyEsc)},
                          Rows));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[0], "config_screen_24");
  // The editing box gives up its empty last row and ends on the screen's last row.
  EXPECT_PICTURE(r.snapshots[1], "ignore_editor_24");
  EXPECT_EQ(Cells(r.snapshots[2], 1, 24, 2), "\xD4\xCD");
  EXPECT_TRUE(Shows(r.snapshots[2], 19, "Page 2 of 3"));
  // Back on the configuration screen, as it was.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[0].cells);
}

// Without the chart file its note stands on the chart's last row: row 24 holds the bottom border
// of the editing box.
TEST_F(ShortScreens, TheNoteAboutAMissingChartStaysInSight) {
  // The first key takes away the note about the missing help file.
  Scenario s = Run(
      {"-x", "a.txt", "b.txt"},
      {Key(' '), Key('C'), Key(KeyF10), Snap(), Key(KeyPgDn), Snap(), Key(KeyEnter), Key(KeyEsc)},
      Rows);
  s.env = {{"HOME", dir}};
  const auto r = Play(s);
  ASSERT_EQ(r.snapshots.size(), 2u);
  for (const ScreenSnapshot& shot : r.snapshots) {
    EXPECT_TRUE(Shows(shot, 20, "Error reading:  ")) << RenderPicture(shot);
    EXPECT_EQ(Cells(shot, 1, 21, 3), "\xD5[ ");
    EXPECT_EQ(Cells(shot, 1, 24, 2), "\xD4\xCD");
    EXPECT_EQ(Cells(shot, 80, 24, 1), "\xBE");
  }
}

}  // namespace
