// Bytes sent to the terminal: a one-row move of the comparison screen beside a full repaint of
// the same screen (what a redraw-everything terminal program sends for every key), and the same
// move with the marks on every differing character (H) beside it without them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "display/screen_layout.h"
#include "display/scrolling.h"
#include "platform/presenter.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "windows/file_window.h"

namespace {

// Copies video memory rather than pointing into it, because the next move draws over the same
// memory and the earlier frame must survive for the comparison.
std::vector<uint8_t> Frame() {
  return std::vector<uint8_t>(VideoMemory, VideoMemory + VideoBytes);
}

// A null `before` means there is no earlier frame to compare with, which is how the full repaint
// is measured; only the length of the built update is used.
size_t Bytes(const std::vector<uint8_t>* before, const std::vector<uint8_t>& after) {
  return BuildFrameUpdate(before ? before->data() : nullptr, after.data(), Console.ScreenRows, 2,
                          Console.ScreenRows, true)
      .size();
}

struct Move {
  const char* name;
  void (*run)();
};

// Text mode clears the mark offset before scrolling; hex mode keeps the 1 that Measure set.
void BothDown() {
  if (Modes.AsciiMode) Comparison.MarkOffset = 0;
  LineForward(Comparison.WindowOne);
  LineForward(Comparison.WindowTwo);
}
void FileOneDown() {
  if (Modes.AsciiMode) Comparison.MarkOffset = 0;
  LineForward(Comparison.WindowOne);
}
void FileTwoUp() {
  if (Modes.AsciiMode) Comparison.MarkOffset = 0;
  LineBack(Comparison.WindowTwo);
}

// The order matters: each move starts from the screen the one before it left, and the arrays in
// Sent use the same index.
constexpr Move Moves[] = {
    {"Down (both files)", BothDown}, {"End (file 1)", FileOneDown}, {"PgUp (file 2)", FileTwoUp}};
constexpr size_t MoveCount = std::size(Moves);

// The bytes each move sends, and the bytes of a full repaint of the screen it leaves.
struct Sent {
  size_t ours[MoveCount];
  size_t full[MoveCount];
};

// Works through the program's global state, so the modes and geometry are set before the windows
// are opened and drawn.
Sent Measure(bool ascii, int rows, bool parallel, bool marks, const std::string& a,
             const std::string& b) {
  Modes.AsciiMode = ascii;
  Modes.HexWidth = 24;
  Modes.ParallelScroll = parallel;
  Modes.DifferenceMarks = marks;
  Console.ScreenRows = rows;
  // The 49-row screen is requested as text mode 50, while the geometry below still gets 49; 25 is
  // passed unchanged to both.
  SetTextMode(rows == 49 ? 50 : rows);
  SetGeometry(80, rows);
  Comparison.ShiftRows = ShiftRowsForMode();
  Paths.Name1 = a;
  Paths.Name2 = b;
  OpenWindow(Comparison.WindowOne, a, 1);
  OpenWindow(Comparison.WindowTwo, b, 2);
  Comparison.MarkOffset = ascii ? 0 : 1;
  RedrawScreen(true);
  // Moves both files away from their first line, so that the later step back in file 2 has rows to
  // return to.
  for (int i = 0; i < 5; ++i) BothDown();
  Sent sent{};
  for (size_t i = 0; i < MoveCount; ++i) {
    const auto before = Frame();
    Moves[i].run();
    const auto after = Frame();
    sent.ours[i] = Bytes(&before, after);
    sent.full[i] = Bytes(nullptr, after);
  }
  CloseWindow(Comparison.WindowOne);
  CloseWindow(Comparison.WindowTwo);
  return sent;
}

// With 500 bytes for a move, 5000 for the repaint and 800 with marks, it prints ratio 0.100 and x
// 1.60.
void Report(const char* view, bool ascii, int rows, bool parallel, const std::string& a,
            const std::string& b) {
  const Sent plain = Measure(ascii, rows, parallel, false, a, b);
  const Sent marked = Measure(ascii, rows, parallel, true, a, b);
  for (size_t i = 0; i < MoveCount; ++i)
    std::printf(
        "%-5s %2d rows %-9s %-18s %6zu bytes   full repaint %6zu bytes   ratio %.3f   "
        "marks on %6zu bytes   x %.2f\n",
        view, rows, parallel ? "parallel" : "opposite", Moves[i].name, plain.ours[i], plain.full[i],
        static_cast<double>(plain.ours[i]) / static_cast<double>(plain.full[i]), marked.ours[i],
        static_cast<double>(marked.ours[i]) / static_cast<double>(plain.ours[i]));
}

}  // namespace

int main() {
  Headless = true;
  char dir[] = "/tmp/mp-bench-XXXXXX";
  // mkdtemp writes the final name into its argument, so `dir` has to be a writable array.
  if (!mkdtemp(dir)) return 1;
  const std::string a = std::string(dir) + "/a.txt", b = std::string(dir) + "/b.txt";
  {
    // The enclosing block closes both streams, flushing them before Measure opens the files.
    std::ofstream fa(a), fb(b);
    // "second" is one letter longer than "first", so the text after it is shifted by a column and
    // differs even where the words agree.
    for (int i = 1; i <= 2000; ++i) {
      fa << "Line " << i << " of the first file: the quick brown fox jumps over the lazy dog\n";
      fb << "Line " << i << " of the second file: the quick brown fox jumps over a lazy dog\n";
    }
  }
  std::printf(
      "Bytes sent to the terminal per one-row move (goal: at most 2048; with the marks on, at "
      "most 2 x the bytes without them)\n");
  for (int rows : {25, 49})
    for (bool parallel : {false, true}) {
      Report("text", true, rows, parallel, a, b);
      Report("hex", false, rows, parallel, a, b);
    }
  std::remove(a.c_str());
  std::remove(b.c_str());
  // The directory can be removed only once it is empty, hence after both files.
  std::remove(dir);
  return 0;
}
