// Zoom, text/hex switch, hex width, top, align, screen rows, help and about.
#include <string>

#include "screens/fixture.h"

namespace {

// Drives the viewer with scripted keys and checks that a command changes the screen as expected
// and that undoing it brings the earlier screen back. A test lists its keys and Snap steps, Run
// makes a Scenario of them, and Play returns the snapshots in script order, so adding or moving a
// Snap shifts the indexes used below it. New looks are held against pictures, restored ones
// against an earlier snapshot. The row numbers expected here depend on the lengths of the two
// files that SetUp writes.
class ViewCommandScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("first file line", 600));
    // File 2 has to end well before file 1: AlignPastTheEndOfFileTwo moves file 1 by 56 * 9 = 504
    // rows, a place that 600 lines still reach and 300 don't.
    Write("b.txt", NumberedLines("second file line", 300));
  }
};

// Searches one row at a time in raw code page 437 characters, so a message that runs over two rows
// isn't found.
bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// Presses `key` n times.
std::vector<ScriptStep> Repeat(KeyCode key, int n) {
  return std::vector<ScriptStep>(n, Key(key));
}

// Snapshots 3 to 5 each follow another zoom question: answering 2 while file two is zoomed changes
// nothing, n brings the two panes back, and Esc leaves them as they are.
TEST_F(ViewCommandScreens, ZoomQuestionFileTwoAndBack) {
  std::vector<ScriptStep> script{Snap(),   Key('z'), Snap(),      Key('2'), Snap(),
                                 Key('Z'), Key('2'), Snap(),      Key('Z'), Key('n'),
                                 Snap(),   Key('Z'), Key(KeyEsc), Snap()};
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  // ASSERT rather than EXPECT: a program that ended early would leave fewer snapshots, and the
  // indexes below would run past the vector.
  ASSERT_EQ(r.snapshots.size(), 6u);
  EXPECT_PICTURE(r.snapshots[1], "zoom_question");
  EXPECT_PICTURE(r.snapshots[2], "zoomed_file_two");
  EXPECT_EQ(Cells(r.snapshots[2], 2, 23, 6), "[Line:");
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[2].cells);
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.snapshots[5].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, TextHexSwitchTwiceAndHexWidth) {
  std::vector<ScriptStep> script{Snap(), Key('x'), Snap(), Key(KeyAltX), Snap(), Key(KeyAltX),
                                 Snap(), Key('X'), Snap(), Key(KeyAltX), Snap()};
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 6u);
  EXPECT_PICTURE(r.snapshots[1], "switched_to_hex");
  EXPECT_PICTURE(r.snapshots[2], "switched_to_hex80");
  // The second Alt-X undoes the first, so this is the screen of index 1 again; X then goes back to
  // the text of index 0.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[1].cells);
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[0].cells);
  // Alt-X in text view only beeps (silently without the bell): nothing changes.
  EXPECT_EQ(r.snapshots[5].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, TopAfterPagingFar) {
  std::vector<ScriptStep> script{Snap()};
  Append(script, Repeat('+', 40));
  script.push_back(Snap());
  script.push_back(Key('t'));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 3u);
  // One press moves nine rows here: 40 * 9 = 360, and the display counts from 1, hence 361.
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "   361");
  EXPECT_EQ(r.snapshots[2].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, AlignFileTwoToFileOneThenRightBeeps) {
  // 13 presses of nine rows and three of one row give 13 * 9 + 3 = 120 rows, shown as 121 because
  // the display counts from 1.
  std::vector<ScriptStep> script = Repeat(KeyCtrlEnd, 13);  // file 1 to row 117
  Append(script, Repeat(KeyEnd, 3));                        // ... and 120
  script.push_back(Key(KeyLeft));
  script.push_back(Snap());
  script.push_back(Key(KeyRight));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "aligned_file_two");
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "   121");
  EXPECT_EQ(Cells(r.snapshots[0], 9, 23, 6), "   121");
  // Both files already stand at 121, so aligning in the other direction has nothing to move.
  EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, AlignPastTheEndOfFileTwo) {
  std::vector<ScriptStep> script = Repeat(KeyCtrlEnd, 56);  // file 1 to row 504
  script.push_back(Key(KeyLeft));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "align_file_two_ended");
  EXPECT_TRUE(Shows(r.snapshots[0], "Can't align pointers, file 2 ended..."));
}

