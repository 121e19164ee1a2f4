// The two message boxes: MessageBox in the help colours, ErrorBox in the main colours.
#pragma once
#include <string>

// Shows `text` in a box over rows 9..13; waits for a key or half a second; restores the screen
// when asked. Leaves the box interior as the current window.
void MessageBox(const std::string& text, bool waitForKey, bool restoreScreen);
// Shows `title` and `text` in a box over rows 19..23 and returns at once.
void ErrorBox(const std::string& title, const std::string& text);
