// N: the box of the patterns left out of the comparison of text rows; K: letters with or without
// their case.
#pragma once

#include <string>
#include <vector>

#include "windows/ignore_patterns.h"

// The lines of the box: one for each pattern there may be.
constexpr int PatternBoxLines = MaxIgnorePatterns;

// Edits the patterns in a box; takes them when every one compiles, else says why and keeps the
// old ones. Esc leaves them as they were.
void PatternCommand();

// K: the case of letters counts in the comparisons, or not.
void ToggleIgnoreCase();

// Whether `patterns` all compile; `error` says why not (the library's words).
bool PatternsCompile(const std::vector<std::string>& patterns, std::string& error);
