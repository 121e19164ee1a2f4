#include "ui/keyboard.h"

#include "base/char_set.h"
#include "base/geometry.h"
#include "base/settings.h"
#include "platform/terminal.h"

KeyCode GetKey() {
  const KeyEvent event = ReadKeyEvent();
  LastChar = event.code < 256 ? static_cast<uint8_t>(event.code) : 0;
  ShiftFlags = event.shift;
  return event.code;
}

KeyCode UpcaseKey(KeyCode k) {
  return k < 256 ? UpcaseChar(static_cast<uint8_t>(k)) : k;
}

KeyCode AskKey(const CharSet& allowed, uint8_t defaultChar) {
  for (;;) {
    KeyCode key = GetKey();
    if (key == KeyEnter) {
      key = defaultChar;
      LastChar = defaultChar;
    }
    const uint8_t answer = UpcaseChar(LastChar);
    if (allowed.test(answer)) {
      LastChar = answer;
      return UpcaseChar(static_cast<uint8_t>(key & 0xFF));
    }
    Beep();
  }
}

void Beep() {
  if (BellOn) SoundBell();
}

bool KeyWaiting() {
  return KeyEventWaiting();
}
