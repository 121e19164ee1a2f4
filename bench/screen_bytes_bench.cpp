// Bytes sent to the terminal: a one-row move of the comparison screen beside a full repaint of
// the same screen (what a redraw-everything terminal program sends for every key).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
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

std::vector<uint8_t> Frame() {
  return std::vector<uint8_t>(VideoMemory, VideoMemory + VideoBytes);
}

// A null before is handed on as a null previous frame, which is how Measure asks for the full
// repaint figure.
size_t Bytes(const std::vector<uint8_t>* before, const std::vector<uint8_t>& after) {
  return BuildFrameUpdate(before ? before->data() : nullptr, after.data(), Console.ScreenRows, 2,
                          Console.ScreenRows, true)
      .size();
}

struct Move {
  const char* name;
  void (*run)();
};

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

void Measure(const char* view, bool ascii, int rows, bool parallel, const std::string& a,
             const std::string& b) {
  // The mode and screen size are globals, so they are set before the calls that depend on them:
  // ShiftRowsForMode takes no argument, and Bytes reads Console.ScreenRows.
  Modes.AsciiMode = ascii;
  Modes.HexWidth = 24;
  Modes.ParallelScroll = parallel;
  Console.ScreenRows = rows;
  // The 49-row screen asks for text mode 50, while 25 is passed through unchanged.
  SetTextMode(rows == 49 ? 50 : rows);
  SetGeometry(80, rows);
  Comparison.ShiftRows = ShiftRowsForMode();
  Paths.Name1 = a;
  Paths.Name2 = b;
  OpenWindow(Comparison.WindowOne, a, 1);
  OpenWindow(Comparison.WindowTwo, b, 2);
  Comparison.MarkOffset = ascii ? 0 : 1;
  RedrawScreen(true);
  // Five unmeasured moves take both files away from their first lines before anything is counted.
  for (int i = 0; i < 5; ++i) BothDown();
  const Move moves[] = {
      {"Down (both files)", BothDown}, {"End (file 1)", FileOneDown}, {"PgUp (file 2)", FileTwoUp}};
  // The moves build on each other: by the end file 1 has had 5 + 1 + 1 = 7 forward steps, and file
  // 2 has had 6 forward and one back.
  for (const Move& m : moves) {
    // Frame returns a copy, so this picture survives the move that redraws VideoMemory.
    const auto before = Frame();
    m.run();
    const auto after = Frame();
    const size_t ours = Bytes(&before, after);
    const size_t full = Bytes(nullptr, after);
    std::printf("%-5s %2d rows %-9s %-18s %6zu bytes   full repaint %6zu bytes   ratio %.3f\n",
                view, rows, parallel ? "parallel" : "opposite", m.name, ours, full,
                static_cast<double>(ours) / static_cast<double>(full));
  }
  CloseWindow(Comparison.WindowOne);
  CloseWindow(Comparison.WindowTwo);
}

}  // namespace

int main() {
  Headless = true;
  // mkdtemp overwrites the six X characters in place, so this has to be a writable array.
  char dir[] = "/tmp/mp-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string a = std::string(dir) + "/a.txt", b = std::string(dir) + "/b.txt";
  {
    // The inner block closes both streams, which flushes the files to disk before Measure opens
    // them.
    std::ofstream fa(a), fb(b);
    for (int i = 1; i <= 2000; ++i) {
      fa << "Line " << i << " of the first file: the quick brown fox jumps over the lazy dog\n";
      fb << "Line " << i << " of the second file: the quick brown fox jumps over a lazy dog\n";
    }
  }
  std::printf("Bytes sent to the terminal per one-row move (goal: at most 2048)\n");
  // Two heights, two scroll directions and two views make eight runs of three result lines each.
  for (int rows : {25, 49})
    for (bool parallel : {false, true}) {
      Measure("text", true, rows, parallel, a, b);
      Measure("hex", false, rows, parallel, a, b);
    }
  std::remove(a.c_str());
  std::remove(b.c_str());
  // The directory goes last because it can only be removed once it is empty.
  std::remove(dir);
  return 0;
}
