// The command loop: loads both files, draws the comparison screen and dispatches every key.
#pragma once

// Runs until the user confirms quitting.
void CommandLoop();