// The 16-line configuration file: read once at start-up, written on request.
#pragma once
#include <string>

// Reads the file at `path` into the settings, reporting bad lines in a box; returns the result
// of closing it (0 on success).
int LoadConfig(const std::string& path);
// Writes every current setting to ConfigPath, whole or not at all; says so when it cannot.
void WriteConfig();
// The sixteen lines WriteConfig writes for the current settings, each ended by CR LF.
std::string ConfigFileText();
