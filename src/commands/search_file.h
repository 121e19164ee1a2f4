// The search of one file window for a string: row by row in the text view, byte by byte in the
// hex view, with long stretches without a possible hit passed over in bulk.
#pragma once
#include <cstdint>
#include <string>

#include "windows/file_window.h"

// Largest read the search makes at once (smaller values only make it read more often).
constexpr int64_t FindChunkLimit = 256 * 1024;
extern int64_t FindChunkBytes;

// Searches window `w` forward for `pattern` (case folded when ignoreCase; tabs and blanks left
// out with IgnoreChars). `found` is the file's Found flag: set on a hit, and a search that starts
// with it set begins on the row after the last hit (text view). Leaves the window at the hit, at
// the row reached when a key stopped it, or on its last row at the end; sets MarkOffset and the
// cursor column as the hit marking needs. positionRow is the frame row of the file's position.
void SearchFile(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
                bool& found);
