// A set of the 256 character codes: the keys a prompt accepts, the bytes the comparison ignores.
#pragma once
#include <bitset>

using CharSet = std::bitset<256>;
