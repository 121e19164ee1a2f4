#include "display/data_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr ByteOrder LE = ByteOrder::Little;
constexpr ByteOrder BE = ByteOrder::Big;
constexpr NumberKind U = NumberKind::Unsigned;
constexpr NumberKind S = NumberKind::Signed;
constexpr NumberKind F = NumberKind::Float;

TEST(DataValuesTest, BytePatternsReadAsNumbers) {
  struct Case {
    std::vector<uint8_t> bytes;
    NumberField field;
    const char* shown;
  };
  const Case cases[] = {
      // One byte: the sign bit, and both orders read it alike.
      {{0xFF}, {1, U, LE}, "255"},
      {{0xFF}, {1, S, BE}, "-1"},
      {{0x80}, {1, S, LE}, "-128"},
      {{0x7F}, {1, S, LE}, "127"},
      // Two bytes: which byte counts more, and the sign taken from the right one.
      {{0x01, 0x02}, {2, U, LE}, "513"},
      {{0x01, 0x02}, {2, U, BE}, "258"},
      {{0xFF, 0xFE}, {2, S, LE}, "-257"},
      {{0xFF, 0xFE}, {2, S, BE}, "-2"},
      {{0x00, 0x80}, {2, S, LE}, "-32768"},
      {{0x00, 0x80}, {2, U, LE}, "32768"},
      // Four bytes.
      {{0x78, 0x56, 0x34, 0x12}, {4, U, LE}, "305419896"},
      {{0x78, 0x56, 0x34, 0x12}, {4, U, BE}, "2018915346"},
      {{0x00, 0x00, 0x00, 0x80}, {4, S, LE}, "-2147483648"},
      {{0x00, 0x00, 0x00, 0x80}, {4, S, BE}, "128"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, {4, U, BE}, "4294967295"},
      // Eight bytes: the ends of both ranges.
      {std::vector<uint8_t>(8, 0xFF), {8, U, LE}, "18446744073709551615"},
      {std::vector<uint8_t>(8, 0xFF), {8, S, BE}, "-1"},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, {8, S, BE}, "-9223372036854775808"},
      {{0x80, 0, 0, 0, 0, 0, 0, 0}, {8, S, LE}, "128"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {8, U, LE}, "578437695752307201"},
      {{1, 2, 3, 4, 5, 6, 7, 8}, {8, U, BE}, "72623859790382856"},
      // Four-byte floats: ordinary values in their shortest form, the special values, the
      // denormals and the ends of the range.
      {{0x00, 0x00, 0x80, 0x3F}, {4, F, LE}, "1"},
      {{0x3F, 0x80, 0x00, 0x00}, {4, F, BE}, "1"},
      {{0xCD, 0xCC, 0xCC, 0x3D}, {4, F, LE}, "0.1"},
      {{0x80, 0x00, 0x00, 0x00}, {4, F, BE}, "-0"},
      {{0x00, 0x00, 0xC0, 0x7F}, {4, F, LE}, "NaN"},
      {{0xFF, 0xFF, 0xFF, 0xFF}, {4, F, LE}, "-NaN"},
      {{0x7F, 0x80, 0x00, 0x01}, {4, F, BE}, "NaN"},  // a signalling NaN is a NaN too
      {{0x00, 0x00, 0x80, 0x7F}, {4, F, LE}, "Inf"},
      {{0x00, 0x00, 0x80, 0xFF}, {4, F, LE}, "-Inf"},
      {{0x01, 0x00, 0x00, 0x00}, {4, F, LE}, "1e-45"},  // the smallest denormal
      {{0x00, 0x00, 0x00, 0x01}, {4, F, LE}, "2.3509887e-38"},
      {{0x7F, 0x7F, 0xFF, 0xFF}, {4, F, BE}, "3.4028235e+38"},
      {{0x80, 0x80, 0x00, 0x00}, {4, F, BE}, "-1.1754944e-38"},  // the smallest normal
      // Eight-byte floats.
      {{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, {8, F, BE}, "1"},
      {{0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, {8, F, LE}, "0.1"},
      {{0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, {8, F, BE}, "NaN"},
      {{0xFF, 0xF8, 0, 0, 0, 0, 0, 0}, {8, F, BE}, "-NaN"},
      {{0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, {8, F, BE}, "Inf"},
      {{0, 0, 0, 0, 0, 0, 0xF0, 0xFF}, {8, F, LE}, "-Inf"},
      {{0, 0, 0, 0, 0, 0, 0, 1}, {8, F, BE}, "5e-324"},
      {{0x80, 0x10, 0, 0, 0, 0, 0, 0}, {8, F, BE}, "-2.2250738585072014e-308"},
      {{0x7F, 0xEF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {8, F, BE}, "1.7976931348623157e+308"},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {8, F, LE}, "0"},
      // The file ends inside the width: nothing to read.
      {{}, {1, U, LE}, "-"},
      {{0x01, 0x02, 0x03}, {4, S, BE}, "-"},
      {{0x01, 0x02, 0x03}, {2, U, BE}, "258"},
      {{1, 2, 3, 4, 5, 6, 7}, {8, F, LE}, "-"},
      {{1, 2, 3, 4, 5, 6, 7}, {4, F, LE}, "1.5399896e-36"},
  };
  for (const Case& c : cases) {
    uint8_t bytes[WidestValue] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    std::copy(c.bytes.begin(), c.bytes.end(), bytes);
    const int available = static_cast<int>(c.bytes.size());
    SCOPED_TRACE(testing::Message()
                 << c.field.width << " bytes, kind " << static_cast<int>(c.field.kind) << ", order "
                 << static_cast<int>(c.field.order) << ", " << available << " available");
    EXPECT_EQ(NumberText(bytes, available, c.field), c.shown);
  }
}

// The floats' columns are only so wide: no bit pattern may need more. Every exponent with the
// mantissas that take the most digits, both signs.
TEST(DataValuesTest, FloatsNeverTakeMoreThanTheirColumn) {
  size_t longest4 = 0, longest8 = 0;
  const uint32_t mantissas4[] = {0, 1, 0x7FFFFF, 0x2AAAAA, 0x555555, 0x123457};
  for (uint32_t sign = 0; sign < 2; ++sign)
    for (uint32_t exponent = 0; exponent < 256; ++exponent)
      for (uint32_t mantissa : mantissas4) {
        const uint32_t bits = sign << 31 | exponent << 23 | mantissa;
        const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                  static_cast<uint8_t>(bits >> 16),
                                  static_cast<uint8_t>(bits >> 24)};
        longest4 = std::max(longest4, NumberText(bytes, 4, {4, F, LE}).size());
      }
  const uint64_t mantissas8[] = {
      0, 1, 0xFFFFFFFFFFFFF, 0xAAAAAAAAAAAAA, 0x5555555555555, 0x123456789ABCD};
  for (uint64_t sign = 0; sign < 2; ++sign)
    for (uint64_t exponent = 0; exponent < 2048; ++exponent)
      for (uint64_t mantissa : mantissas8) {
        const uint64_t bits = sign << 63 | exponent << 52 | mantissa;
        uint8_t bytes[8];
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
        longest8 = std::max(longest8, NumberText(bytes, 8, {8, F, LE}).size());
      }
  EXPECT_LE(longest4, 15u);
  EXPECT_LE(longest8, 24u);
}

}  // namespace
