// A set of the 256 character codes: the keys a prompt accepts, the bytes the comparison ignores.
#pragma once
#include <bitset>

using CharSet = std::bitset<256>;

// The one upper-casing of the program: a..z to A..Z, every other code unchanged.
constexpr unsigned char UpcaseChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}
