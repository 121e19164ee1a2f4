// Boxes, centred lines and the single-slot saves of the screen and of the text window state.
#pragma once
#include <cstdint>
#include <string>

// Frames x1..x2, y1..y2 with the title in the top border and clears the interior, which becomes
// the current window (cursor at its top-left, colours fore on back). Never scrolls the screen.
void DrawBox(int x1, int y1, int x2, int y2, const std::string& title, int fore, int back);
// The title as the top border of a box `width` = x2 - x1 wide shows it: cut to 80 characters,
// and to width - 4 when still longer than width.
std::string FitBoxTitle(const std::string& title, int width);
// The same box opened from its centre frame by frame.
void ExplodeBox(int x1, int y1, int x2, int y2, const std::string& title, int fore, int back);
// In the current window: blanks columns 2..width of `row` and writes `text` centred.
void CenterLine(int row, int width, const std::string& text);

// The colour pairs of the settings as the current colours: main, highlight, and main reversed.
void UseMainColours();
void UseHiliteColours();
void UseReversedColours();

void SaveWindowState();
void RestoreWindowState();
void SaveScreen();
void RestoreScreen();
