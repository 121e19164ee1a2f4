// What a command that works on the file pair is handed: the two windows, the rules they are
// compared by (filled from the settings when the command begins) and the knobs of its scans.
#pragma once

#include "windows/block_scan.h"
#include "windows/compare_rules.h"
#include "windows/file_window.h"

struct PairContext {
  FileWindow& one;  // file 1's window
  FileWindow& two;  // file 2's window
  CompareRules rules;
  ScanKnobs knobs;  // the program's own unless a test or benchmark turns them
};

// The comparison's two windows under the rules the settings give now.
inline PairContext PairNow(const ScanKnobs& knobs = ScanKnobs{}) {
  return PairContext{Comparison.WindowOne, Comparison.WindowTwo, RulesFromSettings(), knobs};
}
