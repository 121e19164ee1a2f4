// The terminal session: raw mode and the alternate screen, restored on every way out.
#pragma once
#include <sys/resource.h>

#include <string>

#include "platform/terminal_output.h"

// Terminal size seen at start-up (rows, columns); headless runs set them from the scenario.
extern int TerminalRows;
extern int TerminalCols;

// Enters raw mode and the alternate screen, installs the signal handlers and reads the size.
// Returns false with a one-line reason when standard input/output is no terminal or the
// terminal is smaller than 80 x 24.
bool StartTerminal(std::string& error);

// The soft CPU limit the program runs under, from the user's soft and hard limits (seconds, or
// RLIM_INFINITY): a second below a finite hard limit that the soft one equals, so that SIGXCPU,
// on which the terminal is given back, comes before the kernel's SIGKILL, which cannot be
// caught. StartTerminal sets it; a child program gets the user's own limits.
rlim_t SoftCpuLimitWithRoom(rlim_t soft, rlim_t hard);

// Leaves the alternate screen and restores the terminal's settings; safe to call twice.
void EndTerminal();

// Asks the terminal to report the wheel and the left button's presses (on), or to keep the mouse
// for itself, so that its own selection of text works (off, as at the start). The choice holds
// for every time the session takes the terminal (again); each way the terminal is given back
// turns the reports off.
void ReportMouse(bool on);

// Writes rows [firstRow, lastRow] of video memory as ordinary output lines with their colours,
// after EndTerminal, so that they stay above the shell prompt. The cursor ends on the line after
// `cursorRow`'s text, at column 1 of row cursorRow when it lies within the printed rows.
void PrintRowsAsLines(int firstRow, int lastRow, int cursorRow);

// The terminal has hung up (input ended): the session ends as on SIGHUP.
[[noreturn]] void TerminalLost();
// Acts on what the signal handlers noted: a resize or a return from a stop repaints the frame.
// Called from the key loop, the key-waiting test and Delay.
void ServiceTerminalEvents();

// Waits ms milliseconds (presenting the frame first); no time passes headless.
void Delay(int ms);

// Result of running a child program with the terminal handed over.
enum class ChildResult { Ran, NotFound, NoMemory, OtherError };

// Runs program (no arguments) in the current directory with the terminal restored to its
// normal state, `banner` printed there as a line first; waits for it and takes the terminal back
// (raw mode, alternate screen, full repaint).
ChildResult RunChildProgram(const std::string& program, const std::string& banner = "");

// A message that EndProgram prints to standard error once the terminal is restored, so that an
// error end stays readable after the alternate screen is gone ("" for none; each call replaces it).
void SetExitMessage(const std::string& text);
const std::string& ExitMessage();

// Ends the process as the program's last act: restores the terminal and exits with `status`.
// In screen scenarios this unwinds to the harness instead of exiting.
[[noreturn]] void EndProgram(int status);
