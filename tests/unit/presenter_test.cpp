#include "platform/presenter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/video.h"

namespace {

// A small xterm-like screen that plays the presenter's output: enough of ECMA-48 to check that
// the bytes really turn one frame into the next. It fails the test on anything it does not know.
// It is wider than the 80 columns drawn, as most terminals are.
struct TestTerminal {
  struct Cell {
    uint32_t codePoint = ' ';
    int fore = -1, back = -1;  // ANSI colours; -1 default
    bool blink = false;
  };
  static constexpr int Rows = VideoRows, Cols = 100;
  Cell cells[Rows][Cols];
  int rows = 25;  // the terminal's height: a line feed on its last row would scroll the screen
  int x = 1, y = 1;
  int fore = -1, back = -1;
  bool blink = false;
  bool cursorShown = true;
  int top = 1, bottom = 0;  // the scrolling region; bottom 0: the whole screen

  explicit TestTerminal(int height = 25) : rows(height) {}

  int Bottom() const { return bottom ? bottom : rows; }

  // Deletes (count > 0) or inserts (count < 0) lines at the cursor row within the scrolling
  // region; the lines uncovered take the current background, as in xterm.
  void MoveLines(int count) {
    ASSERT_TRUE(y >= top && y <= Bottom()) << "line edit outside the region at row " << y;
    const Cell blank{' ', -1, back, false};
    const int n = std::min(std::abs(count), Bottom() - y + 1);
    for (int i = 0; i <= Bottom() - y; ++i) {
      const int r = count > 0 ? y + i : Bottom() - i;  // rows in the order they are filled
      const int from = count > 0 ? r + n : r - n;
      for (int c = 0; c < Cols; ++c)
        cells[r - 1][c] = (from >= y && from <= Bottom()) ? cells[from - 1][c] : blank;
    }
    x = 1;
  }

  void Put(uint32_t cp) {
    ASSERT_TRUE(x >= 1 && x <= Cols && y >= 1 && y <= Rows) << x << "," << y;
    cells[y - 1][x - 1] = {cp, fore, back, blink};
    if (x < Cols) ++x;  // autowrap is off
  }

  void Sgr(const std::vector<int>& params) {
    for (int p : params.empty() ? std::vector<int>{0} : params) {
      if (p == 0) {
        fore = back = -1;
        blink = false;
      } else if (p >= 30 && p <= 37) {
        fore = p - 30;
      } else if (p >= 90 && p <= 97) {
        fore = p - 90 + 8;
      } else if (p >= 40 && p <= 47) {
        back = p - 40;
      } else if (p == 5 || p == 25) {
        blink = p == 5;
      } else {
        ADD_FAILURE() << "SGR " << p;
      }
    }
  }

  void Csi(const std::string& params, char final) {
    if (!params.empty() && params[0] == '?') {
      if (params == "?25") cursorShown = final == 'h';
      return;
    }
    std::vector<int> numbers;
    std::string number;
    for (char c : params + ';') {
      if (c == ';') {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      } else {
        number += c;
      }
    }
    if (params.empty()) numbers.clear();
    const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
    switch (final) {
      case 'H':
        y = numbers.size() > 0 && numbers[0] ? numbers[0] : 1;
        x = numbers.size() > 1 && numbers[1] ? numbers[1] : 1;
        break;
      case 'A':
        y = std::max(1, y - n);
        break;
      case 'B':
        y = std::min(Rows, y + n);
        break;
      case 'C':
        x = std::min(Cols, x + n);
        break;
      case 'D':
        x = std::max(1, x - n);
        break;
      case 'm':
        Sgr(numbers);
        break;
      case 'r':
        if (numbers.empty()) {
          top = 1, bottom = 0;
        } else {
          ASSERT_EQ(numbers.size(), 2u) << params;
          ASSERT_TRUE(numbers[0] >= 1 && numbers[0] < numbers[1] && numbers[1] <= rows) << params;
          top = numbers[0], bottom = numbers[1];
        }
        x = y = 1;  // setting the region homes the cursor
        break;
      case 'M':
        MoveLines(n);
        break;
      case 'L':
        MoveLines(-n);
        break;
      default:
        ADD_FAILURE() << "CSI " << params << final;
    }
  }

