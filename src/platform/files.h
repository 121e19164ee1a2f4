// Files, names and directories as the host has them: read-only opens of regular files, path
// expansion and splitting, directory searches with wildcards, free space.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Result codes of the directory and open services (DOS numbering where it has one).
constexpr int FileOk = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int AccessDenied = 5;
constexpr int NoMoreFiles = 18;

// Attribute bits of a directory entry and of a search mask.
constexpr int AttrReadOnly = 1;
constexpr int AttrHidden = 2;
constexpr int AttrSystem = 4;
constexpr int AttrVolume = 8;
constexpr int AttrDirectory = 16;
constexpr int AttrArchive = 32;
constexpr int AttrAll = 63;

// One directory entry found by a search.
struct DirEntry {
  std::string name;    // the entry's name, without its directory
  int attributes = 0;  // Attr* bits (AttrDirectory, AttrHidden for names beginning with ".")
  uint64_t size = 0;
  int64_t modified = 0;  // seconds since the epoch
};

// State of a find-first / find-next search.
struct FindState {
  std::vector<DirEntry> matches;  // in name order
  size_t next = 0;
};

// Finds the first entry matching `pattern` (a path whose last part may hold "*" and "?"; "*.*"
// matches every name) whose attributes fit `mask`: hidden entries (names beginning with "."),
// system entries (anything neither a regular file nor a directory) and directories only when the
// mask has their bit; "." and ".." are directories, not hidden.
// Returns FileOk, FileNotFound (a plain name that is not there), PathNotFound (no such directory)
// or NoMoreFiles (a wildcard that matches nothing).
int FindFirst(const std::string& pattern, int mask, FindState& state, DirEntry& entry);
// The next entry of the search; NoMoreFiles after the last.
int FindNext(FindState& state, DirEntry& entry);

// Makes `path` absolute against the current directory and resolves "." and ".." textually;
// a trailing "/" is kept. "" gives the current directory.
std::string ExpandPath(const std::string& path);

// A path split into directory (up to and including the last "/"), name and extension
// (the last "." and what follows, when the name has one).
struct PathParts {
  std::string dir, name, ext;
};
PathParts SplitPath(const std::string& path);

// The current directory, ending without "/" (except the root, "/").
std::string CurrentDirectory();
// Changes the current directory; returns FileOk or an error code.
int ChangeDirectory(const std::string& path);

// Free bytes on the file system holding `dir` (-1 when it cannot be asked), its mount point and
// its label.
int64_t FreeSpace(const std::string& dir);
std::string MountPointOf(const std::string& dir);
std::string VolumeLabelOf(const std::string& dir);  // "" when none is cheaply known

// Opens a compared file read-only; anything but a regular file is refused (a FIFO never blocks).
// Returns a descriptor >= 0, or -1 with `error` set to a result code above.
int OpenReadOnlyFile(const std::string& path, int& error);
void CloseFile(int fd);
// The size of an open file in bytes (-1 on error).
int64_t FileSizeOf(int fd);
// Reads up to `count` bytes at `offset` into `buffer`, retrying short reads until `count` bytes or
// the end of the file. Returns the bytes read (less than `count` only at the end), -1 on error.
int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count);

// Replaces the whole content of the file at `path` with `contents`, or leaves it as it was: the
// text goes into a temporary file in the same directory, which is renamed over `path` only once
// every byte is written and the file is closed. On failure the temporary file is removed. A
// link is followed, so the file it names is replaced; a new file gets the usual permissions, a
// replaced one keeps its own. Returns FileOk or a result code above.
int WriteFileWhole(const std::string& path, const std::string& contents);

// Whether anything (a file, a directory, ...) exists under this exact path; no wildcards.
bool PathExists(const std::string& path);

// The value of an environment variable, "" when unset.
std::string GetEnvironment(const char* name);
// Full path of the running program (/proc/self/exe).
std::string ProgramPath();
