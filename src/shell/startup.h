// The program's entry and exit: start-up in its fixed order, and the shutdown sequence.
#pragma once

// Runs the whole program with the command line; returns the exit status.
int ProgramMain(int argc, char** argv);
// Restores the start mode, shows "Goodbye" and the thank-you line, and ends the program.
[[noreturn]] void Shutdown();
