// The configuration screen: both sample windows, the values toggled, the highlight cycle, the
// help page, and what the comparison screen does afterwards.
#include <string>

#include "screens/fixture.h"

namespace {

constexpr KeyCode CtrlF = 6;

class ConfigScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("first file line", 300));
    Write("b.txt", NumberedLines("second file line", 300));
  }
};

// The value column of the instructions: row y of the box's interior, from column 43 on.
std::string ValueAt(const ScreenSnapshot& shot, int y, int n) {
  return Cells(shot, 53, y + 9, n);
}

TEST_F(ConfigScreens, MainThenHelpWindowActive) {
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('c'), Snap(), Key(KeyRight), Snap(),
                                          Key(KeyLeft), Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_PICTURE(r.snapshots[1], "config_main_active");
  EXPECT_PICTURE(r.snapshots[2], "config_help_active");
  // Back in the Main window the Help sample is empty again.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[1].cells);
  // Nothing changed: the comparison screen is drawn again as it was.
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[0].cells);
}

TEST_F(ConfigScreens, EveryValueToggled) {
  std::vector<ScriptStep> script{Key('c'), Snap()};
  Append(script, Keys("ovsxclpn"));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[1], "config_values_toggled");
  struct Value {
    int y;
    const char* before;
    const char* after;
  };
  const Value values[] = {
      {4, "[O]ff", "[O]n "},
      {6, "Slow", "Fast"},
      {7, "Opposite", "Parallel"},
      {8, "ASCII", "Hex  "},
      {9, "24 Characters", "80 Characters"},
      {10, "Recognize", "Ignore   "},
      {12, "Show [.]  ", "Show Chars"},
      {13, "No Bell (Quiet)", "Bell sounds    "},
  };
  for (const Value& v : values) {
    const int n = static_cast<int>(std::string(v.before).size());
    EXPECT_EQ(ValueAt(r.snapshots[0], v.y, n), v.before) << v.y;
    EXPECT_EQ(ValueAt(r.snapshots[1], v.y, n), v.after) << v.y;
  }
}

TEST_F(ConfigScreens, HighlightCycleFromReversed) {
  // The built-in highlight letter gives the reversed mode, black on light grey.
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('c'), Snap(), Key('h'), Snap(), Key('H'), Snap(),
                                          Key('H'), Snap(), Key(CtrlF), Snap(), Key('H'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 6u);
  struct Step {
    const char* shown;
    int attr;
  };
  const Step steps[] = {
      {"Reversed", 0x70},  // 0 on 7
      {" Normal ", 0x70},  // normal changes no colour
      {"Flashing", 0xF0},  // 16 + 0 on 7: blinking black
      {"Reversed", 0x0F},  // swapped, the old background made bright: 15 on 0
      {"Reversed", 0x01},  // Ctrl-F: 15 + 1 wraps to 0, the background, so 1
      {" Normal ", 0x01},
  };
  for (size_t i = 0; i < r.snapshots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ValueAt(r.snapshots[i], 5, 8), steps[i].shown);
    for (int x = 53; x < 61; ++x) EXPECT_EQ(AttrAt(r.snapshots[i], x, 14), steps[i].attr);
  }
  EXPECT_PICTURE(r.snapshots[2], "config_hilite_flashing");
  EXPECT_PICTURE(r.snapshots[3], "config_hilite_reversed");
}

TEST_F(ConfigScreens, ColoursChosenShowInTheSampleWindows) {
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('c'), Key('f'), Key('b'), Key(KeyRight), Key('F'),
                                          Key('F'), Key('B'), Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "config_colours_changed");
  // Main 8 on 1 now: the comparison screen is drawn in it.
  EXPECT_EQ(AttrAt(r.snapshots[1], 40, 5), 0x18);
}

TEST_F(ConfigScreens, HelpPageFromEveryHelpKey) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"},
                          {Key('c'), Snap(), Key(KeyF1), Snap(), Key(KeyEnter), Snap(), Key('?'),
                           Snap(), Key('x'), Key('/'), Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 6u);
  EXPECT_PICTURE(r.snapshots[1], "config_help_page");
  // Any key brings the configuration screen back as it was; no about screen follows, and the
  // key that closed the page does nothing more (the "x" changed no value).
  EXPECT_EQ(r.snapshots[2].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[1].cells);
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[1].cells);
  EXPECT_EQ(r.snapshots[5].cells, r.snapshots[0].cells);
}

// A picture of the comparison screen after the configuration screen: reloaded from the top, or
// only drawn again where the rows stay.
TEST_F(ConfigScreens, WhatTheComparisonScreenDoesAfterwards) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string keys;  // on the configuration screen, before Esc
    const char* top;   // file 1's position field after a reload; nullptr: no reload
  };
  const Case cases[] = {
      {"view changed to hex", {"-x", "a.txt", "b.txt"}, "x", "Byte:      0"},
      {"view changed to text", {"a.txt", "b.txt"}, "x", "Line:      1"},
      {"view toggled twice", {"-x", "a.txt", "b.txt"}, "xx", nullptr},
      {"hex width in hex view", {"a.txt", "b.txt"}, "c", "Byte:      0"},
      {"hex width twice in hex view", {"a.txt", "b.txt"}, "cc", nullptr},
      {"hex width in text view", {"-x", "a.txt", "b.txt"}, "c", nullptr},
      {"a mode that needs no reload", {"-x", "a.txt", "b.txt"}, "o", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ScriptStep> script(12, Key('+'));
    script.push_back(Snap());
    script.push_back(Key('C'));
    Append(script, Keys(c.keys));
    script.push_back(Key(KeyEsc));
    script.push_back(Snap());
    const auto r = Play(Run(c.args, script));
    ASSERT_EQ(r.snapshots.size(), 2u);
    const std::string before = Cells(r.snapshots[0], 3, 1, 12);
    ASSERT_NE(before.substr(before.size() - 2), " 0");
    EXPECT_EQ(Cells(r.snapshots[1], 3, 1, 12), c.top ? c.top : before);
    if (!c.top && c.keys != "o") {
      EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
    }
  }
}

TEST_F(ConfigScreens, HexWidthChangeReloadsInTheNewWidth) {
  const auto r = Play(Run({"a.txt", "b.txt"}, {Key('c'), Key('c'), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "config_hex80_reloaded");
}

}  // namespace
