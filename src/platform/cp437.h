// Code page 437, the character set of the text screen, and its Unicode code points.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a code page 437 byte (the display glyphs for 1..31 and 127).
uint32_t Cp437CodePoint(uint8_t code);
// The code page 437 byte that shows `codePoint`, or -1 when it has none.
int UnicodeToCp437(uint32_t codePoint);

// The UTF-8 character at the start of n bytes (n >= 1): Complete with its code point and length;
// Partial when the bytes so far begin a valid character that needs more; Invalid with the
// length to skip (an overlong form, a surrogate, a stray continuation byte, a cut sequence).
struct Utf8Char {
  enum Result { Complete, Partial, Invalid } result;
  uint32_t codePoint;
  size_t length;
};
Utf8Char DecodeUtf8Char(const uint8_t* bytes, size_t n);
// Code page 437 bytes of a UTF-8 text; a character without a glyph, and every invalid part,
// becomes "?".
std::string Utf8ToCp437(std::string_view utf8);
// A text typed on the screen as the bytes the system keeps names in: ASCII as it is, each
// character of the upper half as the UTF-8 of its glyph (é, typed as 130, becomes C3 A9).
std::string Cp437TextToUtf8(std::string_view text);
// The glyphs that draw a name as the system gives it: a UTF-8 character with a code page 437
// glyph as that glyph, any other character as "?", a byte that is no UTF-8 as its own glyph.
std::string NameGlyphs(std::string_view name);
