// The directory pick list and the file viewer, driven through the frame a file prompt draws.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "filesel/pick_list.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "screens/fixture.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

constexpr const char* FrameTitle =
    "[ Arrow Keys=>Move Cursor ]\xCD[ \x11\xC4\xD9=> Select file ]\xCD[<Space>=>Enter directly ]";
constexpr const char* FrameDivider =
    "\xC6\xCD\xCD[ File Number One ]\xCD\xCD\xCD\xCD[ [V] to View File ]\xCD\xCD\xCD\xCD"
    "[ PgUp/PgDn: change Pages ]\xCD\xCD\xB5";

// Draws what the file prompt draws before it opens the list.
void DrawPromptFrame() {
  ExplodeBox(1, 1, 80, 24, FrameTitle, MainFore(), MainBack());
  SetWindow(1, 1, 80, 25);
  GotoXY(1, 20);
  std::string divider = FrameDivider;
  divider.insert(divider.size() - 1, 80 - divider.size(), '\xCD');
  WriteText(divider);
  SetWindow(1, 1, 78, 25);
  GotoXY(22, 23);
  WriteText("<Press [Esc] to Exit Mirrorpane>");
  GotoXY(20, 22);
  WriteText("Enter File One to Compare:              ");
  GotoXY(48, 22);
  UseHiliteColours();
  WriteText("<wait>  ");
  UseMainColours();
}

// The child's program in these scenarios: the list opened again and again as the prompt opens
// it, each result written on the last row, until Esc.
int PickListProgram(int, char**) {
  SetTextMode(25);
  Console.ScreenRows = 25;
  Console.ScreenBytes = 25 * 160;
  Modes.BellOn = true;
  Paths.CurrentDir = CurrentDirectory();
  Paths.StartDir = Paths.CurrentDir;
  Paths.HomeDriveDir = Paths.CurrentDir;
  MakeListSpec();
  for (;;) {
    DrawPromptFrame();
    std::string name;
    bool cancelled = false;
    PickFile(Paths.ListSpec, name, cancelled);
    // The result and the process's directory go onto the first rows, over the frame.
    SetWindow(1, 1, 80, 4);
    UseMainColours();
    ClrScr();
    const bool singleFile = name.rfind("/1", 0) == 0;
    WriteText(cancelled ? "cancelled" : "picked " + (singleFile ? name : Paths.ListDir + name));
    WriteText("\r\ncwd " + CurrentDirectory());
    if (cancelled) HeadlessEnd(0);
    GetKey();
  }
}

