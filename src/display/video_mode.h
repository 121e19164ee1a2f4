// The terminal treated as a PC display adapter: kind, start rows and the tall mode.
#pragma once

extern int AdapterKind;  // 0 VGA, 1 EGA class, 3 colour without tall mode
extern int StartMode;    // rows of the start mode (25, 43 or 50)

// Reads the terminal's size and sets AdapterKind, StartMode, ScreenRows.
void DetectVideo();
void SetTallMode(int kind);
void SetNormalMode(int kind);
