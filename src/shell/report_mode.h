// The report for scripts: the differences of two files written to standard output, with the exit
// status of cmp and diff, and no terminal at all.
#pragma once

// Whether the command line asks for a report: --report or --count before any "--", where no path
// of that name exists.
bool WantsReport(int argc, char** argv);

// Writes the report the command line asks for; returns the exit status: 0 when the files agree
// under the rules, 1 when they differ, 2 on trouble (said on standard error in one line).
int RunReport(int argc, char** argv);
