// The keys that move a current row or a byte cursor by one, shared by the comparison screen and
// the boxes that leave those keys working (the byte values box).
#pragma once

#include "platform/keys.h"
#include "windows/file_window.h"

// The window the "upper" keys move: file 1, or file 2 when zoomed on it.
FileWindow& UpperTarget();
// The window the "lower" keys move: file 2, or file 1 when zoomed on it (and in single-file mode).
FileWindow& LowerTarget();
// The zoomed file's window.
FileWindow& ZoomTarget();

// The column marker is cleared before row moves in text view; the hex byte cursor stays. A mark
// on the screen goes with it, also in the pane that the move leaves alone.
void ClearMarker();

// Both files one row back or forward (the zoomed one alone while zoomed).
void BothLineBack();
void BothLineForward();

// Runs the key when it moves a current row or a byte cursor by one (text view: Left and Right
// align the files instead); false for any other key.
bool RunStepKey(KeyCode key);

// With a Shift key held the keypad keys act as their Ctrl forms: the key as the commands read it.
KeyCode ShiftRemapped(KeyCode key);
