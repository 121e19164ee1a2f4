// The next-mismatch search as the user sees it: where it stops, what it marks, what it says.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screens/fixture.h"

namespace {

// Each test plays a script of keys against a run of the program on small or generated files, and
// checks the snapshots that the script takes on the way. A snapshot is judged by a stored picture,
// by a few cells or colour attributes, or against a second snapshot of the same run. The last
// kind, in ExpectFullRedrawAgrees, needs no stored picture: it catches cells that a partial update
// left stale. The class itself adds nothing to ScreenTest and only names the suite.
class CompareScreens : public ScreenTest {};

// Whether a snapshot shows `text` anywhere.
bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  // Columns and rows count from 1. Every row is searched on its own, so a text that runs over from
  // one row to the next is not found.
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

TEST_F(CompareScreens, IdenticalFilesThenAlikeFromHere) {
  Write("a.txt", NumberedLines("same", 40));
  Write("b.txt", NumberedLines("same", 40));
  // The first search runs from the start and may call the files identical. The second begins where
  // the first ended, so it may only say that they are alike from there.
  const auto r =
      Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Snap(), Key(' '), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "search_identical");
  EXPECT_TRUE(Shows(r.snapshots[1], "From start of this comparison, files are alike..."));
}

TEST_F(CompareScreens, IdenticalIgnoringSomeCharacters) {
  // The files differ only in the number of spaces and in where the empty lines stand, so the
  // search has to pass over both kinds of character to find them identical.
  Write("a.txt", "one  two\n\nthree\n");
  Write("b.txt", "one two\nthree\n\n\n");
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('B'), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(r.snapshots[0], "Files are identical (ignoring some characters) ..."));
}

TEST_F(CompareScreens, FirstRowsDifferStopsAtTheTopWithTheMark) {
  // The first difference is character 4, d against X. The current row of file 1 is on screen row
  // 11 and that of file 2 on row 13, hence the two cells checked below.
  Write("a.txt", "abcdef\nsame\n");
  Write("b.txt", "abcXef\nsame\n");
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "search_first_rows_differ");
  // The fourth character of each current row blinks (main colours plus blink).
  EXPECT_EQ(AttrAt(r.snapshots[0], 4, 11), 0x87);
  EXPECT_EQ(AttrAt(r.snapshots[0], 4, 13), 0x87);
}

TEST_F(CompareScreens, PrefixFileStopsOnItsMarkerWithoutMessage) {
  // The longer file starts with the same 12 rows, so the first difference is the end of file 1
  // against row 13 of file 2.
  Write("a.txt", NumberedLines("row", 12));
  Write("b.txt", NumberedLines("row", 20));
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_PICTURE(r.snapshots[0], "search_prefix_file");
  EXPECT_FALSE(Shows(r.snapshots[0], "Stopped search"));
}

TEST_F(CompareScreens, EveryOtherLineDifferingStopsOnEachPair) {
  std::string a, b;
  for (int i = 1; i <= 20; ++i) {
    a += "line " + std::to_string(i) + "\n";
    b += (i % 2 == 0 ? "LINE " : "line ") + std::to_string(i) + "\n";
  }
  Write("a.txt", a);
  Write("b.txt", b);
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Snap(), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  // A frame line has "[Line: " from column 2, so its position field starts at column 9; it is six
  // wide and right-aligned. Screen row 1 is the frame line of file 1, row 23 that of file 2.
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "     2");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "     4");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 23, 6), "     4");
}

TEST_F(CompareScreens, AKeyStopsALongSearchAndIsThenACommand) {
  // The files are equal and long, so that the search is still running when the Q arrives. With
  // short files it could finish first and the test would prove nothing.
  Write("a.txt", NumberedLines("same", 200000));
  Write("b.txt", NumberedLines("same", 200000));
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Typeahead('Q', 3), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_TRUE(Shows(r.snapshots[0], "Confirm Quitting (Y/N) [Y]"));
  // A search that had run to its end would show the message and the end marker in the position
  // field; neither may be there.
  EXPECT_FALSE(Shows(r.snapshots[0], "identical"));
  EXPECT_NE(Cells(r.snapshots[0], 9, 1, 6), "FilEnd");
}

