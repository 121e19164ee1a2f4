// The command loop: loads both files, draws the comparison screen and dispatches every key.
#pragma once
#include <string>

// Runs until the user confirms quitting.
void CommandLoop(const std::string& name1, const std::string& name2);