#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 text to code page 437: every character that has a glyph keeps it; whatever is invalid,
// cut or without a glyph reads as "?" and the text after it stays in step.
TEST(Utf8ToCp437, ValidInvalidAndCutCharacters) {
  const struct {
    const char* name;
    std::string utf8, cp437;
  } cases[] = {
      {"ascii", "Abc 1", "Abc 1"},
      {"box and letters", "\xE2\x95\x94\xC3\xA9\xCF\x80", "\xC9\x82\xE3"},
      {"no glyph", "a\xE2\x82\xACz", "a?z"},
      {"stray continuation", "a\x80z", "a?z"},
      {"overlong form", "\xC0\xAFz", "??z"},
      {"surrogate", "\xED\xA0\x80z", "???z"},
      {"cut at the end", "a\xE2\x95", "a?"},
      {"cut before ascii", "\xE2\x95z", "?z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.name;
}

// A typed name goes to the system as UTF-8, and every glyph of the upper half comes back as
// itself when the name is drawn.
TEST(Cp437TextToUtf8, TypedLettersBecomeTheSystemsBytes) {
  EXPECT_EQ(Cp437TextToUtf8("x\x82.txt"), "x\xC3\xA9.txt");  // é
  EXPECT_EQ(Cp437TextToUtf8("\xC9\xFF"), "\xE2\x95\x94\xC2\xA0");
  EXPECT_EQ(Cp437TextToUtf8("a\tb"), "a\tb");
  for (int code = 0x80; code <= 0xFF; ++code) {
    const std::string glyph(1, static_cast<char>(code));
    EXPECT_EQ(NameGlyphs(Cp437TextToUtf8(glyph)), glyph) << code;
  }
}

// Names as the system gives them: what is no UTF-8 keeps its own glyph, byte for byte.
TEST(NameGlyphs, NamesAreDrawnAsGlyphs) {
  const struct {
    const char* what;
    std::string name, glyphs;
  } cases[] = {
      {"plain", "notes.txt", "notes.txt"},
      {"e acute and u umlaut", "caf\xC3\xA9 m\xC3\xBC", "caf\x82 m\x81"},
      {"a bullet has the glyph of code 7", "a\xE2\x80\xA2", "a\x07"},
      {"no glyph", "\xE2\x82\xAC 5", "? 5"},
      {"a control character", "a\tb\x1B", "a?b?"},
      {"four-byte character", "\xF0\x9F\x98\x80!", "?!"},
      {"a byte that is no UTF-8", "caf\xE9", "caf\xE9"},
      {"a sequence cut short", "x\xC3", "x\xC3"},
      {"an overlong form", "\xC0\xAF", "\xC0\xAF"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameGlyphs(c.name), c.glyphs) << c.what;
}

}  // namespace
