// The names of the compared files, where the support files were found at start-up, what the
// program takes from the environment, and the directories of the pick list. The shell fills them
// in; the file selection moves the pick list's directory; every other part only reads them.
#pragma once
#include <string>

struct PathState {
  std::string Name1;         // file 1 as acquired: the name the panes and the loads use
  std::string Name2;         // file 2 as acquired ("/1" or unused in single-file mode)
  std::string ComSpec;       // the command shell: COMSPEC, else SHELL
  std::string MpDir;         // the MP directory with a trailing "/" ("/" when unset)
  std::string ProgramDir;    // the executable's directory with a trailing "/"
  std::string HelpPath;      // located "MirrPane.Hlp", "" when not found
  std::string ConfigPath;    // located "MirrPane.cnf" (or where a new one would go)
  std::string ChartPath;     // located "MirrPane.ASC", "" when not found
  std::string StartDir;      // the current directory at start-up, never changed
  std::string CurrentDir;    // the list directory without its final "/" (the root is "/")
  std::string ListDir;       // the list directory with one trailing "/"
  std::string ListSpec;      // ListDir + "*.*": the pattern the list is read with
  std::string HomeDriveDir;  // the directory last listed (there is one drive here)
};
inline PathState Paths;
