// P and Shift-F2 as the user sees them: the windows back on the difference before, marked as
// "*" marks it, and the box that says there is none.
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// The settings with the bell on, so that a refused key is heard.
constexpr char BellConfig[] =
    " 7\r\n 0\r\n 0\r\n 7\r\n 0\r\n 7\r\nFalse\r\nHex\r\n24\r\nFalse\r\n09 0A 0D 20 \r\nFalse\r\n"
    "Slow\r\nR\r\nO\r\nTrue\r\n";

// Sixty lines; file 2 differs on lines 10 and 40. The binary pair differs at bytes 100 and 2500.
class PreviousScreens : public ScreenTest {
 protected:
  void WritePair() {
    std::string a, b;
    for (int i = 1; i <= 60; ++i) {
      a += "line " + std::to_string(i) + "\n";
      b += (i == 10 || i == 40 ? "line #" : "line ") + std::to_string(i) + "\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    std::string x(3000, 'x'), y = x;
    y[100] = 'y';
    y[2500] = 'y';
    Write("a.bin", x);
    Write("b.bin", y);
    Write("bell.cnf", BellConfig);
  }
};

TEST_F(PreviousScreens, PGoesBackToTheDifferenceBeforeAndMarksIt) {
  WritePair();
  const auto r = Play(Run({"-x", "a.txt", "b.txt"},
                          {Key('*'), Key('*'), Snap(), Key('P'), Snap(), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "    40");
  EXPECT_PICTURE(r.snapshots[1], "previous_text");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "    10");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 23, 6), "    10");
  // "*" then goes on past it to the one after.
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "    40");
}

TEST_F(PreviousScreens, HexLandsOnTheByteAndShiftF2IsP) {
  WritePair();
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('*'), Key('*'), Key(KeyShiftF2), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "previous_hex");
}

TEST_F(PreviousScreens, NoDifferenceBeforeSaysSoAndNothingMoves) {
  WritePair();
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Key('P'), Snap(), Key(KeyEsc), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "previous_none");
  EXPECT_TRUE(Shows(r.snapshots[0], "No difference before this point..."));
  // The box closed, the windows still on the first difference, still marked.
  EXPECT_FALSE(Shows(r.snapshots[1], "No difference before this point..."));
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "    10");
}

TEST_F(PreviousScreens, ZoomedItBeeps) {
  WritePair();
  const auto r = Play(Run({"--config", "bell.cnf", "-x", "a.txt", "b.txt"},
                          {Key('*'), Key('*'), Key('Z'), Snap(), Key('P'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].bells, r.snapshots[0].bells + 1);
  EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
}

}  // namespace
