// Asking for the file names: both prompts, the accepted-name box, every error box, single-file
// mode chosen at the File Two prompt, the configuration screen and the pick list visited from a
// prompt.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

// The two files use different words, "alpha" and "beta", so that a snapshot tells which of them is
// on the screen. A test that needs other contents overwrites them.
class FileNameScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("alpha line", 30));
    Write("b.txt", NumberedLines("beta line", 30));
  }
  // Types a name into the field and ends it with Enter.
  static std::vector<ScriptStep> Typed(const std::string& name) {
    std::vector<ScriptStep> steps = Keys(name);
    steps.push_back(Key(KeyEnter));
    return steps;
  }
  // A script of parts.
  static std::vector<ScriptStep> Script(std::initializer_list<std::vector<ScriptStep>> parts) {
    // The parts are joined in the order given, so typed names and single steps such as Snap can be
    // mixed in one script.
    std::vector<ScriptStep> script;
    for (const auto& part : parts) Append(script, part);
    return script;
  }
};

// Whether a snapshot shows `text` anywhere.
bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// Whether nothing was ever drawn: every cell as the program found it, no character and no colour.
bool Untouched(const ScreenSnapshot& shot) {
  for (const uint8_t byte : shot.cells)
    if (byte != 0) return false;
  return true;
}

TEST_F(FileNameScreens, OneGoodNameAsksForFileTwoAndEscEnds) {
  // The snapshot comes before Esc, while the prompt is still up. The goodbye screen is what
  // remains after the end, so it is read from the final picture.
  const auto r = Play(Run({"a.txt"}, {Snap(), Key(KeyEsc)}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "prompt_file_two");
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.status, 0);
  EXPECT_PICTURE(r.final, "goodbye_25");
}

TEST_F(FileNameScreens, CommandLineErrorBoxes) {
  struct Case {
    std::vector<std::string> args;
    const char* picture;
  };
  const Case cases[] = {
      {{"nothere.txt", "b.txt"}, "file_one_not_found"},
      {{"a.txt", "*"}, "file_two_same_as_file_one"},
  };
  for (const Case& c : cases) {
    const auto r = Play(Run(c.args, {Snap(), Key(KeyEsc)}));
    ASSERT_EQ(r.snapshots.size(), 1u) << c.picture;
    EXPECT_PICTURE(r.snapshots[0], c.picture);
    EXPECT_TRUE(r.programEnded) << c.picture;
  }
}

TEST_F(FileNameScreens, FileTwoFromTheCommandLineThatTurnsOutToBeFileOne) {
  // File 2 passed while file 1 was unknown; the typed file 1 is the same name.
  const auto r =
      Play(Run({"nothere.txt", dir + "/a.txt"}, Script({Typed("a.txt"), {Snap(), Key(KeyEsc)}})));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(r.snapshots[0], "[ Duplicate Filename entered ]"));
  EXPECT_TRUE(Shows(r.snapshots[0], "a.txt is same as File 1 . . ."));
  EXPECT_TRUE(Shows(r.snapshots[0], "[ File Two ]"));
  EXPECT_TRUE(r.programEnded);
}

TEST_F(FileNameScreens, TypedNamesThatDoNotPass) {
  const auto one =
      Play(Run({}, Script({Keys("nothere.txt"), {Snap(), Key(KeyEnter), Snap(), Key(KeyEsc)}})));
  ASSERT_EQ(one.snapshots.size(), 2u);
  EXPECT_PICTURE(one.snapshots[0], "typing_file_one");
  EXPECT_PICTURE(one.snapshots[1], "typed_file_one_missing");
  const auto two = Play(
      Run({"a.txt"}, Script({Typed("nothere.txt"), {Snap()}, Typed("*"), {Snap(), Key(KeyEsc)}})));
  ASSERT_EQ(two.snapshots.size(), 2u);
  EXPECT_PICTURE(two.snapshots[0], "typed_file_two_missing");
  EXPECT_PICTURE(two.snapshots[1], "typed_file_two_same_as_file_one");
  EXPECT_TRUE(two.programEnded);
}

