// Code page 437, the character set of the text screen, and its Unicode code points.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a code page 437 byte (the display glyphs for 1..31 and 127).
uint32_t Cp437CodePoint(uint8_t code);
// The code page 437 byte that shows `codePoint`, or -1 when it has none.
int UnicodeToCp437(uint32_t codePoint);
// The glyphs that draw a name as the system gives it: a UTF-8 character with a code page 437
// glyph as that glyph, any other character as "?", a byte that is no UTF-8 as its own glyph.
std::string NameGlyphs(std::string_view name);
