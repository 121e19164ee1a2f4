// Where the support files are, and what the program takes from the environment.
#pragma once
#include <string>

void ReadEnvironment();
// The configuration file the search looks for, and the name W gives a new one.
constexpr const char* ConfigFileName = "MirrPane.cnf";
// Returns the full path of the support file `name`, "" when it is nowhere.
std::string LocateSupportFile(const std::string& name);
