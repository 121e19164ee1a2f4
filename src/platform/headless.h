// Screen scenarios: the whole program runs without a terminal, keys come from a script and
// snapshots of video memory are taken at chosen points.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"

// One step of a key script.
struct ScriptStep {
  KeyEvent key{0, 0};
  bool snapshot = false;  // take a snapshot (of the screen as it is now) instead of a key
  // A key normally arrives only when the program blocks reading one. With typeahead set it is
  // already waiting while the program works: KeyEventWaiting() sees it after `pollsBefore` calls.
  bool typeahead = false;
  long pollsBefore = 0;
};

// A picture of the screen: rows x 80 cells, characters and attributes.
struct ScreenSnapshot {
  int rows = 0;
  std::vector<uint8_t> cells;  // rows * 80 * 2 bytes as in video memory
  int cursorX = 0, cursorY = 0;
  long bells = 0;  // bells sounded up to this point
};

// The script of the current headless run, and the pipe its records go to (-1 outside a scenario
// run, as in unit tests: then a used-up script reads as Esc and the program's end throws
// HeadlessProgramEnded).
extern std::vector<ScriptStep> HeadlessScript;
extern int HeadlessOutputFd;

// Replaces the script by `steps`, read from the first of them. A script is read on from where
// the last reader stopped, so emptying HeadlessScript alone would leave the reader past the end
// of whatever is appended next.
void StartHeadlessScript(std::vector<ScriptStep> steps);

// Thrown by the program's end in a headless unit test.
struct HeadlessProgramEnded {
  int status;
};

// Inside a headless run: the next scripted key (ends the run when the script is used up).
KeyEvent HeadlessReadKey();
// Inside a headless run: whether a typeahead key is due.
bool HeadlessKeyWaiting();
// Inside a headless run: records a bell.
void HeadlessBell();
// The bells recorded so far.
long HeadlessBellCount();
// Inside a headless run: the program has ended; records the final screen and leaves the run.
[[noreturn]] void HeadlessEnd(int status);
// Inside a headless run: the program ran a child program; records the name and reports Ran.
void HeadlessChild(const std::string& program);

// The texts of the message boxes shown in a headless run, oldest first; tests read and clear it.
extern std::vector<std::string> HeadlessBoxes;
// Notes the text of a box being shown; kept only in a headless run.
void NoteBoxShown(const std::string& text);
