// The comparison screen from start-up to the quit question, in both layouts, text and hex.
#include <string>

#include "screens/fixture.h"

namespace {

// Runs the viewer from its first screen to its last and checks both the look, against pictures,
// and a few cells or attributes that say exactly what must stand where. SetUp writes a text pair
// and a binary pair with known differences; a test picks a pair and an optional row count, and
// Play returns the snapshots and the final screen. Snapshots show the program while it waits for
// keys, whereas final, programEnded and status describe how the run finished. Changing the
// contents in SetUp changes the pictures too.
class ViewerScreens : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Write("a.txt", NumberedLines("alpha line", 60));
    Write("b.txt", NumberedLines("alpha line", 30) + NumberedLines("beta line", 30));
    std::string bytes;
    // Because 7 and 256 have no common factor, 256 bytes in a row hold each value once, so the hex
    // screens show a wide mix of codes.
    for (int i = 0; i < 700; ++i) bytes += static_cast<char>(i * 7 % 256);
    Write("a.bin", bytes);
    // The byte here was 100 * 7 % 256 = 188, so writing 'X' (88) makes a real difference. The cut
    // to 650 bytes then leaves the last 50 bytes of a.bin without a partner.
    bytes[100] = 'X';
    Write("b.bin", bytes.substr(0, 650));
  }
};

TEST_F(ViewerScreens, WelcomeAndFileOnePromptThenGoodbye) {
  const auto r = Play(Run({}, {Snap(), Key(KeyEsc)}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "welcome_too_few_names");
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.status, 0);
  // The goodbye screen is read from final because no Snap can follow the key that ends the
  // program.
  EXPECT_PICTURE(r.final, "goodbye_25");
}

TEST_F(ViewerScreens, TextTwoPaneOppositeAndParallel) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key('S'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  const ScreenSnapshot& opposite = r.snapshots[0];
  EXPECT_PICTURE(opposite, "text_opposite_25");
  EXPECT_EQ(Cells(opposite, 2, 1, 6), "[Line:");
  // The label fills columns 2 to 7, and the number is right-aligned in the six columns 9 to 14.
  // Row 1 belongs to file 1 and row 23 to file 2.
  EXPECT_EQ(Cells(opposite, 9, 1, 6), "     1");
  EXPECT_EQ(Cells(opposite, 2, 23, 6), "[Line:");
  EXPECT_PICTURE(r.snapshots[1], "text_parallel_25");
}

