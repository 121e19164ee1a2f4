// "#" on small pairs: the totals, the first and last difference and the map of its box, what it
// says when no pair differs, where Enter lands both windows, and a key that stops it.
#include "commands/count_command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/settings.h"
#include "display/mismatch_search.h"
#include "oracle_support.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/bell_probe.h"
#include "unit/child_run.h"
#include "windows/file_window.h"
#include "windows/window_landing.h"

namespace {

using Place = std::pair<int64_t, int64_t>;

// The box: its inside, its first line of text, and the 67 cells of its map with the pointer on
// the row under them.
constexpr int BoxInsideLeft = 6;
constexpr int BoxInsideRight = 74;
constexpr int SummaryRow = 9;
constexpr int MapCells = 67;
constexpr int MapLeft = 7;
constexpr int MapRow = 12;

// 6,700 lines "row 0001" .. "row 6700" of 9 bytes: 100 lines to each cell of the map. File 2
// differs on lines 50, 1950 and 1951 and 5950, in the second character; `inserted` lines come
// before its first.
std::string Rows(int inserted, bool changed) {
  std::string text;
  for (int i = 0; i < inserted; ++i) text += "new " + std::to_string(1000 + i) + "\n";
  for (int line = 1; line <= 6700; ++line) {
    char row[16];
    std::snprintf(row, sizeof row, "row %04d\n", line);
    if (changed && (line == 50 || line == 1950 || line == 1951 || line == 5950)) row[1] = 'X';
    text += row;
  }
  return text;
}

// 60,300 bytes: 900 to each cell of the map. File 2 differs at bytes 450, 17550 and 17551 and
// 53550; `inserted` bytes come before its first.
std::string Bytes(int inserted, bool changed) {
  std::string bytes(static_cast<size_t>(inserted), '\x7F');
  for (int i = 0; i < 60300; ++i) {
    char b = static_cast<char>(i * 7 % 251);
    if (changed && (i == 450 || i == 17550 || i == 17551 || i == 53550)) b ^= 0x55;
    bytes += b;
  }
  return bytes;
}

// Lines "line 1" .. "line `count`", or of another prefix.
std::string Lines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// The map of cells 0, 19 and 59 holding a difference or two in their hundred lines or 900 bytes.
std::string ThreeCells() {
  std::string map(MapCells, '0');
  map[0] = map[19] = map[59] = '1';
  return map;
}

class CountCommandTest : public OracleTest {
 protected:
  CountCommandTest() : OracleTest("mp-count") {}
  void SetUp() override {
    OracleTest::SetUp();
    Modes.BellOn = true;
  }
  // Loads both files the way the command loop does.
  void Load(const std::string& one, const std::string& two, bool ascii = true, int width = 24) {
    LoadPair(dir, one, two, ascii, width);
  }
  // Moves a window forward as the scrolling does: to a row (text) or onto a byte (hex).
  static void MoveTo(FileWindow& w, int64_t rowOrOffset) {
    if (Modes.AsciiMode) return MoveForwardTo(w, rowOrOffset);
    MoveForwardTo(w, rowOrOffset / Modes.HexWidth);
    w.cursorColumn = static_cast<uint8_t>(rowOrOffset % Modes.HexWidth);
  }
  // "#" with `script` typed (a used-up script reads as Esc); returns its box's first line or its
  // message, "" for none.
  std::string Count(std::vector<ScriptStep> script = {}) {
    StartHeadlessScript(std::move(script));
    HeadlessBoxes.clear();
    CountCommand(PairNow(knobs));
    StartHeadlessScript({});
    EXPECT_LE(HeadlessBoxes.size(), 1u);
    return HeadlessBoxes.empty() ? "" : HeadlessBoxes[0];
  }
  static std::vector<ScriptStep> Keys(const std::vector<KeyCode>& keys) {
    std::vector<ScriptStep> script;
    for (KeyCode k : keys) script.push_back(ScriptStep{KeyEvent{k, 0}});
    return script;
  }
  // The box as it stands when it first waits for a key: its two lines of text, its map as the
  // shade of each cell (0 to 4) and the cell the pointer is under. "#" runs in a child process
  // whose snapshots of the screen go to a scratch file.
  std::string Box() {
    return RunInChild([this]() -> std::string {
      const std::string path = dir + "snapshots";
      HeadlessOutputFd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
      ScriptStep snapshot;
      snapshot.snapshot = true;
      // The Esc keys close whatever box there is, and keep the script from running out, which
      // would end the child's run.
      std::vector<ScriptStep> script = Keys({KeyEsc, KeyEsc, KeyEsc});
      script.insert(script.begin(), snapshot);
      StartHeadlessScript(script);
      CountCommand(PairNow());
      const int fd = HeadlessOutputFd;
      HeadlessOutputFd = -1;
      // The first record: a tag, its length, then the rows, the cursor and the bells as four
      // numbers, and the cells.
      char tag = 0;
      uint32_t length = 0;
      int32_t header[4] = {};
      if (pread(fd, &tag, 1, 0) != 1 || tag != 'S' ||
          pread(fd, &length, sizeof length, 1) != sizeof length ||
          pread(fd, header, sizeof header, 1 + sizeof length) != sizeof header)
        return "no snapshot";
      std::vector<uint8_t> cells(static_cast<size_t>(header[0]) * VideoCols * 2);
      const off_t at = 1 + sizeof length + sizeof header;
      if (pread(fd, cells.data(), cells.size(), at) != static_cast<ssize_t>(cells.size()))
        return "short snapshot";
      close(fd);
      const auto cell = [&](int x, int y) {
        return cells[static_cast<size_t>(((y - 1) * VideoCols + x - 1) * 2)];
      };
      const auto line = [&](int y) {
        std::string text;
        for (int x = BoxInsideLeft; x <= BoxInsideRight; ++x) text += static_cast<char>(cell(x, y));
        const size_t from = text.find_first_not_of(' ');
        return from == std::string::npos ? ""
                                         : text.substr(from, text.find_last_not_of(' ') + 1 - from);
      };
      std::string map;
      int pointer = -1;
      for (int i = 0; i < MapCells; ++i) {
        const char* shades = " \xB0\xB1\xB2\xDB";
        const char* shade = std::strchr(shades, cell(MapLeft + i, MapRow));
        map += shade == nullptr || cell(MapLeft + i, MapRow) == 0
                   ? '?'
                   : static_cast<char>('0' + (shade - shades));
        if (cell(MapLeft + i, MapRow + 1) == 0x18) pointer = i;
      }
      return line(SummaryRow) + "\n" + line(SummaryRow + 1) + "\n" + map + "\n" +
             std::to_string(pointer);
    });
  }
  // The current rows of both windows (text) or the file offsets of their cursor bytes (hex).
  static Place Where() {
    const FileWindow& a = Comparison.WindowOne;
    const FileWindow& b = Comparison.WindowTwo;
    if (Modes.AsciiMode) return {a.currentRow, b.currentRow};
    return {HexRowStart(a, a.currentRow) + a.cursorColumn,
            HexRowStart(b, b.currentRow) + b.cursorColumn};
  }
  ScanKnobs knobs;
};

// The box counts from the top of the file further back, pairing the rows (bytes) as "*" does from
// where the two windows stand, and gives file 1's lines (offsets): wherever the windows stand, an
// insertion at the start of file 2 passed over in its window, or blanks ignored.
TEST_F(CountCommandTest, TheBoxGivesTheTotalsTheFirstAndLastAndTheMap) {
  struct Case {
    const char* what;
    bool ascii;
    int width;
    std::string two;  // against the file without the differences
    Place at;         // where the windows stand: rows (text) or cursor bytes (hex)
    bool ignoring;
  };
  std::string blanksToo = Rows(0, true);
  for (size_t at = 900; at < 9000; at += 90) blanksToo.insert(at, "  ");
  const Case cases[] = {
      {"text from the top", true, 24, Rows(0, true), {0, 0}, false},
      {"text, file 2 on past 3 new lines", true, 24, Rows(3, true), {0, 3}, false},
      {"text, both windows far on", true, 24, Rows(3, true), {3000, 3003}, false},
      {"text, blanks ignored", true, 24, blanksToo, {0, 0}, true},
      {"hex from the top", false, 24, Bytes(0, true), {0, 0}, false},
      {"hex, file 2's cursor on past 160 new bytes", false, 80, Bytes(160, true), {0, 160}, false},
      {"hex, cursors mid-row and far on", false, 24, Bytes(5, true), {40001, 40006}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modes.IgnoreChars = c.ignoring;
    Load(c.ascii ? Rows(0, false) : Bytes(0, false), c.two, c.ascii, c.width);
    MoveTo(Comparison.WindowOne, c.at.first);
    MoveTo(Comparison.WindowTwo, c.at.second);
    const std::string box = Box();
    if (c.ascii)
      EXPECT_EQ(box, "4 differing lines in 3 runs\nFirst at line 50, last at line 5950\n" +
                         ThreeCells() + "\n0");
    else
      EXPECT_EQ(box, "4 differing bytes in 3 runs\nFirst at byte 450, last at byte 53550\n" +
                         ThreeCells() + "\n0");
  }
}

// No differing pair: the message "*" gives where it would stop, the pair counted from the top of
// the file further back; nothing moves and no box follows.
TEST_F(CountCommandTest, NoDifferenceSaysWhatTheSearchSays) {
  struct Case {
    const char* what;
    bool ascii;
    std::string one, two;
    Place at;
    bool ignoring;
    const char* message;
  };
  const char* const identical = "Files are identical...";
  const char* const alike = "From start of this comparison, files are alike...";
  const char* const end1 = "Stopped search because reached end of File 1...";
  const char* const end2 = "Stopped search because reached end of File 2...";
  const char* const ignoring = "Files are identical (ignoring some characters) ...";
  const Case cases[] = {
      {"identical text", true, Lines(50), Lines(50), {0, 0}, false, identical},
      {"identical bytes", false, Lines(50), Lines(50), {0, 0}, false, identical},
      {"both empty", true, "", "", {0, 0}, false, identical},
      {"only blanks differ, ignored", true, "a b\nc d\n", "ab\n c d \n", {0, 0}, true, ignoring},
      {"file 1 ends first", true, Lines(20), Lines(30), {0, 0}, false, end1},
      {"file 2 ends first, hex", false, Lines(30), Lines(20), {0, 0}, false, end2},
      {"file 2 on past a new line", true, Lines(20), "new\n" + Lines(20), {0, 1}, false, alike},
      {"file 2's cursor past new bytes", false, Lines(20), "new" + Lines(20), {0, 3}, false, alike},
      {"both on alike: from the top", true, Lines(50), Lines(50), {7, 7}, false, identical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Modes.IgnoreChars = c.ignoring;
    Load(c.one, c.two, c.ascii);
    MoveTo(Comparison.WindowOne, c.at.first);
    MoveTo(Comparison.WindowTwo, c.at.second);
    const long bells = BellsSoFar();
    EXPECT_EQ(Count(), c.message);
    EXPECT_EQ(Where(), c.at);
    EXPECT_EQ(BellsSoFar(), bells);
  }
}

// Enter lands both windows on the first difference at or after the cell under the pointer, marked
// as "*" marks it, and "*" goes on from there in step; with none there it beeps and the box stays
// until Esc, and nothing moves. The windows stand far on, so that a landing goes back.
TEST_F(CountCommandTest, EnterLandsOnTheFirstDifferenceAtOrAfterThePointer) {
  // Keys typed in the box, then Enter.
  const auto then = [](std::vector<KeyCode> keys, size_t times, KeyCode key) {
    keys.insert(keys.end(), times, key);
    keys.push_back(KeyEnter);
    return keys;
  };
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    Place landing;  // file 1's line and byte landed on, 0 for none
    Place next;     // the next ones "*" stops on, 0 for none looked for
    long beeps;
  };
  const Case cases[] = {
      {"Enter on the first", {KeyEnter}, {50, 450}, {1950, 17550}, 0},
      {"19 cells on", then({}, 19, KeyRight), {1950, 17550}, {1951, 17551}, 0},
      {"20 cells on", then({}, 20, KeyRight), {5950, 53550}, {0, 0}, 0},
      {"End, then 40 back", then({KeyEnd}, 40, KeyLeft), {5950, 53550}, {0, 0}, 0},
      {"Home", then(std::vector<KeyCode>(30, KeyRight), 1, KeyHome), {50, 450}, {1950, 17550}, 0},
      {"a key of no use beeps", {'x', KeyEnter}, {50, 450}, {1950, 17550}, 1},
      {"End: none there", {KeyEnd, KeyEnter}, {0, 0}, {0, 0}, 1},
  };
  for (const bool ascii : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (ascii ? ", text" : ", hex"));
      // File 2 has 3 lines (5 bytes) more at its start, passed over in its window.
      const int inserted = ascii ? 3 : 5;
      if (ascii)
        Load(Rows(0, false), Rows(inserted, true));
      else
        Load(Bytes(0, false), Bytes(inserted, true), false);
      const Place before = ascii ? Place(3000, 3003) : Place(40001, 40006);
      MoveTo(Comparison.WindowOne, before.first);
      MoveTo(Comparison.WindowTwo, before.second);
      const long bells = BellsSoFar();
      EXPECT_EQ(Count(Keys(c.keys)),
                ascii ? "4 differing lines in 3 runs" : "4 differing bytes in 3 runs");
      EXPECT_EQ(BellsSoFar() - bells, c.beeps);
      // File 1's row (text) or byte (hex), and file 2's in step with it.
      const auto pair = [&](const Place& place) {
        const int64_t one = ascii ? place.first - 1 : place.second;
        return Place(one, one + inserted);
      };
      if (c.landing.first == 0) {
        EXPECT_EQ(Where(), before);
        continue;
      }
      EXPECT_EQ(Where(), pair(c.landing));
      EXPECT_TRUE(Comparison.CompareStarted);
      if (ascii) {
        EXPECT_EQ(Comparison.MarkOffset, 2);  // "row" against "rXw"
      } else {
        EXPECT_TRUE(Comparison.HexDifferenceFound);
        EXPECT_EQ(Comparison.MarkOffset, 1);
      }
      if (c.next.first != 0) {
        NextMismatch();
        EXPECT_EQ(Where(), pair(c.next));
      }
    }
  }
}

