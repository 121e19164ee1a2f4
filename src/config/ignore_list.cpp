#include "config/ignore_list.h"

// Placeholders until the ignore list lands.
uint8_t HexDigitValue(uint8_t, bool& valid) {
  valid = false;
  return 255;
}
void ParseIgnoreText(std::string&, CharSet&) {}
std::string FormatIgnoreSet(const CharSet&) {
  return "";
}
void EditIgnoreList(CharSet&, std::string&) {}
