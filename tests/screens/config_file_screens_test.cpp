// The configuration file's boxes and the ignore-list editor, each run on its own on the screen
// that the program has when it calls them.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "config/config_file.h"
#include "config/ignore_list.h"
#include "display/screen_layout.h"
#include "platform/video.h"
#include "screens/fixture.h"
#include "ui/screen.h"

namespace {

// The screen start-up has when it reads the configuration: 25 rows, cleared, 7 on 0.
void StartScreen() {
  SetTextMode(25);
  Console.ScreenRows = 25;
  SetGeometry(ScreenCols, Console.ScreenRows);
  TextAttr = 7;
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
}

// A screen with text on it, so that a restored screen can be told from a cleared one.
void StartScreenWithText() {
  StartScreen();
  for (int y = 2; y <= 24; y += 2) {
    GotoXY(3, y);
    WriteText("The screen under the box, row " + std::to_string(y));
  }
}

class ConfigFileScreens : public ScreenTest {
 protected:
  // Runs the routine on its own and fails the test when the run crashed or hung.
  ScenarioResult PlayRoutine(const Scenario& scenario, void (*routine)()) {
    ScenarioResult r = RunRoutine(scenario, routine);
    EXPECT_EQ(r.failure, "");
    return r;
  }
  std::string FileText(const std::string& name) {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ConfigFileScreens, TheLoadingBoxListsTwoBadLines) {
  Write("MirrPane.cnf",
        "14\r\n1\r\n0\r\n7\r\n40\r\n7\r\nFalse\r\nASCII\r\n24\r\nTrue\r\n09 20\r\nFalse\r\n"
        "Turbo\r\nR\r\nP\r\nTrue\r\n");
  // The box with its reports stays until a key, so that the reports reach the terminal: the
  // key is read (the snapshot after it is taken at the end of the run).
  const auto r = PlayRoutine(Run({}, {Snap(), Key(KeyEnter), Snap()}), [] {
    StartScreen();
    LoadConfig("MirrPane.cnf");
  });
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_NE(RowText(r.snapshots[0], 11).find("Error reading Video Speed, nothing changed..."),
            std::string::npos);
  EXPECT_PICTURE(r.snapshots[0], "config_loading_two_bad_lines");
}

TEST_F(ConfigFileScreens, TheWriteErrorBoxWaitsForAKeyAndTheOldScreenComesBack) {
  const auto r = PlayRoutine(Run({}, {Snap(), Key(KeyEnter)}), [] {
    StartScreenWithText();
    // The directory does not exist: no temporary file can be made beside the file.
    Paths.ConfigPath = "missing/MirrPane.cnf";
    WriteConfig();
  });
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "config_write_error");
  EXPECT_EQ(RowText(r.final, 10).substr(0, 34), "  The screen under the box, row 10");
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(ConfigFileScreens, AWriteReplacesTheFileAndTheScreenComesBack) {
  Write("MirrPane.cnf", "old\r\n");
  const auto r = PlayRoutine(Run({}, {}), [] {
    StartScreenWithText();
    Paths.ConfigPath = "MirrPane.cnf";
    WriteConfig();
  });
  EXPECT_EQ(FileText("MirrPane.cnf").substr(0, 43), " 7      Main Screen foreground color (0-15)");
  EXPECT_EQ(RowText(r.final, 10).substr(0, 34), "  The screen under the box, row 10");
}

// The editor as the configuration screen opens it: the screen saved and the set shown.
void OpenIgnoreEditor() {
  StartScreen();
  Paths.ChartPath = MP_SUPPORT_BUILD_DIR "/MirrPane.ASC";
  UseMainColours();
  Modes.IgnoreText = FormatIgnoreSet(Modes.IgnoreSet);
  EditIgnoreList(Modes.IgnoreSet, Modes.IgnoreText);
}

TEST_F(ConfigFileScreens, TheIgnoreEditorPagesTheChart) {
  const auto r = PlayRoutine(Run({}, {Snap(), Key(KeyPgDn), Snap(), Key(KeyPgDn), Snap(),
                                      Key(KeyPgDn), Snap(), Key(KeyEnter)}),
                             OpenIgnoreEditor);
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[0], "ignore_editor_chart_0");
  EXPECT_PICTURE(r.snapshots[1], "ignore_editor_chart_1");
  EXPECT_PICTURE(r.snapshots[2], "ignore_editor_chart_2");
  // After page 2 comes page 0 again.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[0].cells);
}

}  // namespace
