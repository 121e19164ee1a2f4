// Taking the command line apart, and choosing text or hex view from the files' first bytes.
#pragma once
#include <string>
#include <vector>

// Splits glued switches, applies them and compacts the names so that the first two become
// Paths.Name1 and Paths.Name2; returns how many names there were (of the first six entries).
int ParseCommandLine(const std::vector<std::string>& parameters);
// Clears AsciiMode when an examined file has too many binary bytes.
void DetectTextOrBinary(const std::string& name1, const std::string& name2);
