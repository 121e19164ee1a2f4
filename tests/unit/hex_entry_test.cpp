// The hex entry: bytes and the tidied text from a table of entries.
#include "commands/hex_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct HexEntryCase {
  const char* entry;
  std::string bytes;
  const char* tidied;
};

const HexEntryCase Cases[] = {
    {"4 2B \"str's\",'\"Hi\"'",
     std::string("\x04\x2B"
                 "str's\"Hi\""),
     "4 2B \"str's\" '\"Hi\"'"},
    {"0a FF", "\x0A\xFF", "0A FF"},
    {"1 2 3", "\x01\x02\x03", "1 2 3"},
    {"123", "\x12\x03", "12 3"},
    {"xyz", "", ""},
    {"\"abc", "abc", "\"abc\""},     // an unclosed quote takes the rest of the entry
    {"  41   42  ", "AB", "41 42"},  // spaces before, between and after
    {"41,42", "AB", "41 42"},        // the comma is dropped as a non-digit pair
    {"'a b' 00", std::string("a b\0", 4), "'a b' 00"},  // blanks inside quotes stay
    {"''", "", "''"},             // an empty string adds nothing but stays in the text
    {"g1 f", "\x01\x0F", "1 F"},  // g1 is no pair: g dropped, then 1 lone; f lone
    {"", "", ""},
};

TEST(ParseHexEntry, BytesAndTidiedTextFromTheTable) {
  for (const HexEntryCase& c : Cases) {
    std::string entry = c.entry;
    std::string bytes = "left over";
    ParseHexEntry(entry, bytes);
    EXPECT_EQ(bytes, c.bytes) << "entry [" << c.entry << "]";
    EXPECT_EQ(entry, c.tidied) << "entry [" << c.entry << "]";
  }
}

TEST(ParseHexEntry, TheTidiedTextParsesToTheSameBytes) {
  for (const HexEntryCase& c : Cases) {
    std::string entry = c.entry;
    std::string bytes;
    ParseHexEntry(entry, bytes);
    std::string again = entry;
    std::string bytesAgain;
    ParseHexEntry(again, bytesAgain);
    EXPECT_EQ(bytesAgain, bytes) << "entry [" << c.entry << "]";
    EXPECT_EQ(again, entry) << "entry [" << c.entry << "]";
  }
}

}  // namespace
