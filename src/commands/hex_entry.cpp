#include "commands/hex_entry.h"

#include "base/char_set.h"
#include "config/ignore_list.h"

namespace {

// The value of a hexadecimal digit, or -1.
int HexValue(char c) {
  bool valid = false;
  const uint8_t value = HexDigitValue(static_cast<uint8_t>(c), valid);
  return valid ? value : -1;
}

// A hex digit as the tidied entry shows it.
char UpperDigit(char c) {
  return static_cast<char>(UpcaseChar(static_cast<unsigned char>(c)));
}

bool IsQuote(char c) {
  return c == '"' || c == '\'';
}

}  // namespace

void ParseHexEntry(std::string& entry, std::string& bytes) {
  const std::string& e = entry;
  const size_t n = e.size();
  std::string tidied;
  bytes.clear();
  size_t i = 0;
  for (;;) {
    while (i < n && e[i] == ' ') ++i;
    if (i >= n) break;
    const char c = e[i];
    if (IsQuote(c)) {
      // An unclosed quote runs to the end of the entry.
      size_t close = e.find(c, i + 1);
      if (close == std::string::npos) close = n;
      const std::string text = e.substr(i + 1, close - i - 1);
      bytes += text;
      tidied += c + text + c + ' ';
      i = close + 1;
    } else if (i + 1 >= n || e[i + 1] == ' ') {
      if (HexValue(c) >= 0) {
        bytes += static_cast<char>(HexValue(c));
        tidied += UpperDigit(c);
        tidied += ' ';
      }
      i += 1;
    } else if (HexValue(c) >= 0 && HexValue(e[i + 1]) >= 0) {
      bytes += static_cast<char>(16 * HexValue(c) + HexValue(e[i + 1]));
      tidied += UpperDigit(c);
      tidied += UpperDigit(e[i + 1]);
      tidied += ' ';
      i += 2;
    } else {
      i += 1;  // separators such as commas vanish
    }
  }
  while (!tidied.empty() && tidied.back() == ' ') tidied.pop_back();
  entry = tidied;
}