TEST_F(ViewerScreens, HexTwoPaneWith24And80ByteRows) {
  // One key changes one setting at a time, so three presses pass through the four combinations of
  // layout and row width. The last two snapshots also show that the width outlasts a change of
  // layout.
  const auto r = Play(
      Run({"a.bin", "b.bin"}, {Snap(), Key('S'), Snap(), Key(KeyAltX), Snap(), Key('S'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[0], "hex24_opposite_25");
  EXPECT_EQ(Cells(r.snapshots[0], 2, 1, 6), "[Byte:");
  EXPECT_PICTURE(r.snapshots[1], "hex24_parallel_25");
  EXPECT_PICTURE(r.snapshots[2], "hex80_parallel_25");
  EXPECT_PICTURE(r.snapshots[3], "hex80_opposite_25");
}

TEST_F(ViewerScreens, ZoomedSingleFile) {
  const auto r = Play(Run({"-x", "-1", "a.txt"}, {Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "text_single_file_25");
}

TEST_F(ViewerScreens, FortyNineRows) {
  const auto text = Play(Run({"-x", "a.txt", "b.txt"}, {Snap()}, 50));
  ASSERT_EQ(text.snapshots.size(), 1u);
  // The snapshot covers the whole 50-row terminal, although the viewer itself uses 49 rows of it.
  EXPECT_EQ(text.snapshots[0].rows, 50);
  EXPECT_PICTURE(text.snapshots[0], "text_opposite_49");
  const auto hex = Play(Run({"a.bin", "b.bin"}, {Key('S'), Snap()}, 50));
  ASSERT_EQ(hex.snapshots.size(), 1u);
  EXPECT_PICTURE(hex.snapshots[0], "hex24_parallel_49");
}

TEST_F(ViewerScreens, EndOfFileMarkerAndFilEnd) {
  // Page file 1 down past its end: it lands on the marker row and shows "FilEnd".
  std::vector<ScriptStep> script;
  // At nine rows a press, eight presses ask for 72 rows, more than the 60 lines of a.txt, so the
  // end is reached with presses to spare.
  for (int i = 0; i < 8; ++i) script.push_back(Key(KeyCtrlEnd));
  script.push_back(Snap());
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 1u);
  // The marker takes the place of the line number, in the same six columns.
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "FilEnd");
  EXPECT_PICTURE(r.snapshots[0], "text_file1_at_end_25");
}

TEST_F(ViewerScreens, QuitNoRestoresTheScreenAndYesEnds) {
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key(KeyDown), Snap(), Key('q'), Snap(),
                                                     Key('n'), Snap(), Key('Q'), Key(KeyEnter)}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_PICTURE(r.snapshots[1], "quit_question_25");
  // Answering n must give back every cell that the question box covered.
  EXPECT_EQ(r.snapshots[2].cells, r.snapshots[0].cells);
  EXPECT_TRUE(r.programEnded);
  EXPECT_EQ(r.status, 0);
  EXPECT_PICTURE(r.final, "goodbye_25");
}

TEST_F(ViewerScreens, PrintScreenCellToggles) {
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Snap(), Key(KeyAltP), Snap(), Key(KeyAltP), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 3u);
  // Blocked while the loop runs: plain; Alt-P lets it work: reversed; again: plain.
  EXPECT_EQ(AttrAt(r.snapshots[0], 71, 24), 0x07);
  EXPECT_EQ(AttrAt(r.snapshots[1], 71, 24), 0x70);
  EXPECT_EQ(AttrAt(r.snapshots[2], 71, 24), 0x07);
}

TEST_F(ViewerScreens, MissingFileTwoIsAskedForAndEscEnds) {
  const auto r = Play(Run({"-x", "a.txt", "nothere.txt"}, {Snap(), Key(KeyEsc)}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "file_two_missing");
  EXPECT_TRUE(r.programEnded);
  EXPECT_PICTURE(r.final, "goodbye_25");
}

}  // namespace

namespace {

// Separate from ViewerScreens so that its test writes its own files.
class StatusIndicators : public ScreenTest {};

TEST_F(StatusIndicators, ToggleKeysRefreshTheirFields) {
  std::string bytes;
  // The cast wraps after 255, so the values run from 0 to 255 and then from 0 to 43. The low codes
  // come first and are on screen at once.
  for (int i = 0; i < 300; ++i) bytes += static_cast<char>(i);
  Write("a.bin", bytes);
  Write("b.bin", bytes);
  const auto r = Play(Run({"a.bin", "b.bin"}, {Snap(), Key('b'), Key('o'), Key('d'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  const ScreenSnapshot& before = r.snapshots[0];
  const ScreenSnapshot& after = r.snapshots[1];
  EXPECT_EQ(AttrAt(before, 11, 25), 0x07);
  EXPECT_EQ(AttrAt(after, 11, 25), 0x70);  // [B] reversed: ignoring on
  EXPECT_EQ(Cells(before, 26, 25, 2), "ff");
  // The blank is part of the check: the cell that held an "f" before must be cleared.
  EXPECT_EQ(Cells(after, 26, 25, 2), "n ");  // WordStar on
  EXPECT_EQ(Cells(after, 45, 25, 3), "[D]");
  EXPECT_EQ(AttrAt(before, 45, 25), 0x07);
  EXPECT_EQ(AttrAt(after, 45, 25), 0x70);  // special characters shown
  // With special characters shown the character column has the glyphs of codes 1..23.
  EXPECT_EQ(static_cast<unsigned char>(Cells(after, 57, 11, 1)[0]), 1);
  EXPECT_EQ(Cells(before, 57, 11, 1), ".");
}

}  // namespace
