// Screen scenarios: runs the whole program headless in a child process with a command line, an
// environment, a working directory, a terminal size and a script of keys, and returns the screen
// at chosen points and at the end.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"

struct Scenario {
  std::vector<std::string> args;                         // command line after the program name
  std::vector<std::pair<std::string, std::string>> env;  // the whole environment
  std::string cwd;                                       // working directory ("" keeps the test's)
  int rows = 25;                                         // terminal rows (80 columns)
  std::vector<ScriptStep> script;
  // What the child runs: the program's main routine unless a scenario drives one part alone.
  int (*entry)(int argc, char** argv) = nullptr;
};

struct ScenarioResult {
  std::vector<ScreenSnapshot> snapshots;  // one per snapshot step, in order
  ScreenSnapshot final;                   // the screen when the run ended
  bool programEnded = false;              // the program ended by itself (else the script ran out)
  int status = 0;                         // its exit status when it ended
  std::vector<std::string> children;      // programs it started (the command shell)
  std::string failure;                    // set when the run crashed or hung
};

ScenarioResult RunScenario(const Scenario& scenario);
// The same run with `routine` in place of the whole program (nullptr: the program), for a part
// that the program does not reach yet or reaches only through many keys; the routine sets up
// the screen it needs. The run ends when the routine returns or the keys are used up.
ScenarioResult RunRoutine(const Scenario& scenario, void (*routine)());

// Script builders.
ScriptStep Key(KeyCode code, uint8_t shift = 0);
ScriptStep Snap();
ScriptStep Typeahead(KeyCode code, long pollsBefore);
// A mouse event (KeyWheelUp, KeyWheelDown, KeyLeftClick) at screen cell (column, row).
ScriptStep Mouse(KeyCode event, int column = 1, int row = 1);
// One key per character of text.
std::vector<ScriptStep> Keys(const std::string& text);
// Concatenates steps and step lists.
void Append(std::vector<ScriptStep>& script, const std::vector<ScriptStep>& more);

// The text pictures show in place of the scratch root (both are as long).
constexpr char ScratchMask[] = "<scratch-dir>";
// Makes pictures show ScratchMask in place of `root` ("" for none): wherever the whole root
// stands, and wherever a part of it from its start, at least two characters long, begins a word
// (a file name in a title cut at any length).
void SetPictureMask(const std::string& root);
// The snapshot with the scratch root masked.
ScreenSnapshot MaskScratch(const ScreenSnapshot& shot);

// A screen as text: a header with the rows, the cursor and the bells sounded, the characters as
// UTF-8 rows, then the attributes with a legend. The scratch root is masked.
std::string RenderPicture(const ScreenSnapshot& shot);
// Compares a snapshot with the checked-in picture pictures/<name>.txt cell by cell, with the
// cursor and the bells. Returns "" when equal, otherwise a readable diff. MP_UPDATE_PICTURES=1
// rewrites the picture instead.
std::string ComparePicture(const ScreenSnapshot& shot, const std::string& name);
// The text of row y (1-based) of a snapshot, as UTF-8.
std::string RowText(const ScreenSnapshot& shot, int y);
// The raw code page 437 characters of columns x .. x + n - 1 of row y.
std::string Cells(const ScreenSnapshot& shot, int x, int y, int n);
// The attribute of cell (x, y).
int AttrAt(const ScreenSnapshot& shot, int x, int y);
