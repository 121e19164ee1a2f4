// The directory pick list: a page of four columns of names to choose a file from.
#pragma once
#include <string>

extern std::string CurrentDir;    // the list directory without its final "/" (the root is "/")
extern std::string ListDir;       // the list directory with one trailing "/"
extern std::string ListSpec;      // ListDir + "*.*": the search specification
extern std::string StartDir;      // the current directory at start-up, never changed
extern std::string HomeDriveDir;  // the directory last listed (there is one drive here)

// ListDir and ListSpec from CurrentDir.
void MakeListSpec();
// Lets the user pick a file from ListSpec's directory, or type a name after Space. `name` gets
// the bare name (ListDir not in front); `cancelled` is set by Esc.
void PickFile(std::string& listSpec, std::string& name, bool& cancelled);
// Whether a typed name is plausible as a path: every character in PathChars.
bool IsValidPathName(const std::string& name);
