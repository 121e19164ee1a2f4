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

}  // namespace