// -4 asks for the tall row count at start: a terminal of 43 rows or more starts with it anyway
// and a smaller one has none, so the first screen is the one without the switch.
TEST_F(ViewCommandScreens, TallSwitchChangesNothing) {
  for (int rows : {25, 45, 50}) {
    SCOPED_TRACE(rows);
    const auto plain = Play(Run({"-x", "a.txt", "b.txt"}, {Snap()}, rows));
    const auto tall = Play(Run({"-4", "-x", "a.txt", "b.txt"}, {Snap()}, rows));
    ASSERT_EQ(plain.snapshots.size(), 1u);
    ASSERT_EQ(tall.snapshots.size(), 1u);
    EXPECT_EQ(tall.snapshots[0].rows, plain.snapshots[0].rows);
    EXPECT_EQ(tall.snapshots[0].cells, plain.snapshots[0].cells);
  }
}

TEST_F(ViewCommandScreens, ScreenRowsSwitch) {
  // 25 rows: no tall mode, nothing changes.
  const auto small = Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('e'), Snap()}));
  ASSERT_EQ(small.snapshots.size(), 2u);
  EXPECT_EQ(small.snapshots[1].cells, small.snapshots[0].cells);
  // A 45-row terminal is an EGA-class screen of 43 rows: "E" gives 25 rows and back.
  const auto tall =
      Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('E'), Snap(), Key('E'), Snap()}, 45));
  ASSERT_EQ(tall.snapshots.size(), 3u);
  EXPECT_EQ(tall.snapshots[0].rows, 43);
  EXPECT_PICTURE(tall.snapshots[0], "text_opposite_43");
  EXPECT_EQ(tall.snapshots[1].rows, 25);
  EXPECT_PICTURE(tall.snapshots[1], "rows_switched_to_25");
  EXPECT_EQ(tall.snapshots[2].cells, tall.snapshots[0].cells);
  // A 50-row terminal is a VGA used as 49 rows: the same switch to 25 rows and back.
  const auto vga =
      Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('E'), Snap(), Key('E'), Snap()}, 50));
  ASSERT_EQ(vga.snapshots.size(), 3u);
  EXPECT_EQ(Cells(vga.snapshots[0], 1, 49, 10), "[F1] Help ");
  // Compares two separate runs: the 25-row screen must not depend on which tall mode it was
  // reached from.
  EXPECT_EQ(vga.snapshots[1].cells, tall.snapshots[1].cells);
  EXPECT_EQ(vga.snapshots[2].cells, vga.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, HelpPageAboutAndBack) {
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key(KeyF1), Snap(), Key(' '), Snap(), Key(' '),
                                          Snap(), Key('?'), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_PICTURE(r.snapshots[1], "help_page");
  EXPECT_PICTURE(r.snapshots[2], "about_screen");
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, MissingHelpFile) {
  Scenario s = Run({"-x", "a.txt", "b.txt"}, {Snap(), Key(' '), Snap(), Key(KeyF1), Snap()});
  // Assigning replaces the whole environment instead of adding to it, so MP isn't set in this run.
  s.env = {{"HOME", dir}};
  const auto r = Play(s);
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_PICTURE(r.snapshots[0], "missing_help_file");
  // The help key then shows an empty box with the error for a moment and gives the screen back.
  EXPECT_EQ(r.snapshots[2].cells, r.snapshots[1].cells);
}

}  // namespace

namespace {

TEST_F(ViewCommandScreens, ShellRunsTheUsersShellAndComesBack) {
  Scenario s = Run({"-x", "a.txt", "b.txt"}, {Key(KeyDown), Snap(), Key(KeyAltD), Snap()});
  s.env.push_back({"COMSPEC", "/bin/true"});
  const auto r = Play(s);
  ASSERT_EQ(r.snapshots.size(), 2u);
  // The count matters as much as the name: one key press must start exactly one program.
  ASSERT_EQ(r.children.size(), 1u);
  EXPECT_EQ(r.children[0], "/bin/true");  // COMSPEC before SHELL
  EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
}

TEST_F(ViewCommandScreens, ShellWithoutAProgramToRun) {
  Scenario s = Run({"-x", "a.txt", "b.txt"}, {Key(KeyAltD), Snap(), Key(' '), Snap()});
  // With MP alone in the environment, neither COMSPEC nor SHELL names a program to start.
  s.env = {{"MP", MP_SUPPORT_BUILD_DIR}};
  const auto r = Play(s);
  // The second snapshot is taken after a further key, so its presence shows that the program
  // carries on after the message.
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_TRUE(r.children.empty());
  EXPECT_PICTURE(r.snapshots[0], "shell_not_found");
}

}  // namespace
