// Feeds arbitrary entries to the hex entry reader and checks its contract on every answer: no
// more bytes than the entry has characters, and the tidied text, read again, gives the same
// bytes and itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "commands/hex_entry.h"

namespace {

// Stops the run when the reader breaks its contract.
void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string entry(reinterpret_cast<const char*>(data), size);
  const size_t length = entry.size();
  std::string bytes;
  ParseHexEntry(entry, bytes);
  Require(bytes.size() <= length);
  Require(entry.empty() || (entry.front() != ' ' && entry.back() != ' '));
  std::string again = entry;
  std::string bytesAgain;
  ParseHexEntry(again, bytesAgain);
  Require(bytesAgain == bytes);
  Require(again == entry);
  return 0;
}