TEST_F(CompareScreens, HexSearchRestartsAfterTheMarkedByte) {
  std::string bytes(600, 'a');
  Write("a.bin", bytes);
  // Two neighbouring bytes differ, so a search that restarted on the next row, or after the whole
  // run of differences, would miss byte 101. Offsets count from 0, unlike line numbers: bytes[100]
  // is shown as 100.
  bytes[100] = 'b';
  bytes[101] = 'c';
  bytes[400] = 'd';
  Write("b.bin", bytes);
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('*'), Snap(), Key('*'), Snap(), Key('*'), Snap(),
                                               Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[0], "hex_search_first_difference");
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "   100");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "   101");
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "   400");
  EXPECT_TRUE(Shows(r.snapshots[3], "From start of this comparison, files are alike..."));
}

TEST_F(CompareScreens, ASearchAfterADifferenceIsNotFromTheStart) {
  // In each case nothing differs after the point where the last search begins, but a difference
  // lies before it. In the first and third cases a search has marked it; in the second the keys
  // step past it without a search. Both must rule out the word "identical".
  const struct {
    const char* name;
    const char* one;
    const char* two;
    std::vector<ScriptStep> keys;
  } cases[] = {
      {"hex, one byte each", "A", "B", {Key('*'), Key('*')}},
      {"hex, from a later byte", "AB", "CB", {Key(KeyRight), Key(KeyCtrlRight), Key('*')}},
      {"text, one row each", "abcdef\n", "abcxef\n", {Key('*'), Key('*')}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("a", c.one);
    Write("b", c.two);
    std::vector<ScriptStep> script = c.keys;
    script.push_back(Snap());
    const auto r = Play(Run({"-x", "a", "b"}, script));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_TRUE(Shows(r.snapshots[0], "From start of this comparison, files are alike..."))
        << RenderPicture(r.snapshots[0]);
    EXPECT_FALSE(Shows(r.snapshots[0], "identical"));
  }
}

// Runs keys after the start, then shows the same state by a full redraw (the layout switched
// there and back) and expects the two screens to agree, cursor included.
void ExpectFullRedrawAgrees(const ScenarioResult& r, const std::string& what) {
  // A failed ASSERT leaves only this helper, so a caller's loop goes on with its next case. It
  // also guards the indexing below.
  ASSERT_EQ(r.snapshots.size(), 2u) << what;
  // The first snapshot holds what the partial updates left on the screen, the second what a full
  // redraw makes of the same state.
  EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells) << what << "\n"
                                                        << RenderPicture(r.snapshots[0]);
  EXPECT_EQ(r.snapshots[0].cursorX, r.snapshots[1].cursorX) << what;
  EXPECT_EQ(r.snapshots[0].cursorY, r.snapshots[1].cursorY) << what;
}

TEST_F(CompareScreens, EveryMoveAfterAMarkShowsWhatAFullRedrawShows) {
  Write("a.txt", "same\na  b\nthree\nfour\nfive\n");
  Write("b.txt", "same\nab\nthree\nfour\nfive\n");
  const struct {
    const char* name;
    KeyCode key;
  } moves[] = {
      {"file 1 down", KeyEnd},     {"file 1 up", KeyHome},       {"file 2 down", KeyPgDn},
      {"file 2 up", KeyPgUp},      {"both down", KeyDown},       {"both up", KeyUp},
      {"file 1 page", KeyCtrlEnd}, {"file 2 page", KeyCtrlPgDn}, {"both pages", '+'},
  };
  // Every move gets a run of its own, so that it starts from the fresh mark and not from where the
  // move before it ended.
  for (const auto& m : moves)
    ExpectFullRedrawAgrees(Play(Run({"-x", "a.txt", "b.txt"},
                                    {Key('*'), Key(m.key), Snap(), Key('S'), Key('S'), Snap()})),
                           m.name);
}

TEST_F(CompareScreens, TheEndMarkerRowOf80ByteRowsShowsNoByteValue) {
  // With 80 bytes a row, 100 bytes fill one row and 20 cells of a second. The first KeyEnd takes
  // file 1 to that second row, the next one to the end marker, where there is no byte to show a
  // value for.
  Write("a.bin", std::string(100, 'x'));
  Write("b.bin", std::string(100, 'y'));
  ExpectFullRedrawAgrees(Play(Run({"a.bin", "b.bin"}, {Key(KeyAltX), Key(KeyEnd), Key(KeyEnd),
                                                       Snap(), Key('S'), Key('S'), Snap()})),
                         "file 1 onto its end marker");
}