TEST_F(FileNameScreens, HowTheNameFieldEnds) {
  struct Case {
    const char* what;
    std::vector<ScriptStep> script;
    bool accepted;  // file 1 is accepted and file 2 asked for; else the run was cancelled
  };
  const Case cases[] = {
      {"Esc with text accepts it", Script({Keys("a.txt"), {Key(KeyEsc), Snap(), Key(KeyEsc)}}),
       true},
      {"an emptied field cancels with Enter", {Key('x'), Key(KeyBackspace), Key(KeyEnter)}, false},
      {"an emptied field cancels with Esc", {Key('x'), Key(KeyBackspace), Key(KeyEsc)}, false},
      {"an extended key starts an empty field",
       Script({{Key(KeyDown)}, Typed("a.txt"), {Snap(), Key(KeyEsc)}}), true},
  };
  for (const Case& c : cases) {
    const auto r = Play(Run({}, c.script));
    EXPECT_TRUE(r.programEnded) << c.what;
    // A cancelled script has no Snap in it, so it must give none. An accepted one has its Snap
    // after the name, and reaches it only if the program went on to ask for file 2.
    EXPECT_EQ(r.snapshots.size(), c.accepted ? 1u : 0u) << c.what;
    // The size is tested again because a failed EXPECT does not stop the test, and index 0 would
    // then lie outside an empty vector.
    if (c.accepted && r.snapshots.size() == 1) {
      EXPECT_TRUE(Shows(r.snapshots[0], "File One is:  ")) << c.what;
    }
  }
}

TEST_F(FileNameScreens, BothNamesTypedStartTheComparison) {
  // The first Snap falls between the two names, where file 1 is accepted and file 2 still open.
  // The second follows the name that starts the comparison.
  const auto r = Play(Run({"-x"}, Script({Typed("a.txt"), {Snap()}, Typed("b.txt"), {Snap()}})));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "accepted_file_one");
  EXPECT_TRUE(Shows(r.snapshots[1], "alpha line 1"));
  EXPECT_TRUE(Shows(r.snapshots[1], "beta line 1"));
  EXPECT_TRUE(Shows(r.snapshots[1], "[Q] to Quit"));
}

TEST_F(FileNameScreens, FileTwoAsDirectoryOrNameDotStarIsCompleted) {
  Write("b.txt", NumberedLines("alpha line", 30) + "changed\n");
  std::filesystem::create_directories(dir + "/old");
  std::ofstream(dir + "/old/a.txt") << "old line 1\n";
  // Neither entry is a complete file name. With a.txt as file 1, "old/" leads to old/a.txt and
  // "b.*" to b.txt, and reaching the comparison screen shows that the completed name was opened.
  for (const char* entry : {"old/", "b.*"}) {
    const auto r = Play(Run({"-x", "a.txt"}, Script({Typed(entry), {Snap()}})));
    ASSERT_EQ(r.snapshots.size(), 1u) << entry;
    EXPECT_TRUE(Shows(r.snapshots[0], "[Q] to Quit")) << entry;
  }
}

TEST_F(FileNameScreens, FileTwoCompletedAgainOnceFileOneIsKnown) {
  // old/ was first completed from the wrong file 1; the typed file 1 gives old/a.txt.
  std::filesystem::create_directories(dir + "/old");
  std::ofstream(dir + "/old/a.txt") << "old line 1\n";
  const auto r = Play(Run({"-x", "nothere.txt", "old/"}, Script({Typed("a.txt"), {Snap()}})));
  ASSERT_EQ(r.snapshots.size(), 1u);
  // This text stands in old/a.txt alone and the next one in a.txt alone, so together they show
  // that each pane has the right file.
  EXPECT_TRUE(Shows(r.snapshots[0], "old line 1"));
  EXPECT_TRUE(Shows(r.snapshots[0], "alpha line 1"));
}