  void Play(const std::string& out) {
    for (size_t i = 0; i < out.size();) {
      const auto b = static_cast<unsigned char>(out[i]);
      if (b == 0x1B) {
        ASSERT_LT(i + 1, out.size());
        ASSERT_EQ(out[i + 1], '[');
        size_t j = i + 2;
        while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7E)) ++j;
        ASSERT_LT(j, out.size());
        Csi(out.substr(i + 2, j - i - 2), out[j]);
        i = j + 1;
      } else if (b == '\r') {
        x = 1, ++i;
      } else if (b == '\n') {
        ASSERT_TRUE(y < rows && y != Bottom()) << "a line feed on row " << y << " would scroll";
        ++y, ++i;
      } else if (b == '\b') {
        x = std::max(1, x - 1), ++i;
      } else {
        ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "raw control byte " << int(b);
        uint32_t cp = b;
        size_t len = 1;
        if (b >= 0xE0)
          cp = b & 0x0F, len = 3;
        else if (b >= 0xC0)
          cp = b & 0x1F, len = 2;
        for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (out[i + k] & 0x3F);
        Put(cp);
        i += len;
      }
    }
    EXPECT_TRUE(top == 1 && bottom == 0) << "the update left a scrolling region set";
  }
};

constexpr int PcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Whether the terminal shows frame's cell (x, y) as the PC would (blinking cells in the on phase).
void ExpectShows(const TestTerminal& term, const uint8_t* frame, int rows, int cols,
                 bool phaseOn = true) {
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= cols; ++x) {
      const uint8_t* cell = frame + ((y - 1) * 80 + (x - 1)) * 2;
      const TestTerminal::Cell& shown = term.cells[y - 1][x - 1];
      const bool hidden = (cell[1] & 0x80) && !phaseOn;
      const uint32_t cp =
          (cell[0] == 0 || cell[0] == 255 || hidden) ? ' ' : Cp437CodePoint(cell[0]);
      const int fore = (cell[1] & 8) + PcToAnsi[cell[1] & 7];
      const int back = PcToAnsi[(cell[1] >> 4) & 7];
      ASSERT_EQ(shown.codePoint, cp) << x << "," << y;
      ASSERT_EQ(shown.fore, fore) << x << "," << y;
      ASSERT_EQ(shown.back, back) << x << "," << y;
      ASSERT_EQ(shown.blink, (cell[1] & 0x80) != 0) << x << "," << y;
    }
    // What lies right of the columns drawn stays blank in the default colours.
    for (int x = 81; x <= TestTerminal::Cols; ++x) {
      const TestTerminal::Cell& shown = term.cells[y - 1][x - 1];
      ASSERT_TRUE(shown.codePoint == ' ' && shown.fore == -1 && shown.back == -1) << x << "," << y;
    }
  }
}

std::vector<uint8_t> BlankFrame(uint8_t attr = 0x07) {
  std::vector<uint8_t> frame(VideoBytes);
  for (int i = 0; i < VideoRows * VideoCols; ++i) frame[i * 2] = ' ', frame[i * 2 + 1] = attr;
  return frame;
}

void Put(std::vector<uint8_t>& frame, int x, int y, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    frame[((y - 1) * 80 + x - 1 + i) * 2] = static_cast<uint8_t>(text[i]);
    frame[((y - 1) * 80 + x - 1 + i) * 2 + 1] = attr;
  }
}

// A comparison screen as the program draws it: two panes of text in a frame with status rows.
std::vector<uint8_t> ComparisonScreen() {
  std::vector<uint8_t> f = BlankFrame(0x1E);
  const std::string bar(78, '\xcd');
  Put(f, 1, 1, "\xc9" + bar + "\xbb", 0x1B);
  Put(f, 3, 1, " file1.txt   Line 1 ", 0x1F);
  for (int y = 2; y <= 12; ++y) {
    Put(f, 1, y, "\xba", 0x1B);
    Put(f, 80, y, "\xba", 0x1B);
    Put(f, 3, y,
        "int main(int argc, char** argv) { return Run(argc, argv, " + std::to_string(y) + "); }",
        0x1E);
  }
  Put(f, 1, 13, "\xcc" + bar + "\xb9", 0x1B);
  Put(f, 3, 13, " file2.txt   Line 1 ", 0x1F);
  for (int y = 14; y <= 23; ++y) {
    Put(f, 1, y, "\xba", 0x1B);
    Put(f, 80, y, "\xba", 0x1B);
    Put(f, 3, y,
        "int main(int argc, char** argv) { return Run(argc, argv, " + std::to_string(y + 1) +
            "); }",
        0x1E);
  }
  Put(f, 1, 24, "\xc8" + bar + "\xbc", 0x1B);
  Put(f, 1, 25, std::string(80, ' '), 0x70);
  Put(f, 2, 25, "F1 Help  * Next mismatch  F Find  Z Zoom  Q Quit", 0x70);
  f[((5 - 1) * 80 + 10) * 2 + 1] |= 0x80;  // the blinking mismatch marker
  return f;
}

