#include "filesel/pick_list.h"

std::string CurrentDir;
std::string ListDir;
std::string ListSpec;
std::string StartDir;
std::string HomeDriveDir;

// Placeholders until the pick list lands.
void MakeListSpec() {
  ListDir = CurrentDir == "/" ? "/" : CurrentDir + "/";
  ListSpec = ListDir + "*.*";
}
void PickFile(std::string&, std::string&, bool& cancelled) {
  cancelled = true;
}
bool IsValidPathName(const std::string&) {
  return false;
}
