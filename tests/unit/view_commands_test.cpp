/*
 * Feeds scripted keys to ConfigCommand and checks the reload flags, the state of both windows and
 * the text left on the screen. Each pass first sets Modes and Comparison to known values, then
 * queues the keys, runs the command and compares. After the call Modes holds the new settings, so
 * the later checks read the view and width from there.
 */
#include "commands/view_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "platform/headless.h"
#include "unit/screen_probe.h"
#include "windows/file_window.h"

namespace {

class ConfigCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Modes = {};
    Comparison = {};
    StartPatternScreen();
  }
  void TearDown() override {
    Modes = {};
    Comparison = {};
    Console = {};
  }
};

// Looks at each row by itself, so text running over two rows is not found.
bool ScreenShows(const std::string& text) {
  for (int y = 1; y <= 25; ++y)
    if (RowText(y).find(text) != std::string::npos) return true;
  return false;
}

// The configuration key ends in a reload when the files must be read another way; the note
// stays on the screen while they are reopened.
TEST_F(ConfigCommandTest, AViewOrHexWidthChangeReloadsWithItsNote) {
  struct Case {
    const char* name;
    bool ascii;
    int hexWidth;
    std::vector<KeyCode> keys;  // on the configuration screen
    const char* note;           // "" for a reload without a note
    int markOffset;
  };
  // Both 'x' and 'X' switch the view and 'c' changes the width; KeyEsc ends each script. A width
  // change alone has no note.
  const Case cases[] = {
      {"text to hex", true, 24, {'x', KeyEsc}, "Changing to Hex Mode...", 1},
      {"hex to text", false, 24, {'X', KeyEsc}, "Changing to ASCII Mode...", 0},
      {"hex width in hex view", false, 24, {'c', KeyEsc}, "", 1},
      {"view and width", false, 80, {'x', 'c', KeyEsc}, "Changing to ASCII Mode...", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Modes.AsciiMode = c.ascii;
    Modes.HexWidth = c.hexWidth;
    // The pass before left both flags true.
    Comparison.ReloadRequested = Comparison.KeyLoopDone = false;
    // Neither 0 nor 1, so a mark offset left untouched fails the check.
    Comparison.MarkOffset = 5;
    for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo}) {
      w->cursorColumn = 7;
      w->lastByteIndex = 3;
    }
    for (KeyCode k : c.keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
    ConfigCommand();
    EXPECT_TRUE(Comparison.ReloadRequested);
    EXPECT_TRUE(Comparison.KeyLoopDone);
    EXPECT_FALSE(Console.ConfigActive);
    EXPECT_EQ(Comparison.MarkOffset, c.markOffset);
    if (*c.note) {
      const int length = static_cast<int>(std::string(c.note).size());
      // Centred in 70 columns from column 5: the 23 characters of the hex note start at 5 + 47 / 2
      // = 28 and end at 50.
      const int x = 5 + (70 - length) / 2;
      EXPECT_EQ(RowText(9, 5, 20), Cp437("╒[ Information ]"));
      EXPECT_EQ(RowText(11, x, x + length - 1), c.note);
    } else {
      EXPECT_FALSE(ScreenShows("Changing to"));
      EXPECT_TRUE(ScreenShows("Configuration Function"));
    }
    if (!Modes.AsciiMode)
      for (FileWindow* w : {&Comparison.WindowOne, &Comparison.WindowTwo}) {
        EXPECT_EQ(w->cursorColumn, 0);
        // The width in force after the call, which may differ from c.hexWidth.
        EXPECT_EQ(w->lastByteIndex, Modes.HexWidth);
      }
  }
}

}  // namespace
