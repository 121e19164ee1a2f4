// The bytes under a byte cursor read as numbers: integers of 1, 2, 4 and 8 bytes, signed and
// unsigned, and floating point of 4 and 8 bytes, in either byte order.
#pragma once
#include <cstdint>
#include <string>

// Bytes read at a cursor: the widest value takes this many.
constexpr int WidestValue = 8;

enum class ByteOrder : uint8_t { Little, Big };
enum class NumberKind : uint8_t { Unsigned, Signed, Float };

// How one value is read: its width in bytes (1, 2, 4 or 8; floats 4 or 8), kind and byte order.
struct NumberField {
  int width;
  NumberKind kind;
  ByteOrder order;
};

// Shown for a value that runs past the file's end.
constexpr const char* NoValueText = "-";

// The bytes of `field` from the first `width` bytes of `bytes` as one unsigned number.
uint64_t FieldBits(const uint8_t* bytes, const NumberField& field);
// The value of `field` at the start of `bytes`, of which `available` were found in the file, as
// the values box shows it: a decimal integer; a float in the fewest digits that read back as the
// same value, or "NaN" or "Inf" with a "-" when the sign bit is set; NoValueText when it would
// need bytes past the file's end. Floats take at most 15 characters (4 bytes) or 24 (8 bytes).
std::string NumberText(const uint8_t* bytes, int available, const NumberField& field);
