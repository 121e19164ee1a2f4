// What every part of the platform layer shares about the terminal: whether there is one at all,
// who owns it now, writing to it and the bell. The session (terminal.h) sets the owner; the
// presenter and the video service only write.
#pragma once
#include <signal.h>

#include <string_view>

// True while the program runs without a terminal (screen scenarios): nothing is written to a
// terminal, delays and animation pauses take no time, keys come from a script.
extern bool Headless;

// Who owns the terminal; the signal handlers read it to know what to give back.
enum SessionState : int {
  SessionOff,         // the terminal is in its normal state
  SessionRaw,         // raw mode and the alternate screen are ours
  SessionStopped,     // given back for Ctrl-Z; taken again when the process continues
  SessionHandedOver,  // given back to a child program
};
extern volatile sig_atomic_t TerminalSession;

// Whether the terminal session is on: raw mode and the alternate screen belong to us.
bool TerminalSessionActive();
// Writes all of data to the terminal in one go (retrying only what a signal cut short);
// async-signal-safe.
void WriteToTerminal(std::string_view data);
// Writes data only while the session is on, with Ctrl-Z and the continue after it held back until
// it is out: no byte of a frame reaches the terminal once a handler has given it away.
void WriteToSession(std::string_view data);

// Sends BEL to the terminal while the session is on; never waits. Headless, it is only counted.
void SoundBell();
// The bells sounded so far.
long BellsSounded();