class PickListScreens : public ScreenTest {
 protected:
  ScenarioResult PlayList(const std::vector<ScriptStep>& script) {
    Scenario s = Run({}, script);
    s.entry = PickListProgram;
    return Play(s);
  }
  void MakeDir(const std::string& name) { std::filesystem::create_directories(dir + "/" + name); }
  // Row 2 and the volume row name the file system the test runs on; they are checked here and
  // replaced by fixed text, so that the pictures are the same everywhere.
  static void ExpectFileSystemRows(ScreenSnapshot& shot, const std::string& listed,
                                   int volumeRow = 25) {
    const std::string mount = MountPointOf(listed);
    std::string label = VolumeLabelOf(listed);
    if (label.empty()) label = "No Volume Label";
    const std::string head = "Space remaining on " + mount + ":  ";
    EXPECT_EQ(Cells(shot, 23, 2, static_cast<int>(head.size())), head);
    const char unit = static_cast<char>(shot.cells[((2 - 1) * 80 + 23 + head.size() + 5 - 1) * 2]);
    EXPECT_NE(std::string("KMGTPE").find(unit), std::string::npos);
    const std::string volume = "* * Disk " + mount + ": has a Volume Label of:  " + label + " * *";
    EXPECT_NE(RowText(shot, volumeRow).find(volume), std::string::npos) << RowText(shot, volumeRow);
    Place(shot, 2, 2, std::string(78, ' '));
    Place(shot, 23, 2, "Space remaining on /mnt:  12345K");
    const std::string fixed = "* * Disk /mnt: has a Volume Label of:  No Volume Label * *";
    Place(shot, 2, volumeRow, std::string(77, ' '));
    Place(shot, (78 - static_cast<int>(fixed.size())) / 2, volumeRow, fixed);
  }
  // Puts characters into a snapshot from (x, y) on, leaving the attributes.
  static void Place(ScreenSnapshot& shot, int x, int y, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i)
      shot.cells[((static_cast<size_t>(y) - 1) * 80 + static_cast<size_t>(x) - 1 + i) * 2] =
          static_cast<uint8_t>(text[i]);
  }
  // What the program wrote after the list returned: the first rows, joined, blanks trimmed.
  static std::string Result(const ScreenSnapshot& shot) {
    std::string text;
    for (int y = 1; y <= 4; ++y) {
      std::string row = RowText(shot, y);
      row.erase(row.find_last_not_of(' ') + 1);
      text += (y > 1 && row.rfind("cwd", 0) == 0 ? " " : "") + row;
    }
    return text;
  }
  // The directory of the scenario as the pick list shows it.
  std::string Listed(const std::string& sub = "") const {
    return sub.empty() ? dir : dir + "/" + sub;
  }
  // The usual directory: subdirectories, 60 numbered files, a program, a large file, a text to
  // view and a name with an accent; ParentDir and 67 entries make two pages.
  void WriteTree() {
    MakeDir("alpha/deeper");
    MakeDir("empty");
    Write("alpha/inner.txt", "inner\n");
    Write("alpha/zeta.c", "int main;\n");
    const int sizes[] = {0, 999, 1000, 12345};
    for (int i = 1; i <= 60; ++i) {
      const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
      Write("file" + n + ".txt", std::string(i <= 4 ? sizes[i - 1] : i * 700, 'x'));
    }
    Write("README.md", "read me\n");
    Write("game.exe", std::string(3000, '\x90'));
    Write("big.iso", "");
    std::filesystem::resize_file(dir + "/big.iso", 5000000000ULL);
    Write("notes.txt", NumberedLines("a note on the line", 40));
    Write("caf\xC3\xA9.txt", "accent\n");
  }
};

TEST_F(PickListScreens, FilesDirectoriesAndTwoPages) {
  WriteTree();
  auto r = PlayList({Snap(), Key(KeyPgDn), Snap(), Key(KeyPgDn), Key(KeyPgUp), Key(KeyPgUp),
                     Key('x'), Key(KeyEsc)});
  ASSERT_EQ(r.snapshots.size(), 2u);
  ExpectFileSystemRows(r.snapshots[0], Listed());
  EXPECT_PICTURE(r.snapshots[0], "pick_list_page_one");
  ExpectFileSystemRows(r.snapshots[1], Listed());
  EXPECT_PICTURE(r.snapshots[1], "pick_list_page_two");
  // PgDn on the last page, PgUp on the first and a key without a meaning beep.
  EXPECT_EQ(r.final.bells - r.snapshots[1].bells, 3);
  EXPECT_EQ(Result(r.final), "cancelled cwd " + Listed());
  EXPECT_TRUE(r.programEnded);
}

// A first page filled exactly has no page after it: PgDn beeps and the page stays; one entry
// more makes a second page, which PgDn shows.
TEST_F(PickListScreens, PgDnTurnsToASecondPageOnlyWhenThereIsOne) {
  struct Case {
    int files;  // besides ParentDir
    const char* pageField;
    long bells;
  };
  const Case cases[] = {{63, "[Pg  1/ 1]", 1}, {64, "[Pg  2/ 2]", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files);
    std::filesystem::remove_all(dir);
    MakeDir("");
    for (int i = 1; i <= c.files; ++i) Write("f" + std::to_string(100 + i), "");
    auto r = PlayList({Snap(), Key(KeyPgDn), Snap(), Key(KeyEsc)});
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].bells - r.snapshots[0].bells, c.bells);
    std::string screen;
    for (int y = 1; y <= 25; ++y) screen += RowText(r.snapshots[1], y) + "\n";
    EXPECT_NE(screen.find(c.pageField), std::string::npos) << screen;
  }
}

