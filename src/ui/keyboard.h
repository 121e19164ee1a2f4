// Keyboard input for the whole program: keys, the one-key prompt, upper-casing and the beep.
#pragma once
#include <cstdint>

#include "base/char_set.h"
#include "platform/keys.h"

// Waits for one key; sets LastChar and ShiftFlags. Mouse events are passed over: they do
// nothing where a screen does not ask for them.
KeyCode GetKey();
// Waits for one key or mouse event (a wheel notch or a click, IsMouseEvent); for a mouse event
// also sets MouseColumn and MouseRow. While the mouse reports are off (the M key) a mouse event
// still on its way is passed over.
KeyCode GetKeyOrMouse();
// a..z to A..Z; every other code unchanged.
KeyCode UpcaseKey(KeyCode k);
// Waits for a key whose upper-cased character is in `allowed` (Enter means `defaultChar`),
// beeping at every other key; returns the upper-cased character.
KeyCode AskKey(const CharSet& allowed, uint8_t defaultChar);
// The error beep, when BellOn.
void Beep();
// Whether a key is waiting, without reading it.
bool KeyWaiting();
// Asks the terminal for the mouse reports, or leaves the mouse to it, as MouseReports says.
void UseMouseSetting();
