// The ignore set's text form (hex codes and ranges), its parser and formatter, and its editor.
#pragma once
#include <cstdint>
#include <string>

#include "base/char_set.h"

// The value of hex digit `ch` (either case); `valid` false and 255 for any other character.
uint8_t HexDigitValue(uint8_t ch, bool& valid);
// Builds `set` from `text`, then rewrites `text` in the canonical form of that set.
void ParseIgnoreText(std::string& text, CharSet& set);
// The canonical text of `set`: ascending runs, "XX " items, "XX..YY " ranges; never cut.
std::string FormatIgnoreSet(const CharSet& set);
// The editing screen under the chart; the set and the text are replaced on Enter and on Esc.
void EditIgnoreList(CharSet& set, std::string& text);
