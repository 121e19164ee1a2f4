// The terminal treated as a PC display adapter: kind, start rows and the tall mode.
#pragma once

// Reads the terminal's size and sets AdapterKind, StartMode, ScreenRows.
void DetectVideo();
void SetTallMode(int kind);
void SetNormalMode(int kind);
