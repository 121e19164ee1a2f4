// The find command: asks which file, whether to ignore case and for the string (text or hex
// entry), then searches forward and marks the hit.
#pragma once
#include <string>

// Empties the remembered entries and search bytes (when the command loop starts).
void ClearSearchMemory();

// "F" (repeat false) asks every question; Alt-F (repeat true) repeats the last search, asking
// only what has not been answered yet. Ends with a panes-only redraw.
void FindCommand(bool repeat);

// The message the end of a search shows, by the state the search left: a waiting key, or a
// searched file that reached its end without a hit; "" when there is none.
std::string SearchEndMessage();
