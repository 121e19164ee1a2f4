// Taking the command line apart, and choosing text or hex view from the files' first bytes.
#pragma once
#include <string>
#include <vector>

constexpr int NameTableSize = 6;
extern std::string NameTable[NameTableSize + 1];  // entries 1..6; entry 0 unused

// Splits glued switches, applies them and compacts the names into entries 1 and 2.
void ParseCommandLine(const std::vector<std::string>& parameters);
// Clears AsciiMode when an examined file has too many binary bytes.
void DetectTextOrBinary(const std::string& name1, const std::string& name2);
