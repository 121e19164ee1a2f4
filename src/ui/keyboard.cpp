/*
 * Turns terminal events into key codes and records the last character and shift state in Console.
 * GetKey and AskKey both draw on GetKeyOrMouse, so its filtering and bookkeeping hold for them
 * too.
 */
#include "ui/keyboard.h"

#include "base/char_set.h"
#include "base/geometry.h"
#include "base/settings.h"
#include "platform/terminal.h"

KeyCode GetKey() {
  for (;;) {
    const KeyCode key = GetKeyOrMouse();
    if (!IsMouseEvent(key)) return key;
  }
}

KeyCode GetKeyOrMouse() {
  for (;;) {
    const KeyEvent event = ReadKeyEvent();
    if (IsMouseEvent(event.code) && !Modes.MouseReports) continue;
    Console.LastChar = event.code < 256 ? static_cast<uint8_t>(event.code) : 0;
    Console.ShiftFlags = event.shift;
    if (IsMouseEvent(event.code)) {
      Console.MouseColumn = event.column;
      Console.MouseRow = event.row;
    }
    return event.code;
  }
}

KeyCode UpcaseKey(KeyCode k) {
  return k < 256 ? UpcaseChar(static_cast<uint8_t>(k)) : k;
}

KeyCode AskKey(const CharSet& allowed, uint8_t defaultChar) {
  for (;;) {
    KeyCode key = GetKey();
    if (key == KeyEnter) {
      key = defaultChar;
      Console.LastChar = defaultChar;
    }
    // A code of 256 or more left LastChar at 0, so such a key is refused unless the set holds 0.
    // Enter's default must be in the set too, or it only beeps.
    const uint8_t answer = UpcaseChar(Console.LastChar);
    if (allowed.test(answer)) {
      Console.LastChar = answer;
      return UpcaseChar(static_cast<uint8_t>(key & 0xFF));
    }
    Beep();
  }
}

void Beep() {
  if (Modes.BellOn) SoundBell();
}

bool KeyWaiting() {
  return KeyEventWaiting();
}

void UseMouseSetting() {
  ReportMouse(Modes.MouseReports);
}
