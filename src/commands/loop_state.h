// How a command asks the key loop to end and both files to be reopened (the flags it sets are
// fields of Comparison).
#pragma once
#include "windows/file_window.h"

// Ends the key loop so that both files are reopened from their start.
inline void RequestReload() {
  Comparison.ReloadRequested = true;
  Comparison.KeyLoopDone = true;
}
