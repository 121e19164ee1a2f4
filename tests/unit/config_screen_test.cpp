/*
 * Runs the configuration screen on scripted keys and checks what it leaves behind: the global
 * settings, the row it draws and the file it writes. The screen works on process-wide globals, so
 * the fixture copies them before a test and puts them back afterwards. Within a test nothing is
 * reset between runs, and several tests rely on that: a later run starts from the settings the
 * earlier one left. A test sets a start state, plays keys through RunScreen and then compares the
 * globals.
 */
#include "config/config_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/settings.h"
#include "base/support_paths.h"
#include "config/ignore_list.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "ui/help.h"
#include "unit/bell_probe.h"
#include "unit/screen_probe.h"

namespace {

// A control key's code is the letter's place in the alphabet, B being 2 and F 6.
constexpr KeyCode CtrlB = 2;
constexpr KeyCode CtrlF = 6;
constexpr KeyCode Sentinel = 'z';  // pushed after Esc; the screen must leave it unread

// The six colours and the highlight mode, as a case starts from or expects them.
struct Colours {
  // The case tables fill these by position, so the order matters: {7, 0, 0, 7, 0, 7, 1} is main 7
  // on 0, help 0 on 7, highlight 0 on 7, mode Reversed.
  int mainFore, mainBack, helpFore, helpBack, hiliteFore, hiliteBack, hiliteMode;
  bool operator==(const Colours&) const = default;
};

// Lists the values in the field order of Colours; a swap here would compare the wrong pairs.
Colours CurrentColours() {
  return {MainFore(), MainBack(), HelpFore(), HelpBack(), HiliteFore(), HiliteBack(), HiliteMode};
}

void SetColours(const Colours& c) {
  SetColourEntry(MainForeEntry, c.mainFore);
  SetColourEntry(MainBackEntry, c.mainBack);
  SetColourEntry(HelpForeEntry, c.helpFore);
  SetColourEntry(HelpBackEntry, c.helpBack);
  SetColourEntry(HiliteForeEntry, c.hiliteFore);
  SetColourEntry(HiliteBackEntry, c.hiliteBack);
  HiliteMode = c.hiliteMode;
}

// Lets GoogleTest print both sides of a failed comparison as colours instead of raw bytes. It is
// found by argument-dependent lookup, so it must stay in the namespace of Colours.
std::ostream& operator<<(std::ostream& out, const Colours& c) {
  return out << "main " << c.mainFore << "/" << c.mainBack << " help " << c.helpFore << "/"
             << c.helpBack << " hilite " << c.hiliteFore << "/" << c.hiliteBack << " mode "
             << c.hiliteMode;
}

class ConfigScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memcpy(savedBlock, SettingsBlock, sizeof savedBlock);
    // The order here must match the pointer array in TearDown, which restores by index.
    savedFlags = {AsciiMode, WordStarMode, IgnoreChars,   ShowSpecialChars,
                  BellOn,    SlowVideo,    ParallelScroll};
    savedHexWidth = HexWidth;
    savedHiliteMode = HiliteMode;
    savedText = IgnoreText;
    StartPatternScreen();
    ConfigActive = true;
    BellOn = true;
  }
  void TearDown() override {
    std::memcpy(SettingsBlock, savedBlock, sizeof savedBlock);
    bool* flags[] = {&AsciiMode, &WordStarMode, &IgnoreChars,   &ShowSpecialChars,
                     &BellOn,    &SlowVideo,    &ParallelScroll};
    // Entry i goes back to the flag at the same position in SetUp's list, so a new flag has to be
    // added to both.
    for (size_t i = 0; i < savedFlags.size(); ++i) *flags[i] = savedFlags[i];
    HexWidth = savedHexWidth;
    HiliteMode = savedHiliteMode;
    IgnoreText = savedText;
    ConfigActive = false;
  }

  // Runs the screen on `keys`, then the key that leaves; fails when it read fewer or more keys.
  void RunScreen(const std::vector<KeyCode>& keys, KeyCode leave = KeyEsc) {
    for (KeyCode k : keys) HeadlessScript.push_back(ScriptStep{KeyEvent{k, 0}});
    HeadlessScript.push_back(ScriptStep{KeyEvent{leave, 0}});
    // Marks where reading should stop. If the screen leaves early, the next key read is a leftover
    // of the script; if it reads on, the sentinel is already gone. Both make the check below fail.
    HeadlessScript.push_back(ScriptStep{KeyEvent{Sentinel, 0}});
    ConfigScreen();
    // This read also takes the sentinel off, so after a passing run the next one starts with an
    // empty script.
    EXPECT_EQ(HeadlessReadKey().code, Sentinel);
  }

  SettingsEntry savedBlock[SettingsEntryCount];
  std::vector<bool> savedFlags;
  int savedHexWidth = 0;
  int savedHiliteMode = 0;
  std::string savedText;
};