// Line `n` of a file drawn on row y like a hex row: offset, bytes and their characters, some
// marked as mismatches; every 13th line is blank, as past a file's end.
void PutLine(std::vector<uint8_t>& f, int y, int n) {
  Put(f, 1, y, std::string(80, ' '), 0x1E);
  if (n % 13 == 0) return;
  char text[16];
  std::snprintf(text, sizeof text, "%08X", n * 16);
  Put(f, 1, y, text, 0x1B);
  uint32_t seed = static_cast<uint32_t>(n) * 2654435761u;
  for (int i = 0; i < 16; ++i) {
    seed = seed * 1103515245u + 12345u;
    const auto byte = static_cast<uint8_t>(seed >> 24);
    const uint8_t attr = (seed >> 8) % 5 == 0 ? 0x4F : 0x1E;
    std::snprintf(text, sizeof text, "%02X", byte);
    Put(f, 11 + i * 3, y, text, attr);
    Put(f, 60 + i, y, std::string(1, static_cast<char>(byte)), attr);
  }
}

// Rows first..last show the lines from firstLine on.
struct Band {
  int first, last, firstLine;
};

// A screen of `rows` rows: the bands' lines, and a distinct status text on every other row.
std::vector<uint8_t> MovingScreen(int rows, const std::vector<Band>& bands) {
  std::vector<uint8_t> f = BlankFrame(0x1E);
  for (int y = 1; y <= rows; ++y) Put(f, 2, y, "status row " + std::to_string(y), 0x70);
  for (const Band& b : bands)
    for (int y = b.first; y <= b.last; ++y) PutLine(f, y, b.firstLine + y - b.first);
  return f;
}

TEST(Presenter, GlyphsAreCodePage437AndNeverControlBytes) {
  EXPECT_STREQ(Cp437ToUtf8(0), " ");
  EXPECT_STREQ(Cp437ToUtf8(255), " ");
  EXPECT_STREQ(Cp437ToUtf8('A'), "A");
  EXPECT_STREQ(Cp437ToUtf8(1), "\u263a");
  EXPECT_STREQ(Cp437ToUtf8(0x14), "\u00b6");
  EXPECT_STREQ(Cp437ToUtf8(0x7F), "\u2302");
  EXPECT_STREQ(Cp437ToUtf8(0xB3), "\u2502");
  EXPECT_STREQ(Cp437ToUtf8(0xDB), "\u2588");
  for (int code = 0; code < 256; ++code)
    for (const char* p = Cp437ToUtf8(static_cast<unsigned char>(code)); *p; ++p)
      EXPECT_FALSE(static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) << code;
}

TEST(Presenter, AsciiStandInsForATerminalWithoutUtf8) {
  UseAsciiGlyphs(true);
  const struct {
    unsigned char code;
    const char* shown;
  } cases[] = {
      {'A', "A"},  {0, " "},    {255, " "},  {0xC4, "-"}, {0xCD, "="}, {0xB3, "|"},
      {0xBA, "|"}, {0xD5, "+"}, {0xD8, "+"}, {0xB5, "+"}, {0x04, "."}, {0x18, "."},
      {0x14, "."}, {0x7F, "."}, {0xDB, "."}, {0x82, "."}, {0xB0, "."}, {0xE1, "."},
  };
  for (const auto& c : cases) EXPECT_STREQ(Cp437ToUtf8(c.code), c.shown) << int{c.code};
  std::vector<unsigned char> frame(VideoBytes);
  for (int i = 0; i < VideoRows * VideoCols; ++i) {
    frame[2 * i] = static_cast<unsigned char>(i % 256);
    frame[2 * i + 1] = 0x07;
  }
  const std::string out = BuildFrameUpdate(nullptr, frame.data(), 25, 1, 1, true);
  UseAsciiGlyphs(false);
  for (char c : out) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  EXPECT_STREQ(Cp437ToUtf8(0xC4), "\u2500");
}

