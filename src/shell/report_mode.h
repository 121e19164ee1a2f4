// The report for scripts: the differences of two files written to standard output, with the exit
// status of cmp and diff, and no terminal at all.
#pragma once

#include "shell/command_line.h"

// Whether the command line asks for a report: --report or --count before any "--".
bool WantsReport(int argc, char** argv);

// Writes the report the command line asks for; returns the exit status: 0 when the files agree
// under the rules, 1 when they differ, 2 on trouble (said on standard error).
int RunReport(int argc, char** argv);
// The same for a command line already read (and not refused).
int RunReport(const CommandLine& line);
