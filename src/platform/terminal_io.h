// Shared inside the platform layer only: terminal output, the clock, and the events that the
// signal handlers leave for the key loop.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Writes all of data to the terminal in one go (retrying only what a signal cut short).
void WriteToTerminal(std::string_view data);
// Whether the terminal session is on: raw mode and the alternate screen belong to us.
bool TerminalSessionActive();
// The terminal has hung up (input ended): the session ends as on SIGHUP.
[[noreturn]] void TerminalLost();
// Acts on what the signal handlers noted: a resize or a return from a stop repaints the frame.
// Called from the key loop, the key-waiting test and Delay.
void ServiceTerminalEvents();

// Milliseconds of the monotonic clock.
long long MonotonicMs();
// The same from the coarse clock (a few ms resolution): cheap enough to read per compared byte.
long long CoarseMonotonicMs();

// The terminal's size now: the presenter draws what fits (the top-left 80 x rows at most).
void SetPresentArea(int rows, int cols);
// Milliseconds until blinking cells of the frame last sent change phase; -1 when it has none.
int MsUntilBlinkToggle();
// The SGR sequence that changes the terminal's attribute from `from` (-1 unknown) to the PC
// attribute `to`.
std::string AttributeChange(int from, uint8_t to);