TEST(Presenter, AttributesAsSgrInPcColourOrder) {
  struct AttrCase {
    uint8_t attr;
    const char* sgr;
  };
  const AttrCase cases[] = {
      {0x07, "\033[0;37;40m"}, {0x01, "\033[0;34;40m"},   {0x04, "\033[0;31;40m"},
      {0x06, "\033[0;33;40m"}, {0x1E, "\033[0;93;44m"},   {0x4F, "\033[0;97;41m"},
      {0x38, "\033[0;90;46m"}, {0x9C, "\033[0;91;44;5m"},
  };
  for (const AttrCase& c : cases) {
    std::vector<uint8_t> prev = BlankFrame(), next = BlankFrame();
    Put(next, 1, 1, "x", c.attr);
    const std::string out = BuildFrameUpdate(prev.data(), next.data(), 25, 1, 1, true);
    EXPECT_NE(out.find(std::string(c.sgr) + "x"), std::string::npos) << int(c.attr) << out;
  }
}

// The bytes between two changed cells show the cheapest cursor motion.
TEST(Presenter, OnlyChangedCellsWithTheCheapestMotion) {
  struct MotionCase {
    const char* what;
    int x1, y1, x2, y2;
    const char* between;  // the bytes between the two glyphs
  };
  const MotionCase cases[] = {
      {"adjacent", 5, 3, 6, 3, ""},
      {"one cell apart: written through", 5, 3, 7, 3, " "},
      {"far apart: relative move", 5, 3, 40, 3, "\033[34C"},
      {"next row, same column: line feed", 5, 3, 6, 4, "\n"},
      {"next row start", 5, 3, 1, 4, "\n\r"},
      {"rows below: absolute", 5, 3, 30, 20, "\033[20;30H"},
  };
  for (const MotionCase& c : cases) {
    std::vector<uint8_t> prev = BlankFrame(), next = BlankFrame();
    Put(next, c.x1, c.y1, "a", 0x07);
    Put(next, c.x2, c.y2, "b", 0x07);
    const std::string out = BuildFrameUpdate(prev.data(), next.data(), 25, c.x2 + 1, c.y2, true);
    const size_t a = out.find('a'), b = out.find('b');
    ASSERT_NE(a, std::string::npos) << c.what;
    ASSERT_NE(b, std::string::npos) << c.what;
    EXPECT_EQ(out.substr(a + 1, b - a - 1), c.between) << c.what;
  }
}

TEST(Presenter, SgrSendsOnlyWhatChanged) {
  std::vector<uint8_t> prev = BlankFrame(), next = BlankFrame();
  Put(next, 1, 1, "a", 0x1E);
  Put(next, 2, 1, "b", 0x1F);  // foreground only
  Put(next, 3, 1, "c", 0x2F);  // background only
  Put(next, 4, 1, "d", 0xAF);  // blink on
  Put(next, 5, 1, "e", 0x2F);  // blink off
  const std::string out = BuildFrameUpdate(prev.data(), next.data(), 25, 6, 1, true);
  EXPECT_NE(out.find("\033[0;93;44ma\033[97mb\033[42mc\033[5md\033[25me"), std::string::npos)
      << out;
}

TEST(Presenter, IdenticalFramesSendOnlyTheCursor) {
  const std::vector<uint8_t> frame = ComparisonScreen();
  EXPECT_EQ(BuildFrameUpdate(frame.data(), frame.data(), 25, 12, 5, true), "\033[5;12H");
  EXPECT_EQ(BuildFrameUpdate(frame.data(), frame.data(), 25, 1, 1, true), "\033[H");
  EXPECT_EQ(BuildFrameUpdate(frame.data(), frame.data(), 25, 1, 26, true), "\033[?25l");
}

TEST(Presenter, DrawsOnlyTheRowsAndColumnsThatFit) {
  std::vector<uint8_t> prev = BlankFrame(), next = BlankFrame();
  Put(next, 1, 26, "below", 0x07);
  Put(next, 75, 3, "right", 0x07);
  const std::string out = BuildFrameUpdate(prev.data(), next.data(), 25, 1, 1, true, 74);
  EXPECT_EQ(out.find("below"), std::string::npos);
  EXPECT_EQ(out.find('r'), std::string::npos);
}

