#include "display/pair_search.h"

#include "base/geometry.h"
#include "base/settings.h"
#include "display/screen_layout.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "windows/file_window.h"

namespace {

// Bytes of each file the walker reads at once.
constexpr int64_t WalkReadBytes = 256 * 1024;

// The frame row of a window's position field.
int PositionRow(const FileWindow& w) {
  return &w == &Comparison.WindowOne ? FileOneFrameRow : FileTwoFrameRow();
}

// Writes a window's position field for a row the window does not hold yet.
void ShowProgress(const FileWindow& w, int64_t r, int j, int64_t origin = 0) {
  ShowPosition(PositionColumn, PositionRow(w), r, j, origin);
}

// The position fields while the pair walker runs: the lines (text) or the rows of the offsets
// (hex) where it stands.
void ShowWalkPlace(void* context, int64_t offset1, int64_t line1, int64_t offset2, int64_t line2) {
  const auto& pair = *static_cast<const PairContext*>(context);
  const FileWindow& w1 = pair.one;
  const FileWindow& w2 = pair.two;
  if (pair.rules.text) {
    ShowProgress(w1, line1, w1.cursorColumn);
    ShowProgress(w2, line2, w2.cursorColumn);
    return;
  }
  ShowProgress(w1, (offset1 - w1.rowOrigin) / Modes.HexWidth + 1, w1.cursorColumn, w1.rowOrigin);
  ShowProgress(w2, (offset2 - w2.rowOrigin) / Modes.HexWidth + 1, w2.cursorColumn, w2.rowOrigin);
}

}  // namespace

PairWalkRequest SearchWalk(const PairContext& pair, const PairStart& start) {
  PairWalkRequest request;
  request.fd1 = pair.one.fd;
  request.fd2 = pair.two.fd;
  request.rules = pair.rules;
  request.start = start;
  request.watch.stopWanted = KeyWaiting;
  request.watch.progress = ShowWalkPlace;
  request.watch.context = const_cast<PairContext*>(&pair);
  request.knobs = pair.knobs;
  request.lookAhead = WalkReadBytes;
  return request;
}

void ShowClosingMessage(const char* text) {
  MessageBox(text, true, true);
}