TEST_F(PickListScreens, SubdirectoryParentDirAndTheRememberedDirectory) {
  WriteTree();
  std::vector<ScriptStep> script = {Key(KeyDown), Key(KeyDown),  Key(KeyEnter), Snap(),
                                    Key(KeyDown), Key(KeyDown),  Key(KeyEnter), Snap(),
                                    Key('k'),     Snap(),        Key(KeyEnter), Snap(),
                                    Key(KeyEnd),  Key(KeyEnter), Snap(),        Key(KeyEsc)};
  auto r = PlayList(script);
  ASSERT_EQ(r.snapshots.size(), 5u);
  ExpectFileSystemRows(r.snapshots[0], Listed("alpha"));
  EXPECT_PICTURE(r.snapshots[0], "pick_list_subdirectory");
  // The name picked in the subdirectory; the process's own directory stays where it was.
  EXPECT_EQ(Result(r.snapshots[1]), "picked " + Listed() + "/alpha/inner.txt cwd " + Listed());
  // The next call lists the directory last listed; ParentDir returns in one step.
  EXPECT_EQ(Cells(r.snapshots[2], 3, 4, 17), Cells(r.snapshots[0], 3, 4, 17));
  EXPECT_EQ(Cells(r.snapshots[2], 3, 4, 17), "deeper/     <Dir>");
  EXPECT_EQ(Cells(r.snapshots[3], 3, 4, 17), "README.md      1K");
  EXPECT_EQ(Result(r.snapshots[4]), "picked " + Listed() + "/file58.txt cwd " + Listed());
}

TEST_F(PickListScreens, AnEmptyDirectoryListsParentDirAlone) {
  WriteTree();
  std::vector<ScriptStep> script;
  for (int i = 0; i < 5; ++i) script.push_back(Key(KeyDown));
  Append(script, {Key(KeyEnter), Snap(), Key('V'), Key(KeyRight), Key(KeyPgDn), Snap(),
                  Key(KeyEnter), Snap(), Key(KeyEsc)});
  auto r = PlayList(script);
  ASSERT_EQ(r.snapshots.size(), 3u);
  ExpectFileSystemRows(r.snapshots[0], Listed("empty"));
  EXPECT_PICTURE(r.snapshots[0], "pick_list_empty_directory");
  // V on a directory and PgDn beep; Right stays on the one entry.
  EXPECT_EQ(r.snapshots[1].bells - r.snapshots[0].bells, 2);
  EXPECT_EQ(Cells(r.snapshots[1], 3, 3, 17), Cells(r.snapshots[0], 3, 3, 17));
  EXPECT_EQ(Cells(r.snapshots[2], 3, 4, 17), "README.md      1K");
}

TEST_F(PickListScreens, Viewer) {
  WriteTree();
  auto r = PlayList({Key(KeyPgDn), Key(KeyEnd), Key('v'), Snap(), Key(' '), Key(' '), Snap(),
                     Key(' '), Snap(), Key(KeyEsc)});
  ASSERT_EQ(r.snapshots.size(), 3u);
  ExpectFileSystemRows(r.snapshots[0], Listed());
  EXPECT_PICTURE(r.snapshots[0], "viewer_first_screenful");
  ExpectFileSystemRows(r.snapshots[1], Listed());
  EXPECT_PICTURE(r.snapshots[1], "viewer_end_and_closing_prompt");
  // Back in the list, the screen is as it was before V.
  EXPECT_EQ(Cells(r.snapshots[2], 1, 22, 80).substr(4, 42),
            "  To select this filename, press [\x11\xC4\xD9]==> ");
  EXPECT_EQ(Cells(r.snapshots[2], 47, 22, 9), "notes.txt");
  EXPECT_EQ(r.final.bells, 0);
}

