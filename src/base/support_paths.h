// Where the support files were found at start-up, and what the program takes from the
// environment. The shell fills them in once; every other part only reads them.
#pragma once
#include <string>

inline std::string ComSpec;     // the command shell: COMSPEC, else SHELL
inline std::string MpDir;       // the MP directory with a trailing "/" ("/" when unset)
inline std::string ProgramDir;  // the executable's directory with a trailing "/"
inline std::string HelpPath;    // located "MirrPane.Hlp", "" when not found
inline std::string ConfigPath;  // located "MirrPane.cnf" (or where a new one would go)
inline std::string ChartPath;   // located "MirrPane.ASC", "" when not found
