#include "ui/quit_box.h"

#include <string>

#include "config/settings.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

const std::string QuitTitle = "[ Quit ]";
const std::string QuitQuestion = "Confirm Quitting (Y/N) [Y]";
constexpr int AnswerColumn = 27;  // the "Y" between the brackets, interior column

}  // namespace

bool ConfirmQuit() {
  const int offset = (ScreenRows - 25) / 2;
  ExplodeBox(25, offset + 7, 55, offset + 11, QuitTitle, HelpFore(), HelpBack());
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
