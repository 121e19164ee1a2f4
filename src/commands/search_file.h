// The search of one file window for a string: row by row in the text view, byte by byte in the
// hex view, with long stretches without a possible hit passed over in bulk.
#pragma once
#include <cstdint>
#include <string>

#include "windows/block_scan.h"
#include "windows/file_window.h"

// Searches window `w` forward for `pattern` (case folded when ignoreCase; tabs and blanks left
// out with IgnoreChars). `found` is the file's Found flag: set on a hit, and a search that starts
// with it set begins on the row after the last hit (text view). Leaves the window at the hit, at
// the row reached when a key stopped it, or on its last row at the end; sets MarkOffset and the
// cursor column as the hit marking needs. positionRow is the frame row of the file's position.
// The knobs of its scans are the program's own unless a test or benchmark turns them.
void SearchFile(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
                bool& found, const ScanKnobs& knobs = ScanKnobs{});
