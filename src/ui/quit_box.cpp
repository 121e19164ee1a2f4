/*
 * Opens a box in the help colours, gets an answer through a fixed key set and echoes it, leaving
 * the main colours current.
 */
#include "ui/quit_box.h"

#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

const std::string QuitTitle = "[ Quit ]";
const std::string QuitQuestion = "Confirm Quitting (Y/N) [Y]";
// The question starts in column 3 and its bracketed Y is character 25, so 3 + 24 = 27.
constexpr int AnswerColumn = 27;  // the "Y" between the brackets, interior column

}  // namespace

bool ConfirmQuit() {
  const int top = QuitBoxTop();
  ExplodeBox(QuitBoxLeft, top, QuitBoxRight, top + QuitBoxRows - 1, QuitTitle, HelpFore(),
             HelpBack());
  GotoXY(3, 2);
  WriteText(QuitQuestion);
  GotoXY(AnswerColumn, 2);
  CharSet allowed;
  for (uint8_t c : {uint8_t{KeyEnter}, uint8_t{KeyEsc}, uint8_t{'N'}, uint8_t{'Y'}}) allowed.set(c);
  const KeyCode answer = AskKey(allowed, 'Y');
  WriteText(std::string(1, static_cast<char>(answer)));
  UseMainColours();
  return answer == 'Y';
}