// A key typed while "#" counts stops the count, and the box says how far it got; a key typed while
// Enter looks for its difference stops that, and nothing moves. Either key does nothing else: the
// box takes the next key, and with none it closes.
TEST_F(CountCommandTest, AKeyStopsTheCountOrTheLanding) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    std::string one = Lines(400000, "same ");
    std::string two = one;
    two[7] = 'X';               // line 2
    two[two.size() - 3] = 'X';  // the last line
    ScriptStep key;
    key.key = KeyEvent{KeyEnter, 0};
    key.typeahead = true;
    key.pollsBefore = 3;
    // While it counts.
    Load(one, two, ascii);
    long bells = BellsSoFar();
    const std::string said = Count({key});
    EXPECT_EQ(said.rfind(ascii ? "Stopped at line " : "Stopped at byte ", 0), 0u) << said;
    const std::string sofar = ascii ? ": 1 differing line so far" : ": 1 differing byte so far";
    EXPECT_EQ(said.substr(said.size() - sofar.size()), sofar);
    EXPECT_EQ(Where(), Place(0, 0));
    EXPECT_EQ(BellsSoFar(), bells);
    // While Enter looks past the first cell.
    Load(one, two, ascii);
    std::vector<ScriptStep> script = Keys({KeyRight, KeyEnter});
    key.key = KeyEvent{'x', 0};
    script.push_back(key);
    bells = BellsSoFar();
    EXPECT_EQ(Count(script), ascii ? "2 differing lines in 2 runs" : "2 differing bytes in 2 runs");
    EXPECT_EQ(Where(), Place(0, 0));
    EXPECT_EQ(BellsSoFar(), bells);
  }
}

