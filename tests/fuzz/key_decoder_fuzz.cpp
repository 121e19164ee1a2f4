// Feeds arbitrary terminal input to the key decoder, as the key loop would, in a UTF-8 locale
// and in one that is not: every prefix is decoded, a Partial answer is resolved by the Esc
// timeout, and the invariants of the decoder's contract are checked on every answer, for keys
// and mouse reports alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/keys.h"

namespace {

// Stops the run when the decoder breaks its contract.
void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckAnswer(DecodeResult result, const DecodedKey& out, size_t n) {
  if (result == DecodeResult::Partial) {
    Require(n < LongestKeySequence);
    return;
  }
  Require(out.length > 0 && out.length <= n);
  if (result == DecodeResult::Complete) {
    // A key has a PC code and no cell; a mouse event has a cell on the screen.
    const bool mouse = IsMouseEvent(out.key.code);
    Require(mouse || (out.key.code >= 1 && out.key.code <= 511));
    Require(mouse ? out.key.column >= 1 && out.key.row >= 1
                  : out.key.column == 0 && out.key.row == 0);
  }
  if (result == DecodeResult::Invalid) Require(out.key.code == 0);
}

// Decodes the whole input as the key loop does, with bytes of bit 7 read as `high` says.
void DecodeAll(const uint8_t* data, size_t size, HighBytes high) {
  size_t at = 0;
  while (at < size) {
    const size_t n = size - at;
    // Every shorter prefix must be Partial or agree with what the longer input starts with.
    DecodedKey out{};
    const DecodeResult result = DecodeKey(data + at, n, out, high);
    CheckAnswer(result, out, n);
    for (size_t k = 1; k < n && k <= LongestKeySequence; ++k) {
      DecodedKey prefix{};
      const DecodeResult early = DecodeKey(data + at, k, prefix, high);
      CheckAnswer(early, prefix, k);
      if (early != DecodeResult::Partial && result != DecodeResult::Partial) {
        Require(early == result && prefix.length == out.length);
        Require(prefix.key.code == out.key.code && prefix.key.shift == out.key.shift);
        Require(prefix.key.column == out.key.column && prefix.key.row == out.key.row);
      }
    }
    if (result == DecodeResult::Partial) {
      out = DecodeAfterTimeout(data + at, n, high);
      Require(out.length > 0 && out.length <= n);
      Require(out.key.code >= 0 && out.key.code <= 511);
    }
    at += out.length;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeAll(data, size, HighBytes::Utf8);
  DecodeAll(data, size, HighBytes::EightBitMeta);
  return 0;
}
