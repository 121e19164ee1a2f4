// The mouse on the comparison screen: the wheel moves both files, M gives the mouse to the
// terminal and back, and the configuration file keeps that choice.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

// The first sixteen lines of a configuration file: the text view, the bell on.
const std::string SixteenLines =
    "7\r\n0\r\n0\r\n7\r\n0\r\n7\r\nFalse\r\nASCII\r\n24\r\nFalse\r\n09 20\r\nFalse\r\nFast\r\n"
    "R\r\nO\r\nTrue\r\n";

class MouseScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("line", 60));
    Write("b.txt", NumberedLines("line", 60));
  }
  // The cells of every row, for comparing two screens whole.
  static std::string Screen(const ScreenSnapshot& shot) {
    std::string text;
    for (int y = 1; y <= shot.rows; ++y) text += RowText(shot, y) + "\n";
    return text;
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// A notch is Up or Down three times: the same screens, the same bells, in both views.
TEST_F(MouseScreens, ANotchOfTheWheelMovesBothFilesAsThreeUpOrDownKeys) {
  const struct {
    const char* view;
    std::vector<std::string> args;
    const char *down, *up;  // the upper position field after two notches down, then one up
  } views[] = {{"text", {"-x", "a.txt", "b.txt"}, "     7", "     4"},
               {"hex", {"a.txt", "b.txt"}, "   144", "    72"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.view);
    const auto wheel = Play(Run(v.args, {Mouse(KeyWheelDown, 40, 5), Mouse(KeyWheelDown, 40, 20),
                                         Snap(), Mouse(KeyWheelUp, 1, 25), Snap()}));
    std::vector<ScriptStep> script(6, Key(KeyDown));
    script.push_back(Snap());
    Append(script, std::vector<ScriptStep>(3, Key(KeyUp)));
    script.push_back(Snap());
    const auto keys = Play(Run(v.args, script));
    ASSERT_EQ(wheel.snapshots.size(), 2u);
    ASSERT_EQ(keys.snapshots.size(), 2u);
    EXPECT_EQ(Cells(wheel.snapshots[0], 9, 1, 6), v.down);
    EXPECT_EQ(Cells(wheel.snapshots[1], 9, 1, 6), v.up);
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(Screen(wheel.snapshots[i]), Screen(keys.snapshots[i])) << i;
      EXPECT_EQ(wheel.snapshots[i].bells, keys.snapshots[i].bells) << i;
    }
  }
}

// A 16-line file leaves the mouse on; M gives it to the terminal (the wheel moves nothing then)
// and back; a click does nothing on this screen, and none of it sounds the bell.
TEST_F(MouseScreens, MTurnsTheWheelOffAndOnAndAClickDoesNothing) {
  Write("MirrPane.cnf", SixteenLines);
  const auto r = Play(
      Run({"a.txt", "b.txt"}, {Snap(), Mouse(KeyLeftClick, 20, 5), Key('m'), Mouse(KeyWheelDown),
                               Snap(), Key('M'), Mouse(KeyWheelDown), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "     1");
  EXPECT_EQ(Screen(r.snapshots[1]), Screen(r.snapshots[0]));
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "     4");
  EXPECT_EQ(r.snapshots[2].bells, 0);
}

// The seventeenth line of the file is the mouse's; W on the configuration screen writes it.
TEST_F(MouseScreens, TheConfigurationFileKeepsTheMouseChoice) {
  Write("MirrPane.cnf", SixteenLines + "False   Leave the Mouse to the Terminal\r\n");
  const auto r = Play(
      Run({"a.txt", "b.txt"}, {Mouse(KeyWheelDown), Snap(), Key('M'), Key('C'), Key('W'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "     1");
  const std::string written = FileText("MirrPane.cnf");
  std::vector<std::string> lines;
  for (size_t from = 0, at; (at = written.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(written.substr(from, at - from));
  ASSERT_GE(lines.size(), 17u);
  EXPECT_EQ(lines[16], "True    Use the Mouse Wheel and Clicks (T/F)");
}

// A turn of the wheel while a long search runs is no key: the search goes on to its end.
TEST_F(MouseScreens, TheWheelDoesNotStopALongSearch) {
  Write("a.txt", NumberedLines("same", 200000) + "last a\n");
  Write("b.txt", NumberedLines("same", 200000) + "last b\n");
  ScriptStep wheel = Mouse(KeyWheelDown);
  wheel.typeahead = true;
  wheel.pollsBefore = 3;
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), wheel, Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "200001");
}

}  // namespace