// A directory on one side of the command line stands for the file of the other side's name in
// it, with or without its "/"; two directories end the start before the screen is touched.
TEST_F(FileNameScreens, ADirectoryOnEitherSideOfTheCommandLine) {
  std::filesystem::create_directories(dir + "/old");
  std::filesystem::create_directories(dir + "/new");
  Write("old/a.txt", NumberedLines("old line", 30));
  struct Case {
    std::vector<std::string> args;
    std::string upper, lower;  // the first lines of the two panes
  };
  const Case cases[] = {
      {{"-x", "a.txt", "old"}, "alpha line 1", "old line 1"},
      {{"-x", "a.txt", "old/"}, "alpha line 1", "old line 1"},
      {{"-x", "old", "a.txt"}, "old line 1", "alpha line 1"},
      {{"-x", dir + "/old/", "a.txt"}, "old line 1", "alpha line 1"},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const auto r = Play(Run(c.args, {Snap()}));
    ASSERT_EQ(r.snapshots.size(), 1u) << shown;
    EXPECT_EQ(RowText(r.snapshots[0], 11).rfind(c.upper, 0), 0u) << shown;
    EXPECT_EQ(RowText(r.snapshots[0], 13).rfind(c.lower, 0), 0u) << shown;
  }
  const auto both = Play(Run({"old", "new"}, {}));
  EXPECT_TRUE(both.programEnded);
  EXPECT_EQ(both.status, 2);
  EXPECT_TRUE(Untouched(both.final)) << RenderPicture(both.final);
}

// The view can be set outright over the configuration, toggles count where they stand, and an
// unknown switch ends the start before the screen is touched.
TEST_F(FileNameScreens, SwitchesOfTheCommandLine) {
  // The text view with 24-byte hex rows, nothing ignored; and the same in the hex view.
  const std::string config =
      "7\r\n1\r\n0\r\n7\r\n0\r\n7\r\nFalse\r\nASCII\r\n24\r\nFalse\r\n09 20\r\nFalse\r\nFast\r\n"
      "F\r\nP\r\nTrue\r\n";
  Write("MirrPane.cnf", config);
  std::string hexConfig = config;
  hexConfig.replace(hexConfig.find("ASCII"), 5, "Hex");
  Write("hex.cnf", hexConfig);
  Write("a.bin", std::string("\x01\x02\x03\x04\x05 binary\n", 13));
  struct Case {
    std::vector<std::string> args;
    const char* position;  // how the upper frame counts: "[Line:" (text) or "[Byte:" (hex)
  };
  const Case cases[] = {
      {{"a.txt", "b.txt"}, "[Line:"},
      {{"-x", "a.txt", "b.txt"}, "[Byte:"},
      {{"a.txt", "-x", "b.txt", "-x"}, "[Line:"},
      {{"--hex", "a.txt", "b.txt"}, "[Byte:"},
      {{"--hex", "-x", "a.txt", "b.txt"}, "[Byte:"},
      {{"--no-config", "a.txt", "b.txt"}, "[Byte:"},
      {{"--config", "hex.cnf", "a.txt", "b.txt"}, "[Byte:"},
      {{"--no-config", "--text", "a.bin", "b.txt"}, "[Line:"},
      {{"--no-config", "-x", "a.bin", "b.txt"}, "[Byte:"},
  };
  for (const Case& c : cases) {
    const std::string shown = ::testing::PrintToString(c.args);
    const auto r = Play(Run(c.args, {Snap()}));
    ASSERT_EQ(r.snapshots.size(), 1u) << shown;
    EXPECT_TRUE(Shows(r.snapshots[0], "[Q] to Quit")) << shown;
    EXPECT_EQ(RowText(r.snapshots[0], 1).rfind(std::string("╒") + c.position, 0), 0u)
        << shown << "\n"
        << RenderPicture(r.snapshots[0]);
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--bogus", "a.txt", "b.txt"},
        std::vector<std::string>{"-xq", "a.txt", "b.txt"},
        std::vector<std::string>{"--config", "none.cnf", "a.txt", "b.txt"}}) {
    const auto r = Play(Run(args, {}));
    EXPECT_TRUE(r.programEnded) << ::testing::PrintToString(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_TRUE(Untouched(r.final)) << RenderPicture(r.final);
  }
}

