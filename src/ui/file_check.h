// Whether a name denotes an existing file.
#pragma once
#include <string>

// 0: an entry matches and is no directory; 255: the first match is a directory; else the error.
int FindEntryCode(const std::string& name);
// True exactly when FindEntryCode gives 0.
bool FileExists(const std::string& name);