// H goes through these values in rising order and wraps: Normal 2 to Flashing 0, to Reversed 1, to
// Normal 2.
constexpr int Flashing = 0, Reversed = 1, Normal = 2;

// The highlight foreground is a colour 0 to 15, plus 16 while flashing. So Ctrl-F from 31 on
// background 0 reaches 16, whose colour is 0, and goes on to 17. On the way to Reversed the two
// colours swap, the new background keeping the low three bits: 12 on 1 becomes 9 on 4, as 12 is 8
// + 4 and the old background 1 gains the 8.
TEST_F(ConfigScreenTest, ColourKeysStepTheColoursOfTheActiveWindowAndTheHighlight) {
  struct Case {
    const char* name;
    Colours start;
    std::vector<KeyCode> keys;
    Colours expected;
    // Cases that leave this out still check that no key beeped.
    long bells = 0;
  };
  const Case cases[] = {
      {"F steps the main foreground", {7, 0, 0, 7, 0, 7, Reversed}, {'F'}, {8, 0, 0, 7, 0, 7, 1}},
      {"f counts as F", {7, 0, 0, 7, 0, 7, Reversed}, {'f'}, {8, 0, 0, 7, 0, 7, 1}},
      {"F wraps past the background 0 to 1", {15, 0, 0, 7, 0, 7, 1}, {'F'}, {1, 0, 0, 7, 0, 7, 1}},
      {"F skips a background in the middle", {4, 5, 0, 7, 0, 7, 1}, {'F'}, {6, 5, 0, 7, 0, 7, 1}},
      {"fifteen F from 1 come back to 1",
       {1, 0, 0, 7, 0, 7, 1},
       std::vector<KeyCode>(15, 'F'),
       {1, 0, 0, 7, 0, 7, 1}},
      {"B steps the main background", {1, 0, 0, 7, 0, 7, 1}, {'b'}, {1, 2, 0, 7, 0, 7, 1}},
      {"B wraps at 7 and skips the foreground 0",
       {0, 7, 0, 7, 0, 7, 1},
       {'B'},
       {0, 1, 0, 7, 0, 7, 1}},
      {"B compares with the whole foreground 9, not its colour 1",
       {9, 0, 0, 7, 0, 7, 1},
       {'B'},
       {9, 1, 0, 7, 0, 7, 1}},
      {"in the Help window F and B change the help colours",
       {7, 0, 0, 7, 0, 7, 1},
       {KeyRight, 'F', 'B'},
       {7, 0, 1, 0, 0, 7, 1}},
      {"back in the Main window they change the main colours again",
       {7, 0, 0, 7, 0, 7, 1},
       {KeyRight, KeyLeft, 'F'},
       {8, 0, 0, 7, 0, 7, 1}},
      {"Ctrl-F steps the highlight foreground",
       {7, 0, 0, 7, 0, 7, 1},
       {CtrlF},
       {7, 0, 0, 7, 1, 7, 1}},
      {"Ctrl-F skips the highlight background",
       {7, 0, 0, 7, 6, 7, 1},
       {CtrlF},
       {7, 0, 0, 7, 8, 7, 1}},
      {"Ctrl-F while flashing keeps the flashing bit",
       {7, 0, 0, 7, 16, 7, Flashing},
       {CtrlF},
       {7, 0, 0, 7, 17, 7, Flashing}},
      {"Ctrl-F while flashing wraps 31 past background 0",
       {7, 0, 0, 7, 31, 0, Flashing},
       {CtrlF},
       {7, 0, 0, 7, 17, 0, Flashing}},
      {"Ctrl-F outside flashing drops the flashing bit",
       {7, 0, 0, 7, 20, 7, Normal},
       {CtrlF},
       {7, 0, 0, 7, 5, 7, Normal}},
      {"Ctrl-B steps the highlight background past the foreground",
       {7, 0, 0, 7, 0, 7, 1},
       {CtrlB},
       {7, 0, 0, 7, 0, 1, 1}},
      {"Ctrl-B compares with the whole blinking foreground",
       {7, 0, 0, 7, 16, 7, Flashing},
       {CtrlB},
       {7, 0, 0, 7, 16, 0, Flashing}},
      {"H from normal to flashing sets the flashing bit",
       {7, 0, 0, 7, 0, 7, Normal},
       {'H'},
       {7, 0, 0, 7, 16, 7, Flashing}},
      {"H to flashing keeps a flashing bit already set",
       {7, 0, 0, 7, 20, 7, Normal},
       {'h'},
       {7, 0, 0, 7, 20, 7, Flashing}},
      {"H from flashing to reversed swaps, the old background made bright",
       {7, 0, 0, 7, 16, 7, Flashing},
       {'H'},
       {7, 0, 0, 7, 15, 0, Reversed}},
      {"H to reversed from a dark foreground swaps without brightening",
       {7, 0, 0, 7, 3, 5, Flashing},
       {'H'},
       {7, 0, 0, 7, 5, 3, Reversed}},
      {"H to reversed from a bright foreground keeps its colour's low bits",
       {7, 0, 0, 7, 12, 1, Flashing},
       {'H'},
       {7, 0, 0, 7, 9, 4, Reversed}},
      {"H from reversed to normal changes no colour",
       {7, 0, 0, 7, 15, 0, Reversed},
       {'H'},
       {7, 0, 0, 7, 15, 0, Normal}},
      {"H three times from normal is normal again",
       {7, 0, 0, 7, 0, 7, Normal},
       {'H', 'H', 'H'},
       {7, 0, 0, 7, 15, 0, Normal}},
      {"Enter, Up, Down and unlisted letters beep and change nothing",
       {7, 0, 0, 7, 0, 7, 1},
       {KeyEnter, KeyUp, KeyDown, 'A', 'q', KeyF2},
       {7, 0, 0, 7, 0, 7, 1},
       6},
      {"Left in the Main window beeps", {7, 0, 0, 7, 0, 7, 1}, {KeyLeft}, {7, 0, 0, 7, 0, 7, 1}, 1},
      {"Right in the Help window beeps and stays there",
       {7, 0, 0, 7, 0, 7, 1},
       {KeyRight, KeyRight, 'F'},
       {7, 0, 1, 7, 0, 7, 1},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetColours(c.start);
    // The counter runs on through the cases, so only its growth during this run counts.
    const long bells = BellsSoFar();
    RunScreen(c.keys);
    EXPECT_EQ(CurrentColours(), c.expected);
    EXPECT_EQ(BellsSoFar() - bells, c.bells);
  }
}

// Every press of F, in either window, leaves a foreground 0..15 that differs from the background.
TEST_F(ConfigScreenTest, ForegroundNeverLandsOnTheBackground) {
  for (int back = 0; back <= 7; ++back) {
    for (const bool help : {false, true}) {
      // The start must already differ from the background: 1 on background 0, otherwise 0.
      SetColours({back == 0 ? 1 : 0, back, back == 0 ? 1 : 0, back, 0, 7, Reversed});
      // Sixteen colours less the background make a cycle of 15, so 20 presses pass the wrap.
      for (int press = 0; press < 20; ++press) {
        // Each press is a run of its own and the screen opens in the Main window, so the help case
        // needs KeyRight every time.
        RunScreen(help ? std::vector<KeyCode>{KeyRight, 'F'} : std::vector<KeyCode>{'F'});
        const int fore = help ? HelpFore() : MainFore();
        ASSERT_NE(fore, back) << "press " << press << (help ? " help" : " main");
        ASSERT_LE(fore, 15);
      }
    }
  }
}

TEST_F(ConfigScreenTest, LetterKeysInvertTheirModes) {
  struct Case {
    KeyCode key;
    bool* flag;
  };
  const Case cases[] = {
      {'O', &WordStarMode}, {'x', &AsciiMode},      {'L', &IgnoreChars}, {'p', &ShowSpecialChars},
      {'N', &BellOn},       {'s', &ParallelScroll}, {'V', &SlowVideo},
  };
  // For a flag that starts false: one press gives true, two presses in one run give true again,
  // and the last press brings back false. This also shows that Esc keeps the change.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<char>(c.key));
    const bool before = *c.flag;
    RunScreen({c.key});
    EXPECT_EQ(*c.flag, !before);
    RunScreen({c.key, c.key});
    EXPECT_EQ(*c.flag, !before);
    RunScreen({c.key});
    EXPECT_EQ(*c.flag, before);
  }
}

