// Files, names and directories as the host has them: read-only opens of regular files, records
// and text lines read from them, text files written whole or not at all, path expansion and
// splitting, directory searches with wildcards, free space.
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
constexpr int WriteFault = 29;  // a write, the close or the rename failed (the disk may be full)
constexpr int ReadFault = 30;   // a read failed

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

// The entries of a directory as far as a bound, in the order the system gives them.
struct DirectoryRead {
  std::vector<DirEntry> entries;  // at most the bound, in the directory's own order
  bool more = false;              // a further entry that fits the mask was found after them
  size_t examined = 0;            // entries taken from the directory, kept or not
};
// Reads the entries matching `pattern` (as FindFirst takes it, with a wildcard name) whose
// attributes fit `mask`, "." and ".." left out, in the directory's own order, and stops once
// `limit` are kept and one more is found: time and memory go with `limit`, not with the size of
// the directory. Returns FileOk, or PathNotFound when the directory cannot be read.
int ReadDirectory(const std::string& pattern, int mask, size_t limit, DirectoryRead& read);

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
// A file that says it is empty stays non-blocking. Returns a descriptor >= 0, or -1 with `error`
// set to a result code above.
int OpenReadOnlyFile(const std::string& path, int& error);
void CloseFile(int fd);
// Why OpenReadOnlyFile refuses `path`, in the system's words ("No such file or directory", "Is a
// directory", "Permission denied", ...) or "Is not a regular file".
std::string OpenProblemOf(const std::string& path);
// The size of an open file in bytes (-1 on error).
int64_t FileSizeOf(int fd);
// Reads up to `count` bytes at `offset` into `buffer`, retrying short reads until `count` bytes or
// the end of the file. Returns the bytes read (less than `count` only at the end), -1 on error.
// Never waits for data: a file that reports size 0 is read only as far as poll says data is
// there, and what is not there yet counts as its end.
int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count);

// A text file read line by line in blocks; a line ends at CR, LF or CR LF.
constexpr int64_t TextLineBlockBytes = 1 << 20;
struct TextLineReader {
  int fd = -1;                              // the file, open for reading
  int64_t blockBytes = TextLineBlockBytes;  // bytes asked for by each read
  std::vector<char> block;                  // the bytes of the last read
  size_t next = 0;                          // the first byte of the block not yet taken
  int64_t offset = 0;                       // file offset of the byte after the block
  bool ended = false;                       // a read found the end (or failed): no more reads
  bool afterCr = false;                     // the last line ended at a CR: an LF next is its end
};
// Whether the whole file has been taken.
bool TextLinesEnded(TextLineReader& r);
// Takes the next line's first `keep` characters into `line`. Returns true when the whole line
// and its end were taken, false when more of it is left: SkipLineRest skips that.
bool ReadLineStart(TextLineReader& r, size_t keep, std::string& line);
// Skips on through the rest of a line with at most one read; true once the line's end (or the
// file's) has been passed. A caller looks for a key between the calls.
bool SkipLineRest(TextLineReader& r);

// Reads record `index` (0 first) of `recordSize` bytes of the regular file at `path` into
// `record`, which is always `recordSize` long: what the file does not hold of the record (a short
// last record, or one past the end) stays `fill`. Returns FileOk, FileNotFound, PathNotFound,
// AccessDenied (also for anything but a regular file) or ReadFault.
int ReadFileRecord(const std::string& path, int64_t index, int recordSize, std::string& record,
                   char fill = ' ');
// Reads the regular file at `path` as lines ended by CR, LF or CR LF; the ends are not kept and a
// last line without one counts. Returns FileOk or an error code as ReadFileRecord does.
int ReadTextLines(const std::string& path, std::vector<std::string>& lines);
// Makes `text` the whole content of the file at `path`, or leaves the old file as it was: the text
// goes into a temporary file in the same directory, which is renamed over the old one only after
// every write and the close succeeded (else it is removed). Only a regular file is replaced, or
// a file made where none is; anything else there (a directory, a device, a FIFO) is refused
// (AccessDenied). Through a link the file it names is replaced or made, and the link stays.
// A new file gets mode 0666 less the umask; a replaced one keeps its mode, and its owner where
// that may be given. A write-protected file is refused (AccessDenied). A file-size limit makes
// the write fail (WriteFault) instead of ending the program.
// Returns FileOk, PathNotFound, AccessDenied or WriteFault.
int WriteTextFile(const std::string& path, const std::string& text);
// Removes the temporary file of a whole-file write under way, if there is one: for the signal
// handler that ends the program. Async-signal-safe.
void RemoveWriteTemporary();

// Whether anything (a file, a directory, ...) exists under this exact path; no wildcards.
bool PathExists(const std::string& path);

// The value of an environment variable, "" when unset.
std::string GetEnvironment(const char* name);
// Full path of the running program (/proc/self/exe).
std::string ProgramPath();
