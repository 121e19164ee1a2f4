// Reading the text screen in tests: cells, rows as code page 437 text, and UTF-8 expectations
// turned into code page 437 bytes.
#pragma once
#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/screen.h"

// The code page 437 bytes of a UTF-8 text whose every character has a glyph there.
inline std::string Cp437(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const uint8_t lead = static_cast<uint8_t>(utf8[i]);
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    const int code = cp == 0 ? 0 : UnicodeToCp437(cp);
    out += static_cast<char>(code < 0 ? '?' : code);
  }
  return out;
}

inline uint8_t CharAt(int x, int y) {
  return CellAt(x, y)[0];
}
inline uint8_t AttrAt(int x, int y) {
  return CellAt(x, y)[1];
}

// The characters of columns x1..x2 of row y.
inline std::string RowText(int y, int x1 = 1, int x2 = VideoCols) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(CharAt(x, y));
  return s;
}

// Fills the whole cell array with a pattern that no drawing produces.
inline void FillPattern() {
  for (int i = 0; i < VideoRows * VideoCols; ++i) {
    VideoMemory[2 * i] = static_cast<uint8_t>('a' + i % 26);
    VideoMemory[2 * i + 1] = 0x5A;
  }
}

// A headless 25-row screen filled with the pattern: the start of every toolkit test.
inline void StartPatternScreen() {
  Headless = true;
  Console = {};
  SetTextMode(25);
  FillPattern();
}
