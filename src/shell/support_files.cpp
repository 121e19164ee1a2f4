#include "shell/support_files.h"

#include <vector>

#include "base/support_paths.h"
#include "platform/files.h"
#include "ui/file_check.h"

namespace {

// Where an installed copy keeps its support files, relative to the directory of its binary.
constexpr const char* InstallDataDir = "../share/mirrorpane/";
// The program's directory inside the user's configuration directory.
constexpr const char* UserConfigSubdir = "mirrorpane/";

// The directory as a full path ending with "/".
std::string FullDirectory(const std::string& dir) {
  std::string full = ExpandPath(dir);
  if (full.empty() || full.back() != '/') full += '/';
  return full;
}

// ASCII letters compared without regard to case; names here are never upper-cased otherwise.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The file `name` in `dir` (a full path ending with "/"): the exact name first, then the first
// entry in name order that differs from it only in case. "" when neither is a file.
std::string FindInDirectory(const std::string& dir, const std::string& name) {
  if (FileExists(dir + name)) return dir + name;
  // Only names of the same length can match; "?" keeps the directory search to those.
  const std::string sameLength(name.size(), '?');
  FindState state;
  DirEntry entry;
  for (int code = FindFirst(dir + sameLength, AttrAll, state, entry); code == FileOk;
       code = FindNext(state, entry)) {
    if (entry.name != name && SameIgnoringCase(entry.name, name) && FileExists(dir + entry.name))
      return dir + entry.name;
  }
  return "";
}

// The user's configuration directory: $XDG_CONFIG_HOME/mirrorpane/, or ~/.config/mirrorpane/
// when that variable is unset or not absolute; "" when neither is known.
std::string UserConfigDir() {
  const std::string xdg = GetEnvironment("XDG_CONFIG_HOME");
  if (!xdg.empty() && xdg[0] == '/') return xdg + "/" + UserConfigSubdir;
  const std::string home = GetEnvironment("HOME");
  return home.empty() ? "" : home + "/.config/" + UserConfigSubdir;
}

// The places searched, in order, each a full directory path ending with "/", without repeats:
// the name's own directory, the current directory, the user's configuration directory, the
// program's directory, the install data directory, the MP directory and every PATH directory.
std::vector<std::string> SearchPlaces(const std::string& ownDir) {
  std::vector<std::string> places;
  const auto add = [&](const std::string& dir) {
    const std::string full = FullDirectory(dir);
    for (const std::string& p : places)
      if (p == full) return;
    places.push_back(full);
  };
  add(ownDir);
  add(CurrentDirectory());
  const std::string userDir = UserConfigDir();
  if (!userDir.empty()) add(userDir);
  if (!Paths.ProgramDir.empty()) {
    add(Paths.ProgramDir);
    add(Paths.ProgramDir + InstallDataDir);
  }
  add(Paths.MpDir);
  const std::string path = GetEnvironment("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    // An empty entry stands for the current directory, which is searched already.
    if (end > start) add(path.substr(start, end - start));
    start = end + 1;
  }
  return places;
}

}  // namespace

// Takes the command shell, the MP directory and the program's own directory from the environment.
void ReadEnvironment() {
  Paths.ComSpec = GetEnvironment("COMSPEC");
  if (Paths.ComSpec.empty()) Paths.ComSpec = GetEnvironment("SHELL");
  Paths.MpDir = GetEnvironment("MP");
  if (Paths.MpDir.empty() || Paths.MpDir.back() != '/') Paths.MpDir += '/';
  const std::string program = ProgramPath();
  Paths.ProgramDir = program.empty() ? "" : SplitPath(program).dir;
}

// Looks for the support file `name` in each place of the search in turn; its full path, or "".
std::string LocateSupportFile(const std::string& name) {
  if (name.empty()) return "";
  const PathParts parts = SplitPath(ExpandPath(name));
  const std::string fileName = parts.name + parts.ext;
  if (fileName.empty()) return "";
  for (const std::string& dir : SearchPlaces(parts.dir)) {
    const std::string found = FindInDirectory(dir, fileName);
    if (!found.empty()) return found;
  }
  return "";
}
