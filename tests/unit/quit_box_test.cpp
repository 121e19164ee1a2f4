/*
 * Queues scripted keys, runs ConfirmQuit on a headless screen, then checks its return value, the
 * keys it consumed, the bells and the text still on screen after it returns. The fixture resets
 * the global modes, console and 25-row text mode around each test.
 */
#include "ui/quit_box.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/screen.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"

namespace {

class QuitBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless = true;
    Modes = {};
    Console = {};
    SetTextMode(25);
    Modes.BellOn = true;
  }
  void TearDown() override {
    Modes = {};
    Console = {};
    SetTextMode(25);
  }
  void Script(std::initializer_list<KeyCode> keys) {
    // Appends, so successive calls queue their keys in call order.
    for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
  }
};

TEST_F(QuitBoxTest, TheAnswerIsShownInTheBrackets) {
  struct Case {
    const char* name;
    std::vector<KeyCode> keys;
    bool quits;
    uint8_t shown;
    long bells;
  };
  const Case cases[] = {
      {"Enter takes the default", {KeyEnter}, true, 'Y', 0},
      {"y", {'y'}, true, 'Y', 0},
      {"n", {'n'}, false, 'N', 0},
      {"N", {'N'}, false, 'N', 0},
      {"Esc", {KeyEsc}, false, 27, 0},
      {"other keys beep", {'x', KeyF1, 'n'}, false, 'N', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The bell count runs on across cases, so only the difference is compared.
    const long bells = BellsSoFar();
    for (KeyCode k : c.keys) Script({k});
    Script({'z'});  // must remain unread
    EXPECT_EQ(ConfirmQuit(), c.quits);
    // Getting 'z' here shows the box took exactly its own keys, and removes it before the next
    // case.
    EXPECT_EQ(HeadlessReadKey().code, 'z');
    EXPECT_EQ(BellsSoFar() - bells, c.bells);
    EXPECT_EQ(RowText(9, 26, 54), "  Confirm Quitting (Y/N) [" + std::string(1, c.shown) + "] ");
    EXPECT_EQ(TextAttr, MainBack() << 4 | MainFore());
  }
}

TEST_F(QuitBoxTest, TheBoxSitsInTheMiddleOfTallScreens) {
  for (int rows : {25, 43, 49}) {
    SCOPED_TRACE(rows);
    Console.ScreenRows = rows;
    SetTextMode(rows);
    Script({KeyEnter});
    ConfirmQuit();
    // Half the extra rows go above the box: 43 rows give 7 + 9 = 16.
    const int top = 7 + (rows - 25) / 2;
    EXPECT_EQ(RowText(top, 25, 34), Cp437("╒[ Quit ]═"));
    EXPECT_EQ(CharAt(55, top + 4), 190);
  }
}

}  // namespace
