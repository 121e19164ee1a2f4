// The line editor's states as the user sees them. No command of the program opens the editor on
// its own yet, so each picture is the editor run on a stage of its own: a box holding one field.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screens/scenario.h"
#include "shell/support_files.h"
#include "ui/help.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

namespace {

constexpr KeyCode CtrlJ = 10;

// One field on the stage and the keys typed into it; the picture is taken when the editor has
// returned (the keys end with Enter or Esc, which change nothing on the screen).
struct Stage {
  const char* picture;
  int width;
  std::string text;
  std::vector<KeyCode> keys;
};

// The screen as it stands now, as the scenarios record it.
ScreenSnapshot TakeSnapshot() {
  ScreenSnapshot shot;
  shot.rows = ConsoleRows;
  shot.cells.assign(VideoMemory, VideoMemory + ConsoleRows * VideoCols * 2);
  shot.cursorX = WindowLeft() + WhereX() - 1;
  shot.cursorY = WindowTop() + WhereY() - 1;
  return shot;
}

// A box on rows 10..14 with the field at column 3 of its second interior row; a 76-column
// field gets the chart's page 0 above and a box on rows 21..25, as under the ASCII chart.
void SetStage(const Stage& s) {
  UseMainColours();
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  ClrScr();
  if (s.width == 76) {
    Paths.ChartPath = std::string(MP_SUPPORT_BUILD_DIR) + "/MirrPane.ASC";
    ShowScreenPage(Paths.ChartPath, 0);
    DrawBox(1, 21, 80, 25, "[ Width 76 ]", HelpFore(), HelpBack());
    GotoXY(2, 2);
  } else {
    const std::string title = "[ Width " + std::to_string(s.width) + " ]";
    DrawBox(5, 10, 5 + s.width + 5, 14, title, HelpFore(), HelpBack());
    GotoXY(3, 2);
  }
}

// Runs the editor in a child process, so that this run's keys do not stay behind in the test
// process for the scenarios, and compares what it left on the screen with the picture.
std::string ShowEditor(const Stage& s) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    Headless = true;
    Console.ScreenRows = 25;
    SetTextMode(25);
    Console.ScreenBytes = 25 * 160;
    for (KeyCode k : s.keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
    SetStage(s);
    std::string text = s.text;
    bool escaped = false;
    EditLine(text, s.width, escaped);
    const std::string diff = ComparePicture(TakeSnapshot(), s.picture);
    for (size_t done = 0; done < diff.size();) {
      const ssize_t n = write(fds[1], diff.data() + done, diff.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string diff;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    diff.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the editor's run crashed";
  return diff;
}

const Stage Stages[] = {
    // Entered with "A" as the file prompt does after the first key; B and C typed.
    {"editor_typed_after_text", 35, "A", {'B', 'C', KeyEnter}},
    // Fifteen characters fill the field; the sixteenth replaces the last, the cursor stays on it.
    {"editor_full_field",
     15,
     "",
     {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', 'A', 'B', 'C', 'D', 'E', 'F', KeyEnter}},
    // End on a full field puts the cursor one past it, where a typed X shows nothing.
    {"editor_full_field_after_end", 15, "123456789ABCDEF", {KeyEnd, 'X', KeyEnter}},
    // Ctrl-Left from the W of "ONE, TWO" goes to the T.
    {"editor_word_left", 30, "ONE, TWO", {KeyLeft, KeyLeft, KeyCtrlLeft, KeyEnter}},
    // A Tab and a Ctrl-J are typed as characters and shown as their glyphs.
    {"editor_control_characters", 30, "a", {KeyTab, CtrlJ, 'b', KeyEnter}},
    // Esc after typing: the text stays as typed.
    {"editor_escaped", 30, "", {'h', 'i', KeyEsc}},
    // A text longer than the field, after End: its last characters and the cursor after them.
    {"editor_long_text_end",
     30,
     "01 23 45 67 89 AB CD EF 01 23 45 67 89 AB CD",
     {KeyEnd, KeyEnter}},
    // PgDn in the chart field shows chart page 1 above it; PgUp from page 0 shows page 2.
    {"editor_chart_page_down", 76, "20 09", {KeyPgDn, KeyEnter}},
    {"editor_chart_page_up", 76, "20 09", {KeyPgUp, KeyEnter}},
};

TEST(LineEditorScreens, EditorStates) {
  for (const Stage& s : Stages) EXPECT_EQ(ShowEditor(s), "") << s.picture;
}

}  // namespace
