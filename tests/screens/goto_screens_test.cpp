// "G" as the user sees it: the box asking for a line or a byte, a refused entry, the landing, and
// the screen after it agreeing with a full redraw in every layout.
#include <string>

#include "screens/fixture.h"

namespace {

// Each test writes its own pair of files, plays one key script per run and reads the snapshots
// back. The two files of a pair differ at regular places, so a comparison has differences spread
// over its whole length.
class GoToScreens : public ScreenTest {
 protected:
  // A text pair of `lines` numbered lines and a binary pair of `bytes` bytes.
  void WritePairs(int lines, int bytes) {
    std::string a, b;
    for (int i = 1; i <= lines; ++i) {
      a += "line " + std::to_string(i) + "\n";
      // Every seventh line differs by case alone (7, 14, 21 and so on), so both files keep the
      // same number of lines and the same line lengths.
      b += (i % 7 == 0 ? "LINE " : "line ") + std::to_string(i) + "\n";
    }
    Write("a.txt", a);
    Write("b.txt", b);
    std::string x(static_cast<size_t>(bytes), 'x'), y = x;
    // Offsets 0, 13, 26 and so on differ, while both files stay the same size.
    for (size_t i = 0; i < y.size(); i += 13) y[i] = 'y';
    Write("a.bin", x);
    Write("b.bin", y);
  }
};

// "G", the entry and Enter.
std::vector<ScriptStep> GoTo(const std::string& entry) {
  // The entry passes through Keys, so a prefix such as "$" or "0x" is typed one character at a
  // time, just as digits are.
  std::vector<ScriptStep> steps{Key('G')};
  Append(steps, Keys(entry));
  steps.push_back(Key(KeyEnter));
  return steps;
}

TEST_F(GoToScreens, TheBoxesARefusedEntryAndTheLandings) {
  WritePairs(2000, 5000);
  std::vector<ScriptStep> text{Key('G'), Snap()};
  Append(text, Keys("12x"));
  Append(text, {Key(KeyEnter), Snap(), Key(KeyBackspace), Key(KeyEnter), Snap()});
  const auto t = Play(Run({"-x", "a.txt", "b.txt"}, text));
  ASSERT_EQ(t.snapshots.size(), 3u);
  EXPECT_PICTURE(t.snapshots[0], "goto_line_prompt");
  // Junk is refused: the box stays with the entry kept for editing.
  EXPECT_PICTURE(t.snapshots[1], "goto_line_refused");
  EXPECT_PICTURE(t.snapshots[2], "goto_line_12");
  EXPECT_EQ(Cells(t.snapshots[2], 9, 1, 6), "    12");

  std::vector<ScriptStep> hex{Key('G'), Snap()};
  Append(hex, GoTo("$3e8"));
  // GoTo brings its own G, but the script has already opened the box to take its picture. Index 2
  // is that G, after the first G and the Snap. The entry $3e8 is 1000 in decimal.
  hex.erase(hex.begin() + 2);  // the second G
  hex.push_back(Snap());
  const auto h = Play(Run({"a.bin", "b.bin"}, hex));
  ASSERT_EQ(h.snapshots.size(), 2u);
  EXPECT_PICTURE(h.snapshots[0], "goto_byte_prompt");
  EXPECT_PICTURE(h.snapshots[1], "goto_byte_1000");
}

TEST_F(GoToScreens, ZoomedOnlyTheZoomedFileMoves) {
  WritePairs(3000, 200000);
  for (const char* file : {"1", "2"}) {
    std::vector<ScriptStep> script{Key('Z'), Key(file[0])};
    Append(script, GoTo("40"));
    // The last keys leave the zoom before the snapshot, because the checks need both files' line
    // fields at once, on rows 1 and 23. With file 1 zoomed they must read 40 and 1, with file 2
    // zoomed 1 and 40.
    Append(script, {Key('Z'), Key('N'), Snap()});
    const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
    ASSERT_EQ(r.snapshots.size(), 1u);
    const std::string one = file[0] == '1' ? "    40" : "     1";
    const std::string two = file[0] == '2' ? "    40" : "     1";
    EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), one) << file << RenderPicture(r.snapshots[0]);
    EXPECT_EQ(Cells(r.snapshots[0], 9, 23, 6), two) << file;
  }
}

TEST_F(GoToScreens, EveryLandingShowsWhatAFullRedrawShows) {
  WritePairs(3000, 200000);
  // The keys in `before` set the layout or a starting position, and `entry` is typed after them.
  // The entries mix notations: 0x10 is 16 and $1869f is 99999. The last byte of a 200000-byte file
  // is at offset 199999, so 200000 is just past the end.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<ScriptStep> before;
    std::string entry;
  } cases[] = {
      {"text ahead", {"-x", "a.txt", "b.txt"}, {}, "2500"},
      {"text behind", {"-x", "a.txt", "b.txt"}, GoTo("2500"), "3"},
      {"text past the end", {"-x", "a.txt", "b.txt"}, {}, "999999"},
      {"text opposite", {"-x", "a.txt", "b.txt"}, {Key('S')}, "1700"},
      {"text zoomed on 2", {"-x", "a.txt", "b.txt"}, {Key('Z'), Key('2')}, "40"},
      {"text one file", {"-x", "-1", "a.txt"}, {}, "600"},
      {"hex ahead", {"a.bin", "b.bin"}, {}, "123457"},
      {"hex behind", {"a.bin", "b.bin"}, GoTo("150000"), "0x10"},
      {"hex past the end", {"a.bin", "b.bin"}, {}, "200000"},
      {"hex 80 opposite", {"a.bin", "b.bin"}, {Key(KeyAltX), Key('S')}, "$1869f"},
      {"hex 80 zoomed", {"a.bin", "b.bin"}, {Key(KeyAltX), Key('Z'), Key('1')}, "77777"},
  };
  for (const auto& c : cases) {
    std::vector<ScriptStep> script = c.before;
    Append(script, GoTo(c.entry));
    // The first snapshot shows what the landing drew. Pressing S twice switches the layout and
    // back, so the second shows the same position drawn afresh, and any stale cell makes the two
    // differ.
    Append(script, {Snap(), Key('S'), Key('S'), Snap()});
    const auto r = Play(Run(c.args, script));
    ASSERT_EQ(r.snapshots.size(), 2u) << c.name;
    EXPECT_EQ(r.snapshots[0].cells, r.snapshots[1].cells) << c.name << "\n"
                                                          << RenderPicture(r.snapshots[0]);
    EXPECT_EQ(r.snapshots[0].cursorX, r.snapshots[1].cursorX) << c.name;
    EXPECT_EQ(r.snapshots[0].cursorY, r.snapshots[1].cursorY) << c.name;
  }
}

}  // namespace
