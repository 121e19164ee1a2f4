// N and K as the user sees them: the box of the patterns, a pattern that does not compile, Esc,
// and "*" passing over what the patterns and the case rule leave out.
#include <string>

#include "screens/fixture.h"

namespace {

class PatternScreens : public ScreenTest {
 protected:
  // Two logs that differ by their time stamps everywhere and by the case of line 30, and in
  // earnest at line 40.
  void WriteLogs() {
    std::string a, b;
    for (int i = 1; i <= 50; ++i) {
      const std::string n = std::to_string(i);
      a += "12:00:" + std::string(i < 10 ? "0" : "") + n + " event " + n + "\n";
      b += "13:14:" + std::string(i < 10 ? "0" : "") + n + (i == 30 ? " EVENT " : " event ") +
           (i == 40 ? "forty" : n) + "\n";
    }
    Write("a.log", a);
    Write("b.log", b);
  }
};

// The pattern typed into the box, Enter, and Enter on the empty next line to take the list.
std::vector<ScriptStep> TypePattern(const std::string& pattern) {
  std::vector<ScriptStep> steps{Key('N')};
  Append(steps, Keys(pattern));
  steps.push_back(Key(KeyEnter));
  steps.push_back(Key(KeyEnter));
  return steps;
}

// The upper file's line number in its frame.
std::string UpperLine(const ScreenSnapshot& shot) {
  return Cells(shot, 9, 1, 6);
}

TEST_F(PatternScreens, StarPassesOverWhatThePatternsAndTheCaseLeaveOut) {
  WriteLogs();
  // Without rules "*" stops on the first line; with the time stamps left out on line 30 (the
  // case); with the case ignored too, on line 40.
  std::vector<ScriptStep> script{Key('*'), Snap(), Key('T')};
  Append(script, TypePattern("^[0-9:]+"));
  Append(script,
         {Key('*'), Snap(), Key('K'), Key('*'), Snap(), Key('K'), Key('T'), Key('N'), Snap()});
  const auto r = Play(Run({"-x", "a.log", "b.log"}, script));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_EQ(UpperLine(r.snapshots[0]), "     1");
  EXPECT_EQ(UpperLine(r.snapshots[1]), "    30");
  EXPECT_EQ(UpperLine(r.snapshots[2]), "    40");
  // The box shows the list it holds.
  EXPECT_PICTURE(r.snapshots[3], "patterns_box");
}

TEST_F(PatternScreens, ARefusedPatternAndEscKeepTheOldList) {
  WriteLogs();
  std::vector<ScriptStep> script = TypePattern("^[0-9:]+");
  // A second pattern that does not compile is refused with the library's words...
  script.push_back(Key('N'));
  script.push_back(Key(KeyEnter));
  Append(script, Keys("(unclosed"));
  Append(script, {Key(KeyEnter), Key(KeyEnter), Snap()});
  script.push_back(Key(KeyEsc));
  // ...and one left with Esc is not taken either.
  script.push_back(Key('N'));
  Append(script, Keys("x"));
  script.push_back(Key(KeyEsc));
  Append(script, {Key('T'), Key('*'), Snap()});
  const auto r = Play(Run({"-x", "a.log", "b.log"}, script));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_NE(RowText(r.snapshots[0], 11).find("Pattern refused: "), std::string::npos)
      << RowText(r.snapshots[0], 11);
  EXPECT_NE(RowText(r.snapshots[0], 11).find("missing closing parenthesis"), std::string::npos)
      << RowText(r.snapshots[0], 11);
  EXPECT_EQ(UpperLine(r.snapshots[1]), "    30");
}

}  // namespace
