#include "ui/message.h"

#include <algorithm>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// Corners of the message boxes.
struct BoxCorners {
  int x1, y1, x2, y2;
};
constexpr BoxCorners InfoBoxCorners{5, 9, 75, 13};    // information and "press any key" boxes
constexpr BoxCorners ErrorBoxCorners{5, 19, 75, 23};  // error boxes

constexpr size_t MaxText = 80;  // texts and titles are cut to this length

// The top border of a message box that waits: the caption stands in the middle of the border.
const std::string WaitTitle = std::string(17, '\xCD') + "[ Press any key to continue . . . ]";
const std::string InfoTitle = "[ Information ]";

constexpr int InfoDelayMs = 500;

}  // namespace

void MessageBox(const std::string& text, bool waitForKey, bool restoreScreen) {
  const std::string t = text.substr(0, MaxText);
  NoteBoxShown(t);
  SaveScreen();
  const BoxCorners& box = InfoBoxCorners;
  ExplodeBox(box.x1, box.y1, box.x2, box.y2, waitForKey ? WaitTitle : InfoTitle, HelpFore(),
             HelpBack());
  GotoXY(std::max((70 - static_cast<int>(t.size())) / 2, 1), 2);
  WriteText(t);
  if (waitForKey)
    GetKey();
  else
    Delay(InfoDelayMs);
  if (restoreScreen) RestoreScreen();
  UseMainColours();
}

void ErrorBox(const std::string& title, const std::string& text) {
  const std::string t = text.substr(0, MaxText);
  NoteBoxShown(t);
  const BoxCorners& box = ErrorBoxCorners;
  ExplodeBox(box.x1, box.y1, box.x2, box.y2, title.substr(0, MaxText), MainFore(), MainBack());
  GotoXY(std::max(35 - static_cast<int>(t.size()) / 2, 0) + 1, 2);
  WriteGlyphs(t);  // it may name a file: drawn as glyphs
  SetWindow(1, 1, ScreenCols, 24);
  UseMainColours();
  GotoXY(1, 1);
}
