// The help pages, the about screen and the chart pages, from their support files.
#pragma once
#include <string>

// Shows help page `page` in a box, then its prompt (and the about screen from the main help).
void ShowHelp(int page);
// The about screen inside the help box; waits for a key.
void ShowAbout();
// Writes chart page `page` of the file at `path` onto rows 2..20.
void ShowScreenPage(const std::string& path, int page);