TEST_F(FileNameScreens, WildcardNamesStandForTheirFirstMatch) {
  // Of the files written in SetUp, "a*" fits a.txt alone, and "b?txt" fits b.txt with the question
  // mark standing for the dot.
  const auto r = Play(Run({"-x", "a*", "b?txt"}, {Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(r.snapshots[0], "alpha line 1"));
  EXPECT_TRUE(Shows(r.snapshots[0], "beta line 1"));
}

// Typing "/1" at the prompt must lead to the same screen as giving "-1" on the command line, so
// the two runs are compared with each other and no stored picture is needed.
TEST_F(FileNameScreens, SingleFileChosenAtTheFileTwoPrompt) {
  const auto typed = Play(Run({"-x", "a.txt"}, Script({Typed("/1"), {Snap()}})));
  const auto switched = Play(Run({"-x", "-1", "a.txt"}, {Snap()}));
  ASSERT_EQ(typed.snapshots.size(), 1u);
  ASSERT_EQ(switched.snapshots.size(), 1u);
  EXPECT_TRUE(typed.snapshots[0].cells == switched.snapshots[0].cells);
}

TEST_F(FileNameScreens, ConfigurationScreenThenBackToTheSamePrompt) {
  const auto r =
      Play(Run({"a.txt"}, {Snap(), Key(KeyF10), Snap(), Key(KeyEsc), Snap(), Key(KeyEsc)}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_TRUE(Shows(r.snapshots[1], "[W]rite Configuration file"));
  EXPECT_TRUE(r.snapshots[2].cells == r.snapshots[0].cells);
  EXPECT_TRUE(r.programEnded);
}

TEST_F(FileNameScreens, PickListFromTheKeyOrFromTheNameField) {
  // F1 at the question and F1 in the name field ("DIR:GET") both open the list in its frame.
  for (const auto& opening :
       {std::vector<ScriptStep>{Key(KeyF1)}, std::vector<ScriptStep>{Key('x'), Key(KeyF1)}}) {
    // One Esc is enough in both runs: it leaves the list and ends the program, even where the list
    // was opened from inside the name field.
    const auto r = Play(Run({}, Script({opening, {Snap(), Key(KeyEsc)}})));
    ASSERT_EQ(r.snapshots.size(), 1u);
    // The free-space line changes from run to run: the frame's rows are compared.
    const ScreenSnapshot& shot = r.snapshots[0];
    EXPECT_EQ(RowText(shot, 1),
              "╒[ Arrow Keys=>Move Cursor ]═[ ◄─┘=> Select file ]═[<Space>=>Enter directly ]══╕");
    EXPECT_EQ(RowText(shot, 20),
              "╞══[ File Number One ]════[ [V] to View File ]════[ PgUp/PgDn: change Pages ]══╡");
    EXPECT_EQ(Cells(shot, 22, 23, 32), "<Press [Esc] to Exit Mirrorpane>");
    // b.txt is the third entry, after ParentDir and a.txt, so finding it here also checks the
    // order of the list.
    EXPECT_EQ(Cells(shot, 3, 5, 5), "b.txt");
    EXPECT_TRUE(r.programEnded);
  }
}

TEST_F(FileNameScreens, PickedFileTwoSameAsFileOneShowsThePromptAgain) {
  // The list: ParentDir, a.txt, b.txt. a.txt picked for file 2 is file 1 itself.
  const auto r =
      Play(Run({"a.txt"}, {Key(KeyF1), Key(KeyDown), Key(KeyEnter), Snap(), Key(KeyEsc)}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "picked_file_two_same_as_file_one");
}

}  // namespace