TEST_F(ConfigScreenTest, CSwitchesTheHexWidthBetween24And80) {
  struct Case {
    int before;
    int after;
  };
  for (const Case& c : {Case{24, 80}, Case{80, 24}}) {
    HexWidth = c.before;
    RunScreen({'c'});
    EXPECT_EQ(HexWidth, c.after);
  }
}

TEST_F(ConfigScreenTest, OpeningRebuildsTheIgnoreTextFromTheSet) {
  // Would survive if the screen showed the text it was given instead of formatting IgnoreSet.
  IgnoreText = "stale text";
  RunScreen({});
  EXPECT_EQ(IgnoreText, FormatIgnoreSet(IgnoreSet));
  // Columns 21 to 67 are 47 cells, so a longer text is cut and a shorter one padded with blanks
  // before comparing.
  std::string field = IgnoreText.substr(0, 47);
  field.resize(47, ' ');
  EXPECT_EQ(RowText(20, 21, 67), field);
}

// W in either case writes every setting to ConfigPath; Esc leaves the file as it was.
TEST_F(ConfigScreenTest, WWritesTheConfigurationFileAndEscDoesNot) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("mp-config-screen-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  // The fixture does not save ConfigPath, so this test restores it itself.
  const std::string savedPath = ConfigPath;
  ConfigPath = (dir / "MirrPane.cnf").string();
  auto fileText = [&] {
    std::ifstream in(ConfigPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  WordStarMode = false;
  RunScreen({'o'});
  EXPECT_FALSE(std::filesystem::exists(ConfigPath));
  // WordStarMode is true after the Esc run above, so the w run writes False and the W run writes
  // True; both spellings get checked.
  for (const KeyCode leave : {KeyCode{'w'}, KeyCode{'W'}}) {
    SCOPED_TRACE(static_cast<char>(leave));
    RunScreen({'o'}, leave);
    // Line 7 holds the WordStar mode.
    std::istringstream lines(fileText());
    std::string line;
    for (int i = 0; i < 7; ++i) std::getline(lines, line);
    // "True " has a trailing blank to fill the same five characters as "False".
    EXPECT_EQ(line.substr(0, 5), WordStarMode ? "True " : "False");
  }
  const std::string before = fileText();
  // Changes three settings before Esc, so a write on leaving would alter the file's text.
  RunScreen({'o', 'x', 'n'});
  EXPECT_EQ(fileText(), before);
  std::filesystem::remove_all(dir);
  ConfigPath = savedPath;
}

TEST_F(ConfigScreenTest, LeavesInTheMainColours) {
  SetColours({3, 1, 0, 7, 0, 7, Reversed});
  // The second run leaves from the Help window, whose colours 0 on 7 would give 112 instead of the
  // expected 19.
  for (const std::vector<KeyCode>& keys :
       {std::vector<KeyCode>{}, std::vector<KeyCode>{KeyRight}}) {
    RunScreen(keys);
    // The background sits above the four foreground bits: 1 * 16 + 3 = 19.
    EXPECT_EQ(TextAttr, 1 << 4 | 3);
  }
}

}  // namespace
