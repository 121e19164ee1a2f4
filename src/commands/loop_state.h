// What the commands tell the key loop: whether it ends, whether both files are reopened, and
// what the find command has found. The loop and every command read and set these.
#pragma once
#include "windows/file_window.h"

// Ends the key loop so that both files are reopened from their start.
inline void RequestReload() {
  Comparison.ReloadRequested = true;
  Comparison.KeyLoopDone = true;
}
