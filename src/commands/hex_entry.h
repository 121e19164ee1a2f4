// The hex entry of the find command: hexadecimal bytes and quoted strings typed as one line.
#pragma once
#include <string>

// Reads `entry` from left to right into `bytes`: quoted strings ('...' or "...") byte by byte,
// pairs of hex digits as one byte each, a lone hex digit as its value; anything else is dropped.
// `entry` is rewritten in tidied form (upper-case digits, one space between items).
void ParseHexEntry(std::string& entry, std::string& bytes);
