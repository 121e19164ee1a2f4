// The command loop: loads both files, draws the comparison screen and dispatches every key.
#pragma once
#include <string>

extern bool KeyLoopDone;      // ends the inner key loop
extern bool ReloadRequested;  // the key loop ended to reopen both files from their start

// Runs until the user confirms quitting.
void CommandLoop(const std::string& name1, const std::string& name2);
// Ends the key loop so that both files are reopened from their start.
void RequestReload();