// The wheel moves the highlight as Up and Down do, a notch an entry; a click does nothing, and
// neither sounds the bell.
TEST_F(PickListScreens, TheWheelMovesTheHighlightAsUpAndDown) {
  WriteTree();
  auto r =
      PlayList({Snap(), Mouse(KeyWheelDown, 30, 5), Mouse(KeyWheelDown, 30, 5), Snap(), Key(KeyUp),
                Key(KeyUp), Snap(), Key(KeyDown), Key(KeyDown), Snap(), Mouse(KeyWheelUp, 30, 5),
                Mouse(KeyWheelUp, 30, 5), Mouse(KeyLeftClick, 3, 6), Snap(), Key(KeyEsc)});
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_NE(r.snapshots[1].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.snapshots[2].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[1].cells);
  EXPECT_EQ(r.snapshots[4].cells, r.snapshots[0].cells);
  EXPECT_EQ(r.final.bells, 0);
}

// The viewer reads forward only: the wheel turned down turns the page as Down (any key but Esc)
// does; turned up, or a click, leaves the page as it is.
TEST_F(PickListScreens, TheWheelTurnedDownTurnsTheViewersPage) {
  WriteTree();
  const std::vector<ScriptStep> toViewer{Key(KeyPgDn), Key(KeyEnd), Key('v'), Snap()};
  std::vector<ScriptStep> wheel = toViewer;
  Append(wheel, {Mouse(KeyWheelUp, 40, 10), Mouse(KeyLeftClick, 40, 10), Snap(),
                 Mouse(KeyWheelDown, 40, 10), Snap(), Key(KeyEsc), Key(KeyEsc)});
  std::vector<ScriptStep> keys = toViewer;
  Append(keys, {Key(KeyDown), Snap(), Key(KeyEsc), Key(KeyEsc)});
  const auto byWheel = PlayList(wheel);
  const auto byKeys = PlayList(keys);
  ASSERT_EQ(byWheel.snapshots.size(), 3u);
  ASSERT_EQ(byKeys.snapshots.size(), 2u);
  EXPECT_EQ(byWheel.snapshots[1].cells, byWheel.snapshots[0].cells);
  EXPECT_NE(byWheel.snapshots[2].cells, byWheel.snapshots[0].cells);
  // The view window and the prompts below it (the row above tells the free space, which may
  // change between the runs).
  for (int y = 3; y <= 23; ++y)
    EXPECT_EQ(RowText(byWheel.snapshots[2], y), RowText(byKeys.snapshots[1], y)) << y;
  EXPECT_EQ(byWheel.final.bells, 0);
}

TEST_F(PickListScreens, ProgramFilesAreNotViewed) {
  WriteTree();
  auto r = PlayList(
      {Key(KeyPgDn), Key(KeyEnd), Key(KeyUp), Key('V'), Snap(), Key(' '), Snap(), Key(KeyEsc)});
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[0].bells, 1);
  ExpectFileSystemRows(r.snapshots[0], Listed());
  EXPECT_PICTURE(r.snapshots[0], "pick_list_exe_refusal");
  EXPECT_EQ(Cells(r.snapshots[1], 47, 22, 8), "game.exe");
  EXPECT_EQ(RowText(r.snapshots[1], 22).find("Cannot View"), std::string::npos);
}

TEST_F(PickListScreens, AVeryLargeDirectoryEndsWithAndMore) {
  // The list reads the first 10,000 names the directory gives, in its own order, which depends on
  // the file system: the names differ only past the 13 characters the list shows of them.
  for (int i = 0; i < 10001; ++i) Write("entry-number-" + std::to_string(100000 + i), "");
  std::vector<ScriptStep> script;
  for (int i = 0; i < 156; ++i) script.push_back(Key(KeyPgDn));
  Append(script, {Key(KeyEnd), Key(KeyEnter), Snap(), Key(KeyEsc)});
  auto r = PlayList(script);
  ASSERT_EQ(r.snapshots.size(), 1u);
  // ParentDir, 10,000 names and the overflow entry, which cannot be chosen.
  EXPECT_EQ(r.snapshots[0].bells, 1);
  ExpectFileSystemRows(r.snapshots[0], Listed());
  EXPECT_PICTURE(r.snapshots[0], "pick_list_and_more");
}