TEST(Presenter, BlinkingCellsBlinkByThemselves) {
  std::vector<uint8_t> frame = BlankFrame();
  Put(frame, 10, 5, "X", 0x8F);
  TestTerminal term;
  term.Play(BuildFrameUpdate(nullptr, frame.data(), 25, 1, 1, true));
  ExpectShows(term, frame.data(), 25, 80, true);
  // The frame last sent as the terminal shows it in the on phase; the off phase hides the glyph.
  const std::string off = BuildFrameUpdate(frame.data(), frame.data(), 25, 1, 1, false);
  EXPECT_NE(off.find(' '), std::string::npos) << off;
  term.Play(off);
  ExpectShows(term, frame.data(), 25, 80, false);
}

// Random frames and random changes: playing the update on a terminal that shows the previous
// frame must leave it showing the next one, whatever motions and attributes were chosen.
TEST(Presenter, UpdatesTurnAnyFrameIntoTheNext) {
  std::mt19937 random(1234);
  std::vector<uint8_t> shown = ComparisonScreen();
  TestTerminal term;
  term.Play(BuildFrameUpdate(nullptr, shown.data(), 25, 1, 1, true));
  ExpectShows(term, shown.data(), 25, 80);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> next = shown;
    const int changes = round % 10 == 0 ? 2000 : static_cast<int>(random() % 40);
    for (int i = 0; i < changes; ++i) {
      const int cell = static_cast<int>(random() % (25 * 80));
      next[cell * 2] = static_cast<uint8_t>(random());
      next[cell * 2 + 1] = static_cast<uint8_t>(random() % 4 == 0 ? random() & 0x7F : 0x1E);
    }
    term.Play(
        BuildFrameUpdate(shown.data(), next.data(), 25, 1 + round % 80, 1 + round % 25, true));
    ExpectShows(term, next.data(), 25, 80);
    ASSERT_EQ(term.x, 1 + round % 80);
    ASSERT_EQ(term.y, 1 + round % 25);
    shown = next;
  }
}

// Blocks of rows that moved by a few rows between frames, as the program's one-row scrolling
// moves a pane: the terminal must end up showing the next frame, and the moved rows must cost
// no more than the scroll that moves them (only the rows uncovered are sent).
TEST(Presenter, RowsThatMovedAreScrolledNotSentAgain) {
  struct MoveCase {
    const char* what;
    int rows;
    std::vector<Band> before, after;  // the same rows, other lines
  };
  const MoveCase cases[] = {
      {"rows 2..10 up one; rows 1, 11, 12 on stay", 25, {{2, 10, 100}}, {{2, 10, 101}}},
      {"rows 2..10 down one", 25, {{2, 10, 100}}, {{2, 10, 99}}},
      {"the whole screen up one", 25, {{1, 25, 100}}, {{1, 25, 101}}},
      {"the whole tall screen down one", 49, {{1, 49, 100}}, {{1, 49, 99}}},
      {"a block at the bottom up three", 49, {{30, 49, 200}}, {{30, 49, 203}}},
      {"a block at the top down two", 25, {{1, 12, 200}}, {{1, 12, 198}}},
      {"two panes, opposite ways",
       49,
       {{2, 23, 100}, {26, 47, 300}},
       {{2, 23, 101}, {26, 47, 299}}},
  };
  constexpr size_t ScrollOverhead = 32;  // region, line edit, reset, and the move after them
  for (const MoveCase& c : cases) {
    const std::vector<uint8_t> before = MovingScreen(c.rows, c.before);
    const std::vector<uint8_t> after = MovingScreen(c.rows, c.after);
    TestTerminal term(c.rows);
    term.Play(BuildFrameUpdate(nullptr, before.data(), c.rows, 1, 1, true));
    const std::string out = BuildFrameUpdate(before.data(), after.data(), c.rows, 5, 3, true);
    term.Play(out);
    ExpectShows(term, after.data(), c.rows, 80);
    EXPECT_TRUE(term.x == 5 && term.y == 3) << c.what;
    // What sending only the rows that the move uncovers costs.
    std::vector<uint8_t> uncoveredWrong = after;
    for (size_t i = 0; i < c.before.size(); ++i) {
      const int shift = c.after[i].firstLine - c.before[i].firstLine;
      const int first = shift > 0 ? c.after[i].last - shift + 1 : c.after[i].first;
      for (int y = first; y < first + std::abs(shift); ++y)
        Put(uncoveredWrong, 1, y, std::string(80, '?'), 0x07);
    }
    const size_t uncovered =
        BuildFrameUpdate(uncoveredWrong.data(), after.data(), c.rows, 5, 3, true).size();
    std::printf("[ bytes    ] %-42s %4zu (rows uncovered alone %zu)\n", c.what, out.size(),
                uncovered);
    EXPECT_LE(out.size(), uncovered + ScrollOverhead * c.before.size()) << c.what;
  }
}