// A read that fails in the middle of the count ends the program with the read error, as the
// windows' own reads do, instead of showing what was counted up to there as the whole.
TEST_F(CountCommandTest, AFailedReadEndsTheProgramInsteadOfACountCutShort) {
  for (const bool ascii : {true, false}) {
    SCOPED_TRACE(ascii ? "text" : "hex");
    Load(Lines(20000), Lines(20000) + "more\n", ascii);
    FileWindow& w = Comparison.WindowTwo;
    const std::string path = dir + "two";
    ASSERT_EQ(access(path.c_str(), F_OK), 0);
    close(w.fd);
    w.fd = open(path.c_str(), O_WRONLY);  // reads from it fail
    SetExitMessage("");
    EXPECT_THROW(Count(), HeadlessProgramEnded);
    EXPECT_EQ(ExitMessage(), "[ File Error ]\nError reading File 2:  " + w.name + " . . .");
  }
}

TEST_F(CountCommandTest, ZoomedOrSingleFileBeepsAndCountsNothing) {
  Load(Lines(20), Lines(5) + "other\n" + Lines(20));
  for (const bool zoomed : {true, false}) {
    SCOPED_TRACE(zoomed ? "zoomed" : "single file");
    Comparison.Zoomed = zoomed;
    Comparison.SingleFile = !zoomed;
    const long bells = BellsSoFar();
    EXPECT_EQ(Count(Keys({KeyEnter})), "");
    EXPECT_EQ(BellsSoFar(), bells + 1);
    EXPECT_EQ(Where(), Place(0, 0));
  }
}

}  // namespace
