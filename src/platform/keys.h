// Key codes and the raw keyboard service: decoded keys with the shift state they came with.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using KeyCode = int16_t;

// Character keys.
constexpr KeyCode KeyBackspace = 8;
constexpr KeyCode KeyTab = 9;
constexpr KeyCode KeyEnter = 13;
constexpr KeyCode KeyEsc = 27;
constexpr KeyCode KeyCtrlBackspace = 127;

// Extended keys: 256 + the PC scan code.
constexpr KeyCode KeyAltP = 281;
constexpr KeyCode KeyAltD = 288;
constexpr KeyCode KeyAltF = 289;
constexpr KeyCode KeyAltX = 301;
constexpr KeyCode KeyF1 = 315;
constexpr KeyCode KeyF2 = 316;
constexpr KeyCode KeyF3 = 317;
constexpr KeyCode KeyF4 = 318;
constexpr KeyCode KeyF5 = 319;
constexpr KeyCode KeyF6 = 320;
constexpr KeyCode KeyF7 = 321;
constexpr KeyCode KeyF8 = 322;
constexpr KeyCode KeyF9 = 323;
constexpr KeyCode KeyF10 = 324;
constexpr KeyCode KeyHome = 327;
constexpr KeyCode KeyUp = 328;
constexpr KeyCode KeyPgUp = 329;
constexpr KeyCode KeyLeft = 331;
constexpr KeyCode KeyRight = 333;
constexpr KeyCode KeyEnd = 335;
constexpr KeyCode KeyDown = 336;
constexpr KeyCode KeyPgDn = 337;
constexpr KeyCode KeyDel = 339;
constexpr KeyCode KeyShiftF2 = 341;
constexpr KeyCode KeyShiftF3 = 342;  // .. KeyShiftF3 + 7 for Shift-F10
constexpr KeyCode KeyCtrlF3 = 352;   // .. KeyCtrlF3 + 7 for Ctrl-F10
constexpr KeyCode KeyCtrlLeft = 371;
constexpr KeyCode KeyCtrlRight = 372;
constexpr KeyCode KeyCtrlEnd = 373;
constexpr KeyCode KeyCtrlPgDn = 374;
constexpr KeyCode KeyCtrlHome = 375;
constexpr KeyCode KeyCtrlPgUp = 388;

// Bits of the shift state, as the PC keyboard status byte has them.
constexpr uint8_t ShiftRight = 1;
constexpr uint8_t ShiftLeft = 2;
constexpr uint8_t ShiftCtrl = 4;
constexpr uint8_t ShiftAlt = 8;

// Mouse events, numbered beyond every PC key: the wheel turned a notch, the left button pressed.
// The terminal reports them only while they are asked for (ReportMouse, terminal.h).
constexpr KeyCode KeyWheelUp = 1024;
constexpr KeyCode KeyWheelDown = 1025;
constexpr KeyCode KeyLeftClick = 1026;
constexpr bool IsMouseEvent(KeyCode code) {
  return code >= KeyWheelUp && code <= KeyLeftClick;
}

// One decoded key and the shift state that came with it.
struct KeyEvent {
  KeyCode code;        // character 1..255, 256 + scan code, or a mouse event
  uint8_t shift;       // ShiftLeft/ShiftCtrl/ShiftAlt from the terminal's modifier, else 0
  int16_t column = 0;  // a mouse event's cell on the terminal, from 1; 0 for a key
  int16_t row = 0;
};

// Waits for the next key or mouse event; the pending frame is presented first.
KeyEvent ReadKeyEvent();
// True when a decoded key is queued or input is pending; never blocks and never consumes the key.
// A mouse event is no key that stops work: one found ahead of every key is dropped.
// Cheap enough to call per compared byte; presents a frame at most every ~30 ms.
bool KeyEventWaiting();

// Outcome of decoding the start of a byte sequence from the terminal.
enum class DecodeResult {
  Complete,  // a key was decoded from the first `length` bytes
  Partial,   // the bytes so far begin a known sequence; wait for more (or the Esc timeout)
  Invalid,   // the first `length` bytes form no key and are to be dropped
};

struct DecodedKey {
  KeyEvent key;   // code 0 when the bytes are dropped
  size_t length;  // bytes used (Complete) or to drop (Invalid)
};

// No key sequence is longer; DecodeKey never answers Partial for this many bytes.
constexpr size_t LongestKeySequence = 32;

// What a byte with bit 7 set means, by the locale's character set.
enum class HighBytes {
  Utf8,          // part of a UTF-8 character, which is typed as its code page 437 code
  EightBitMeta,  // alone, as xterm's eight-bit meta: Alt with the letter of its low seven bits
};

// Pure decoder: looks at bytes[0..n) and says what they start with. n > 0.
DecodeResult DecodeKey(const uint8_t* bytes, size_t n, DecodedKey& out,
                       HighBytes high = HighBytes::Utf8);
// Decodes what is left when the Esc timeout expired with a Partial sequence pending:
// a lone Esc, Alt-[ or Alt-O (an introducer alone); a broken sequence is dropped (code 0).
DecodedKey DecodeAfterTimeout(const uint8_t* bytes, size_t n, HighBytes high = HighBytes::Utf8);
// How the keyboard reads the terminal's bytes with bit 7 set; set at start from the locale.
void ReadHighBytesAs(HighBytes high);
// Every escape sequence of the decoder's table, sorted (the fuzzer's dictionary is made of them).
std::vector<std::string> KnownKeySequences();
