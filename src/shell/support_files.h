// Where the support files are, and what the program takes from the environment.
#pragma once
#include <string>

extern std::string ComSpec;     // the command shell: COMSPEC, else SHELL
extern std::string MpDir;       // the MP directory with a trailing "/" ("/" when unset)
extern std::string ProgramDir;  // the executable's directory with a trailing "/"
extern std::string HelpPath;    // located "MirrPane.Hlp", "" when not found
extern std::string ConfigPath;  // located "MirrPane.cnf" (or where a new one would go)
extern std::string ChartPath;   // located "MirrPane.ASC", "" when not found

void ReadEnvironment();
// Returns the full path of the support file `name`, "" when it is nowhere.
std::string LocateSupportFile(const std::string& name);
