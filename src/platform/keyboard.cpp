// The keyboard service: reads the terminal's bytes, decodes them into keys (key_decoder.cpp) and
// keeps the keys typed ahead. Owns the Esc timer that tells a lone Esc from a sequence.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/presenter.h"
#include "platform/terminal.h"

namespace {

// How long a started sequence may wait for its next byte before it is taken as it stands (a lone
// Esc, Alt-[, or dropped). Terminals send a sequence in one write; only a slow link splits one.
constexpr int EscTimeoutMs = 40;
constexpr size_t InputCapacity = 256;  // bytes read but not yet decoded
constexpr size_t QueueCapacity = 64;   // keys typed ahead

struct KeyboardState {
  uint8_t input[InputCapacity];
  size_t inputLength = 0;
  long long lastByteMs = 0;  // when the last byte arrived (the Esc timer runs from it)
  KeyEvent queue[QueueCapacity];
  size_t queueFirst = 0, queueLength = 0;
  long long lastPollMs = -1;              // coarse clock value of the last look at the terminal
  HighBytes highBytes = HighBytes::Utf8;  // what a byte with bit 7 set means (the locale's)
};
KeyboardState Keyboard;

void PushKey(KeyEvent key) {
  Keyboard.queue[(Keyboard.queueFirst + Keyboard.queueLength) % QueueCapacity] = key;
  ++Keyboard.queueLength;
}

KeyEvent PopKey() {
  const KeyEvent key = Keyboard.queue[Keyboard.queueFirst];
  Keyboard.queueFirst = (Keyboard.queueFirst + 1) % QueueCapacity;
  --Keyboard.queueLength;
  return key;
}

// Reads what the terminal has (poll said it has something). An end of input or an error other
// than an interruption means the terminal has gone.
void ReadInput() {
  const size_t room = InputCapacity - Keyboard.inputLength;
  if (room == 0) return;
  const ssize_t n = read(STDIN_FILENO, Keyboard.input + Keyboard.inputLength, room);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) TerminalLost();
  Keyboard.inputLength += static_cast<size_t>(n);
  Keyboard.lastByteMs = MonotonicMs();
}

void DropInput(size_t length) {
  std::copy(Keyboard.input + length, Keyboard.input + Keyboard.inputLength, Keyboard.input);
  Keyboard.inputLength -= length;
}

bool EscTimerExpired(long long now) {
  return now - Keyboard.lastByteMs >= EscTimeoutMs;
}

// Decodes the bytes read into keys; a sequence still incomplete waits for the Esc timer.
void DecodeInput(long long now) {
  while (Keyboard.inputLength > 0 && Keyboard.queueLength < QueueCapacity) {
    DecodedKey decoded{};
    const DecodeResult result =
        DecodeKey(Keyboard.input, Keyboard.inputLength, decoded, Keyboard.highBytes);
    if (result == DecodeResult::Partial) {
      if (!EscTimerExpired(now)) return;
      decoded = DecodeAfterTimeout(Keyboard.input, Keyboard.inputLength, Keyboard.highBytes);
    }
    if (decoded.key.code != 0) PushKey(decoded.key);
    DropInput(decoded.length);
  }
}

// Waits up to timeoutMs (-1: no limit) for input and reads it; false when a signal or the
// timeout ended the wait without input.
bool WaitForInput(int timeoutMs) {
  struct pollfd input {
    STDIN_FILENO, POLLIN, 0
  };
  const int ready = poll(&input, 1, timeoutMs);
  if (ready < 0 && errno != EINTR) TerminalLost();
  if (ready <= 0) return false;
  ReadInput();
  return true;
}

// How long the key loop may block: until the Esc timer expires or blinking cells change phase.
int WaitLimitMs() {
  int limit = -1;
  if (Keyboard.inputLength > 0)
    limit = static_cast<int>(
        std::max<long long>(0, EscTimeoutMs - (MonotonicMs() - Keyboard.lastByteMs)));
  const int blink = MsUntilBlinkToggle();
  if (blink >= 0) limit = limit < 0 ? blink : std::min(limit, blink);
  return limit;
}

}  // namespace

void ReadHighBytesAs(HighBytes high) {
  Keyboard.highBytes = high;
}

// Ctrl-L, as in most terminal programs: the whole screen again, from what the program holds (a
// background job or a message may have written over it). It is no key of any screen.
constexpr KeyCode KeyRepaint = 12;

// Takes the repaint keys at the head of the queue, each repainting the screen at once.
void TakeRepaintKeys() {
  while (Keyboard.queueLength > 0 && Keyboard.queue[Keyboard.queueFirst].code == KeyRepaint) {
    PopKey();
    InvalidateFrame();
    PresentFrame();
  }
}

KeyEvent ReadKeyEvent() {
  if (Headless) {
    for (;;) {
      const KeyEvent event = HeadlessReadKey();
      if (event.code != KeyRepaint) return event;
    }
  }
  for (;;) {
    ServiceTerminalEvents();
    TakeRepaintKeys();
    if (Keyboard.queueLength > 0) return PopKey();
    PresentFrame();
    WaitForInput(WaitLimitMs());
    DecodeInput(MonotonicMs());
  }
}

namespace {

// Takes the repaint keys and drops the mouse events at the head of the queue, until a key that
// counts stands there: a turn of the wheel or a click while the program works stops nothing, and
// is not kept for afterwards either.
void TakeEventsBeforeAKey() {
  for (;;) {
    TakeRepaintKeys();
    if (Keyboard.queueLength == 0 || !IsMouseEvent(Keyboard.queue[Keyboard.queueFirst].code))
      return;
    PopKey();
  }
}

}  // namespace

bool KeyEventWaiting() {
  if (Headless) return HeadlessKeyWaiting();
  TakeEventsBeforeAKey();
  if (Keyboard.queueLength > 0) return true;
  if (!TerminalSessionActive()) return false;
  // Called per compared byte: the terminal is looked at no more than once per clock tick.
  const long long now = CoarseMonotonicMs();
  if (now == Keyboard.lastPollMs) return false;
  Keyboard.lastPollMs = now;
  ServiceTerminalEvents();
  PresentIfDue();
  WaitForInput(0);
  DecodeInput(MonotonicMs());
  TakeEventsBeforeAKey();
  return Keyboard.queueLength > 0;
}
