// Prints the key decoder's sequences as a libFuzzer dictionary, one quoted entry a line, so that
// the fuzzer starts from every form the decoder knows.
#include <cstdio>
#include <string>

#include "platform/keys.h"

int main() {
  for (const std::string& sequence : KnownKeySequences()) {
    std::string entry;
    for (const unsigned char c : sequence) {
      char escaped[8];
      const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
      std::snprintf(escaped, sizeof escaped, plain ? "%c" : "\\x%02X", c);
      entry += escaped;
    }
    std::printf("\"%s\"\n", entry.c_str());
  }
  return 0;
}