// The program moving blocks of rows by a few rows and drawing into what they uncover, with a
// few other changes: every update must turn the terminal into the next frame.
TEST(Presenter, UpdatesFollowRowsMovedAnyWay) {
  constexpr int Rows = 49;
  std::mt19937 random(99);
  std::vector<uint8_t> shown = MovingScreen(Rows, {{2, 23, 100}, {26, 47, 300}});
  TestTerminal term(Rows);
  term.Play(BuildFrameUpdate(nullptr, shown.data(), Rows, 1, 1, true));
  constexpr size_t RowBytes = VideoCols * 2;
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> next = shown;
    const int dy = static_cast<int>(random() % 9) - 4;
    const int y1 = 1 + static_cast<int>(random() % (Rows - 1));
    const int y2 = y1 + static_cast<int>(random() % (Rows - y1 + 1));
    if (dy != 0 && y1 + dy >= 1 && y2 + dy <= Rows) {
      std::memmove(&next[(y1 + dy - 1) * RowBytes], &next[(y1 - 1) * RowBytes],
                   (y2 - y1 + 1) * RowBytes);
      const int uncovered = dy > 0 ? y1 : y2 + dy + 1;
      for (int y = uncovered; y < uncovered + std::abs(dy); ++y)
        PutLine(next, y, static_cast<int>(random() % 1000));
    }
    for (int i = static_cast<int>(random() % 6); i > 0; --i) {
      const int cell = static_cast<int>(random() % (Rows * 80));
      next[cell * 2] = static_cast<uint8_t>(random());
      next[cell * 2 + 1] = static_cast<uint8_t>(random() & 0x7F);
    }
    const int cursorX = 1 + round % 80, cursorY = 1 + round % Rows;
    term.Play(BuildFrameUpdate(shown.data(), next.data(), Rows, cursorX, cursorY, true));
    ExpectShows(term, next.data(), Rows, 80);
    ASSERT_TRUE(term.x == cursorX && term.y == cursorY) << round;
    shown = next;
  }
}

TEST(Presenter, BytesSentForAComparisonScreen) {
  const std::vector<uint8_t> screen = ComparisonScreen();
  std::vector<uint8_t> scrolled = screen;
  Put(scrolled, 3, 7, "    while (Pending()) Step();  /* one changed row of a pane */  ", 0x1E);
  const size_t full = BuildFrameUpdate(nullptr, screen.data(), 25, 12, 5, true).size();
  const size_t oneRow = BuildFrameUpdate(screen.data(), scrolled.data(), 25, 12, 5, true).size();
  std::printf("[ bytes    ] full 80x25 comparison frame: %zu, one changed row: %zu\n", full,
              oneRow);
  RecordProperty("FullFrameBytes", static_cast<int>(full));
  RecordProperty("OneRowBytes", static_cast<int>(oneRow));
  EXPECT_LT(full, 4000u);
  EXPECT_LT(oneRow, 120u);
}

}  // namespace

namespace {

// A frame is written as one synchronized update with the cursor hidden until it stands where
// the frame leaves it; a frame that leaves it hidden does not show it.
TEST(Presenter, FramesAreSynchronizedWithTheCursorHiddenWhileWritten) {
  const struct {
    bool shownAfter;
    std::string bytes;
  } cases[] = {
      {true, "\033[?2026h\033[?25lAB\033[?25h\033[?2026l"},
      {false, "\033[?2026h\033[?25lAB\033[?2026l"},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameEnvelope("AB", c.shownAfter), c.bytes);
}

}  // namespace