// On the smallest screen the list, opened from the file prompt of the whole program, has one
// row of entries fewer: pages of four columns of fifteen. Every row below the entries stands one
// row higher, and the viewer shows one line less of each screenful there.
TEST_F(PickListScreens, TwentyFourRowsHaveOneRowOfEntriesFewer) {
  WriteTree();
  constexpr int Rows = 24, VolumeRow = 24;
  std::vector<ScriptStep> script{
      Key(KeyF1),   Snap(), Key(KeyRight), Key(KeyRight), Key(KeyRight), Snap(),
      Key(KeyPgDn), Snap(), Key(KeyEnd),   Key('v'),      Snap(),        Key(' '),
      Key(' '),     Snap(), Key(' '),      Snap(),        Key(KeyEsc)};
  auto r = Play(Run({}, script, Rows));
  ASSERT_EQ(r.snapshots.size(), 6u);
  for (ScreenSnapshot& shot : r.snapshots) {
    ASSERT_EQ(shot.rows, Rows);
    ExpectFileSystemRows(shot, Listed(), VolumeRow);
  }
  EXPECT_PICTURE(r.snapshots[0], "pick_list_page_one_24");
  // Three columns to the right of ParentDir is entry 45 (file40.txt), the last column's first.
  EXPECT_EQ(Cells(r.snapshots[1], 60, 3, 10), "file40.txt");
  EXPECT_EQ(Cells(r.snapshots[1], 47, 21, 10), "file40.txt");
  // Sixty entries to a page: the second holds the last eight of the 68.
  EXPECT_EQ(Cells(r.snapshots[2], 52, 23, 25), "[Pg  2/ 2][File:  61/ 68]");
  EXPECT_EQ(Cells(r.snapshots[2], 3, 10, 17), "notes.txt      1K");
  EXPECT_EQ(Cells(r.snapshots[2], 3, 11, 17), std::string(17, ' '));
  EXPECT_PICTURE(r.snapshots[3], "viewer_first_screenful_24");
  EXPECT_PICTURE(r.snapshots[4], "viewer_end_and_closing_prompt_24");
  // Back in the list, as it was before V.
  EXPECT_EQ(Cells(r.snapshots[5], 47, 21, 9), "notes.txt");
  EXPECT_EQ(r.final.bells, 0);
}

TEST_F(PickListScreens, SpaceTakesATypedName) {
  WriteTree();
  std::vector<ScriptStep> script = {Key(' ')};
  Append(script, Keys("typed"));
  script.push_back(Snap());
  Append(script, Keys(" x\n"));  // a blank is refused and the field is offered again
  script.push_back(Snap());
  Append(script, Keys("sub/typed.txt\n"));
  Append(script, {Snap(), Key('k'), Key(' ')});
  Append(script, Keys("/1\n"));
  Append(script, {Snap(), Key('k'), Key(' ')});
  Append(script, Keys("x"));
  script.push_back(Key(KeyEsc));
  auto r = PlayList(script);
  ASSERT_EQ(r.snapshots.size(), 4u);
  ExpectFileSystemRows(r.snapshots[0], Listed());
  EXPECT_PICTURE(r.snapshots[0], "pick_list_typed_name");
  EXPECT_EQ(r.snapshots[1].bells - r.snapshots[0].bells, 1);
  EXPECT_EQ(Cells(r.snapshots[1], 47, 22, 21),
            "\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0\xF0      ");
  EXPECT_EQ(Result(r.snapshots[2]), "picked " + Listed() + "/sub/typed.txt cwd " + Listed());
  EXPECT_EQ(Result(r.snapshots[3]), "picked /1 cwd " + Listed());
  // Esc in the field cancels, with text or without.
  EXPECT_EQ(Result(r.final), "cancelled cwd " + Listed());
}

}  // namespace
