// In the hex view, with a Shift key held, the keypad's digits and its Home, End, PgUp and PgDn keys
// act as their Ctrl forms (keypad 4 and 6 come from a terminal as Shift-Left and Shift-Right): each
// remap leaves the screen exactly as its Ctrl key does, and that key moves something.
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

class ShiftKeypadScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("first file line with some text on it", 600));
    Write("b.txt", NumberedLines("second file line with some text on it", 600));
  }
  // The screen after a prelude that leaves room to move both ways, then `last`.
  ScreenSnapshot After(ScriptStep last) {
    std::vector<ScriptStep> script;
    for (KeyCode k : {KeyCtrlEnd, KeyCtrlEnd, KeyCtrlPgDn, KeyCtrlPgDn, KeyCtrlRight, KeyCtrlRight})
      script.push_back(Key(k));
    script.push_back(Snap());
    script.push_back(last);
    script.push_back(Snap());
    const auto r = Play(Run({"a.txt", "b.txt"}, script));
    EXPECT_EQ(r.snapshots.size(), 2u);
    if (r.snapshots.size() != 2) return {};
    before = r.snapshots[0];
    return r.snapshots[1];
  }
  ScreenSnapshot before;
};

bool SameScreen(const ScreenSnapshot& a, const ScreenSnapshot& b) {
  return a.cells == b.cells && a.cursorX == b.cursorX && a.cursorY == b.cursorY &&
         a.bells == b.bells;
}

TEST_F(ShiftKeypadScreens, EachRemapActsAsItsCtrlKey) {
  const struct {
    KeyCode key;
    KeyCode ctrlForm;
    const char* name;
  } remaps[] = {
      {'4', KeyCtrlLeft, "Shift-4"},        {'6', KeyCtrlRight, "Shift-6"},
      {'7', KeyCtrlHome, "Shift-7"},        {KeyHome, KeyCtrlHome, "Shift-Home"},
      {'1', KeyCtrlEnd, "Shift-1"},         {KeyEnd, KeyCtrlEnd, "Shift-End"},
      {'9', KeyCtrlPgUp, "Shift-9"},        {KeyPgUp, KeyCtrlPgUp, "Shift-PgUp"},
      {'3', KeyCtrlPgDn, "Shift-3"},        {KeyPgDn, KeyCtrlPgDn, "Shift-PgDn"},
      {KeyLeft, KeyCtrlLeft, "Shift-Left"}, {KeyRight, KeyCtrlRight, "Shift-Right"},
  };
  for (const auto& r : remaps) {
    SCOPED_TRACE(r.name);
    const ScreenSnapshot shifted = After(Key(r.key, ShiftLeft));
    const ScreenSnapshot ctrl = After(Key(r.ctrlForm));
    EXPECT_TRUE(SameScreen(shifted, ctrl));
    EXPECT_FALSE(SameScreen(ctrl, before)) << "the Ctrl key moved nothing";
  }
}

}  // namespace
