// Keyboard input for the whole program: keys, the one-key prompt, upper-casing and the beep.
#pragma once
#include <cstdint>

#include "base/char_set.h"
#include "platform/keys.h"

// Waits for one key; sets LastChar and ShiftFlags.
KeyCode GetKey();
// a..z to A..Z; every other code unchanged.
KeyCode UpcaseKey(KeyCode k);
// Waits for a key whose upper-cased character is in `allowed` (Enter means `defaultChar`),
// beeping at every other key; returns the upper-cased character.
KeyCode AskKey(const CharSet& allowed, uint8_t defaultChar);
// The error beep, when BellOn.
void Beep();
// Whether a key is waiting, without reading it.
bool KeyWaiting();
