#include "platform/cp437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Code points of bytes 0x00..0xFF: the IBM display glyphs for the control codes, then ASCII, then
// the upper half as the Unicode consortium maps it.
// clang-format off
constexpr uint16_t Cp437Table[256] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};
// clang-format on

// (code point, byte) pairs sorted by code point, for the reverse lookup.
using ReversePair = std::pair<uint32_t, uint8_t>;

std::array<ReversePair, 256> BuildReverseTable() {
  std::array<ReversePair, 256> pairs{};
  for (int i = 0; i < 256; ++i) pairs[i] = {Cp437Table[i], static_cast<uint8_t>(i)};
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

}  // namespace

namespace {

// Bytes of the UTF-8 character that begins with b; 0 when b begins none.
size_t Utf8Length(uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Whether the second byte of a character that begins with lead keeps it shortest-form and out
// of the surrogates and above U+10FFFF.
bool SecondByteFits(uint8_t lead, uint8_t second) {
  if (lead == 0xE0) return second >= 0xA0;
  if (lead == 0xED) return second <= 0x9F;
  if (lead == 0xF0) return second >= 0x90;
  if (lead == 0xF4) return second <= 0x8F;
  return true;
}

}  // namespace

Utf8Char DecodeUtf8Char(const uint8_t* bytes, size_t n) {
  const size_t length = Utf8Length(bytes[0]);
  if (length == 0) return {Utf8Char::Invalid, 0, 1};
  for (size_t i = 1; i < length && i < n; ++i) {
    const bool continuation = (bytes[i] & 0xC0) == 0x80;
    if (!continuation || (i == 1 && !SecondByteFits(bytes[0], bytes[1])))
      return {Utf8Char::Invalid, 0, i};
  }
  if (n < length) return {Utf8Char::Partial, 0, 0};
  uint32_t codePoint = length == 1 ? bytes[0] : bytes[0] & (0x7Fu >> length);
  for (size_t i = 1; i < length; ++i) codePoint = (codePoint << 6) | (bytes[i] & 0x3Fu);
  return {Utf8Char::Complete, codePoint, length};
}

std::string Utf8ToCp437(std::string_view utf8) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const Utf8Char c = DecodeUtf8Char(bytes + i, utf8.size() - i);
    const int code = c.result == Utf8Char::Complete ? UnicodeToCp437(c.codePoint) : -1;
    out += code < 0 ? '?' : static_cast<char>(code);
    i += c.result == Utf8Char::Partial ? utf8.size() - i : c.length;
  }
  return out;
}

std::string Cp437TextToUtf8(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto code = static_cast<uint8_t>(ch);
    if (code < 0x80) {
      out += ch;
      continue;
    }
    const uint32_t c = Cp437Table[code];  // the upper half lies below U+10000
    if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

uint32_t Cp437CodePoint(uint8_t code) {
  return Cp437Table[code];
}

int UnicodeToCp437(uint32_t codePoint) {
  static const std::array<ReversePair, 256> Reverse = BuildReverseTable();
  const auto it = std::lower_bound(Reverse.begin(), Reverse.end(), ReversePair{codePoint, 0});
  return (it != Reverse.end() && it->first == codePoint) ? it->second : -1;
}

std::string NameGlyphs(std::string_view name) {
  std::string glyphs;
  const auto* bytes = reinterpret_cast<const uint8_t*>(name.data());
  for (size_t i = 0; i < name.size();) {
    const Utf8Char c = DecodeUtf8Char(bytes + i, name.size() - i);
    if (c.result != Utf8Char::Complete) {
      glyphs += name[i++];  // a byte that is no UTF-8 shows as its own glyph
      continue;
    }
    const int code = UnicodeToCp437(c.codePoint);
    // Control characters have no glyph of their own in a name: the table's symbols stand for
    // other code points.
    glyphs += code < 0 || c.codePoint < 0x20 || c.codePoint == 0x7F ? '?' : static_cast<char>(code);
    i += c.length;
  }
  return glyphs;
}
