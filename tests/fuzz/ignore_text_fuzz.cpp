// Feeds arbitrary text to the ignore-list parser and checks that it leaves the canonical text of
// the set it built, and that the canonical text parses to the same set and text again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/ignore_list.h"

namespace {

// Stops the run when the parser breaks its contract.
void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CharSet set;
  set.set(200);  // replaced, never added to
  ParseIgnoreText(text, set);
  Require(text == FormatIgnoreSet(set));
  // Canonical text is a fixed point.
  std::string again = text;
  CharSet reparsed;
  ParseIgnoreText(again, reparsed);
  Require(again == text);
  Require(reparsed == set);
  return 0;
}
