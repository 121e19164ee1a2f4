// What the commands tell the key loop: whether it ends, whether both files are reopened, and
// what the find command has found. The loop and every command read and set these.
#pragma once

inline bool KeyLoopDone = false;      // ends the inner key loop
inline bool ReloadRequested = false;  // the key loop ended to reopen both files from their start
inline bool Found1 = false;           // the find command has found its string in file 1
inline bool Found2 = false;           // ... in file 2

// Ends the key loop so that both files are reopened from their start.
inline void RequestReload() {
  ReloadRequested = true;
  KeyLoopDone = true;
}
