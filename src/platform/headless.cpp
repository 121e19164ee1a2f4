#include "platform/headless.h"

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <utility>

#include "platform/terminal_output.h"
#include "platform/video.h"

// A headless run lives in a child process of the test (see tests/screens/scenario.cpp): the script
// comes in through HeadlessScript and everything recorded goes out through HeadlessOutputFd.
std::vector<ScriptStep> HeadlessScript;
int HeadlessOutputFd = -1;
std::vector<std::string> HeadlessBoxes;

namespace {

size_t NextStep = 0;

// Writes all of data to the output pipe (the test reads it after the run).
void Emit(const void* data, size_t length) {
  const char* bytes = static_cast<const char*>(data);
  while (length > 0 && HeadlessOutputFd >= 0) {
    const ssize_t n = write(HeadlessOutputFd, bytes, length);
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

// Record: one tag byte, a 32-bit length, then the payload.
void EmitRecord(char tag, const void* payload, uint32_t length) {
  Emit(&tag, 1);
  Emit(&length, sizeof length);
  Emit(payload, length);
}

void EmitSnapshot(char tag) {
  const int rows = ConsoleRows;
  std::vector<uint8_t> record(4 * sizeof(int32_t) + rows * VideoCols * 2);
  const int32_t header[4] = {rows, WindowLeft() + WhereX() - 1, WindowTop() + WhereY() - 1,
                             static_cast<int32_t>(BellsSounded())};
  std::memcpy(record.data(), header, sizeof header);
  std::memcpy(record.data() + sizeof header, VideoMemory, rows * VideoCols * 2);
  EmitRecord(tag, record.data(), static_cast<uint32_t>(record.size()));
}

// Takes the snapshots that stand before the next key of the script.
void TakeDueSnapshots() {
  while (NextStep < HeadlessScript.size() && HeadlessScript[NextStep].snapshot) {
    EmitSnapshot('S');
    ++NextStep;
  }
}

[[noreturn]] void FinishRun(int32_t status, int32_t ended) {
  TakeDueSnapshots();
  EmitSnapshot('F');
  const int32_t end[2] = {status, ended};
  EmitRecord('E', end, sizeof end);
  _exit(0);
}

}  // namespace

void StartHeadlessScript(std::vector<ScriptStep> steps) {
  HeadlessScript = std::move(steps);
  NextStep = 0;
}

KeyEvent HeadlessReadKey() {
  TakeDueSnapshots();
  if (NextStep >= HeadlessScript.size()) {
    if (HeadlessOutputFd < 0) return KeyEvent{KeyEsc, 0};
    FinishRun(0, 0);
  }
  return HeadlessScript[NextStep++].key;
}

bool HeadlessKeyWaiting() {
  for (;;) {
    size_t i = NextStep;
    while (i < HeadlessScript.size() && HeadlessScript[i].snapshot) ++i;
    if (i >= HeadlessScript.size() || !HeadlessScript[i].typeahead) return false;
    if (HeadlessScript[i].pollsBefore > 0) {
      --HeadlessScript[i].pollsBefore;
      return false;
    }
    // As at a terminal, a mouse event that comes while the program works is dropped.
    if (!IsMouseEvent(HeadlessScript[i].key.code)) return true;
    HeadlessScript.erase(HeadlessScript.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void HeadlessBell() {
  SoundBell();
}

long HeadlessBellCount() {
  return BellsSounded();
}

void HeadlessEnd(int status) {
  if (HeadlessOutputFd < 0) throw HeadlessProgramEnded{status};
  FinishRun(status, 1);
}

void NoteBoxShown(const std::string& text) {
  if (Headless) HeadlessBoxes.push_back(text);
}

void HeadlessChild(const std::string& program) {
  EmitRecord('C', program.data(), static_cast<uint32_t>(program.size()));
}