TEST_F(CompareScreens, FilesThatSayTheyAreEmptyAreComparedAsTheyAre) {
  // /proc files report a size of 0.
  const auto r =
      Play(Run({"-x", "/proc/self/status", "/proc/self/maps"}, {Snap(), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(Cells(r.snapshots[0], 1, 11, 5), "Name:") << RenderPicture(r.snapshots[0]);
  // The contents of this file change from run to run, so the test asks only that something is
  // shown.
  EXPECT_NE(Cells(r.snapshots[0], 1, 13, 1), " ");
  // Trusting the reported sizes would make both files empty and therefore identical.
  EXPECT_FALSE(Shows(r.snapshots[1], "identical"));
  EXPECT_EQ(AttrAt(r.snapshots[1], 1, 11) & 0x80, 0x80);  // the first characters differ
}

// A sparse file of `size` bytes, all zero but for byte `at`.
void WriteSparse(const std::string& path, int64_t size, int64_t at, char byte) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0) << path;
  // Growing the file this way leaves a hole that reads as zeros, so a file of over a gigabyte
  // takes up hardly any disk space. The byte must lie inside `size`, or the write below would make
  // the file longer.
  ASSERT_EQ(ftruncate(fd, size), 0);
  ASSERT_EQ(pwrite(fd, &byte, 1, at), 1);
  close(fd);
}

// Expects frame line y to show `title` from column 2 on.
void ExpectTitle(const ScreenSnapshot& shot, int y, const std::string& title) {
  EXPECT_EQ(Cells(shot, 2, y, static_cast<int>(title.size())), title) << "row " << y;
}

TEST_F(CompareScreens, APositionPastSixDigitsMovesTheTitleRight) {
  // A difference past the first gigabyte: both frames show a ten-digit offset.
  constexpr int64_t Size = 1073000100, At = 1073000000;
  // The two files differ in this one byte, 1 against 2, so the search must get through more than a
  // billion equal bytes to reach it.
  WriteSparse(dir + "/a.bin", Size, At, 1);
  WriteSparse(dir + "/b.bin", Size, At, 2);
  const auto r = Play(Run({"a.bin", "b.bin"}, {Key('*'), Snap(), Key('Z'), Key('2'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "frame_wide_position");
  // Ten digits in a field made for six push the rest of the title four columns to the right.
  ExpectTitle(r.snapshots[0], 1, "[Byte: 1073000000][ File 1:  ");
  ExpectTitle(r.snapshots[0], 23, "[Byte: 1073000000][ File 2:  b.bin ]");
  EXPECT_PICTURE(r.snapshots[1], "frame_wide_position_zoomed");
  // Zoomed on file 2: the wider field of the zoomed title, on the lower frame line.
  ExpectTitle(r.snapshots[1], 23, "[Byte: 1073000000 ][ File 2:  b.bin ]");
}

TEST_F(CompareScreens, ALineNumberPastSixDigitsMovesTheTitleRight) {
  const std::string lines(1000000, '\n');
  Write("a.txt", lines + "one\n");
  Write("b.txt", lines + "two\n");
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, {Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 1u);
  ExpectTitle(r.snapshots[0], 1, "[Line: 1000001][ File 1:  ");
  ExpectTitle(r.snapshots[0], 23, "[Line: 1000001][ File 2:  b.txt ]");
}

TEST_F(CompareScreens, ZoomedSearchChangesNothing) {
  // Only one file is given, so the search has nothing to compare it with and must leave every cell
  // as it was.
  Write("a.txt", "one\ntwo\n");
  const auto r = Play(Run({"-x", "-1", "a.txt"}, {Snap(), Key('*'), Snap()}));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
}

}  // namespace

// Bytes without long runs of one value, the same for every run of the tests.
std::string Noise(size_t n, uint32_t seed) {
  std::string bytes(n, '\0');
  for (char& c : bytes) {
    // The product wraps modulo 2 to the power 32, which is well defined for unsigned numbers. The
    // byte is taken from the top because the low bits of such a generator repeat quickly; the
    // lowest one merely alternates.
    seed = seed * 1664525u + 1013904223u;
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Lines 0..`count` of text with `inserted` new lines before line `at`; line 30 changed in the
// text without them.
std::string LinesWithInsertion(int count, int at, int inserted) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    if (i == at)
      for (int k = 0; k < inserted; ++k) text += "new " + std::to_string(k) + "\n";
    text += "line " + std::to_string(i) + (i == 30 && inserted == 0 ? " changed" : "") + "\n";
  }
  return text;
}

TEST_F(CompareScreens, ARealignShowsWhatAFullRedrawShows) {
  Write("a.txt", LinesWithInsertion(60, 10, 0));
  Write("b.txt", LinesWithInsertion(60, 10, 3));
  const std::string bytes = Noise(3000, 7);
  Write("a.bin", bytes);
  // A later difference: the "*" after the realign stops on it with the rows lined up.
  std::string later = bytes;
  // The exclusive or with a value other than zero is sure to change the byte. After the five
  // inserted bytes it stands at offset 2005 of b.bin, against 2000 in a.bin.
  later[2000] ^= 0x55;
  Write("b.bin", bytes.substr(0, 100) + "12345" + later.substr(100));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<ScriptStep> before;  // keys before the difference is marked
  } cases[] = {
      {"text", {"-x", "a.txt", "b.txt"}, {}},
      {"text, opposite", {"-x", "a.txt", "b.txt"}, {Key('S')}},
      {"text, zoomed", {"-x", "a.txt", "b.txt"}, {Key('Z'), Key('1')}},
      {"hex 24", {"a.bin", "b.bin"}, {}},
      {"hex 24, opposite", {"a.bin", "b.bin"}, {Key('S')}},
      {"hex 80", {"a.bin", "b.bin"}, {Key(KeyAltX)}},
      {"hex 80, opposite", {"a.bin", "b.bin"}, {Key(KeyAltX), Key('S')}},
  };
  for (const auto& c : cases) {
    // Each layout is played twice: once to check the screen right after the realign, and once
    // after a further search from the realigned position.
    for (bool thenNext : {false, true}) {
      std::vector<ScriptStep> keys = c.before;
      keys.push_back(Key('*'));
      keys.push_back(Key('R'));
      if (thenNext) keys.push_back(Key('*'));
      // Pressing S twice returns to the layout in use, so this ending also suits the cases that
      // begin with an S of their own.
      for (const ScriptStep& k : {Snap(), Key('S'), Key('S'), Snap()}) keys.push_back(k);
      ExpectFullRedrawAgrees(Play(Run(c.args, keys)),
                             std::string(c.name) + (thenNext ? ", then *" : ""));
    }
  }
}

TEST_F(CompareScreens, ARealignedHexPairAndNoRealignmentFound) {
  const std::string bytes = Noise(3000, 7);
  Write("a.bin", bytes);
  Write("b.bin", bytes.substr(0, 100) + "12345" + bytes.substr(100));
  Write("a.txt", LinesWithInsertion(60, 10, 0));
  // The two texts have no line in common, so no realignment can succeed. The message names the
  // search limit of 10000 lines, although both files are far shorter.
  Write("c.txt", NumberedLines("other", 40));
  const auto r24 = Play(Run({"a.bin", "b.bin"}, {Key('*'), Key('R'), Snap()}));
  const auto r80 = Play(Run({"a.bin", "b.bin"}, {Key(KeyAltX), Key('*'), Key('R'), Snap()}));
  const auto none = Play(Run({"-x", "a.txt", "c.txt"}, {Key('R'), Snap()}));
  ASSERT_EQ(r24.snapshots.size(), 1u);
  ASSERT_EQ(r80.snapshots.size(), 1u);
  ASSERT_EQ(none.snapshots.size(), 1u);
  EXPECT_PICTURE(r24.snapshots[0], "realign_hex24");
  EXPECT_PICTURE(r80.snapshots[0], "realign_hex80");
  EXPECT_PICTURE(none.snapshots[0], "realign_not_found");
  EXPECT_TRUE(Shows(none.snapshots[0], "No realignment found within 10000 lines..."));
}
