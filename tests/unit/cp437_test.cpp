#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Cp437Test, NamesAreDrawnAsGlyphs) {
  struct Case {
    const char* what;
    std::string name;
    std::string glyphs;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) EXPECT_EQ(NameGlyphs(c.name), c.glyphs) << c.what;
}

}  // namespace
