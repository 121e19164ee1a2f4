/*
 * Gathers a field's bytes into one unsigned number, most significant first, then prints that
 * number as it stands, sign-extended or reinterpreted as a float.
 */
#include "display/data_values.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The field's bits as a signed number of its width.
int64_t SignedValue(uint64_t bits, int width) {
  // For width 1, unused is 56: 0xFF moves to the top byte, and the signed shift back copies its
  // sign bit down, giving -1.
  const int unused = 64 - 8 * width;
  return static_cast<int64_t>(bits << unused) >> unused;
}

// A float in the fewest digits that read back as the same value.
template <typename Float>
std::string FloatText(Float value) {
  const char* sign = std::signbit(value) ? "-" : "";
  if (std::isnan(value)) return std::string(sign) + "NaN";
  if (std::isinf(value)) return std::string(sign) + "Inf";
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

}  // namespace

uint64_t FieldBits(const uint8_t* bytes, const NumberField& field) {
  uint64_t bits = 0;
  for (int i = 0; i < field.width; ++i) {
    // Little order starts from the last byte: 34 12 gives 0x1234.
    const int at = field.order == ByteOrder::Little ? field.width - 1 - i : i;
    bits = (bits << 8) | bytes[at];
  }
  return bits;
}

std::string NumberText(const uint8_t* bytes, int available, const NumberField& field) {
  // Must come before FieldBits, which reads width bytes without checking available.
  if (field.width > available) return NoValueText;
  const uint64_t bits = FieldBits(bytes, field);
  switch (field.kind) {
    case NumberKind::Unsigned:
      return std::to_string(bits);
    case NumberKind::Signed:
      return std::to_string(SignedValue(bits, field.width));
    case NumberKind::Float:
      break;
  }
  if (field.width == 4) {
    // Narrowed first, so that the copy takes the low four bytes whatever the host's byte order.
    const auto narrow = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &narrow, sizeof value);
    return FloatText(value);
  }
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return FloatText(value);
}
