// The configuration file: the sixteen lines of the stored settings and the lines after them,
// read once at start-up, written on request.
#pragma once
#include <string>
#include <vector>

// Reads the file at `path` into the settings, reporting bad lines in a box; returns the result
// of closing it (0 on success).
int LoadConfig(const std::string& path);
// Reads the lines of the file at `path` into the settings, without a box; the numbers
// (1..AllConfigLineCount) of the lines that held no valid value go to `badLines`. Returns FileOk,
// or the result code of a read that failed (the file is missing, no regular file, or unreadable).
int ReadConfigFile(const std::string& path, std::vector<int>& badLines);
// Writes every current setting to ConfigPath, whole or not at all; says so when it cannot.
void WriteConfig();
// The lines WriteConfig writes for the current settings, each ended by CR LF.
std::string ConfigFileText();
