#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace {

// How host errors map to the result codes the callers know.
struct ErrnoCode {
  int error;
  int code;
};
constexpr ErrnoCode ErrnoCodes[] = {
    {ENOENT, FileNotFound}, {ENOTDIR, PathNotFound},      {ELOOP, PathNotFound},
    {EACCES, AccessDenied}, {EPERM, AccessDenied},        {EISDIR, AccessDenied},
    {EROFS, AccessDenied},  {ENAMETOOLONG, PathNotFound}, {ENOSPC, WriteFault},
};

// The result code for a host error.
int CodeOfErrno(int error) {
  for (const ErrnoCode& e : ErrnoCodes)
    if (e.error == error) return e.code;
  return AccessDenied;
}

// Whether a name is a pattern for the directory search.
bool HasWildcard(const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

// The attributes of an entry as a DOS search would report them.
int AttributesOf(const std::string& name, const struct stat& st, bool statFailed) {
  int attributes = 0;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") attributes |= AttrHidden;
  if (statFailed) return attributes | AttrSystem;  // a dangling link: nothing that can be opened
  if (S_ISDIR(st.st_mode))
    attributes |= AttrDirectory;
  else if (!S_ISREG(st.st_mode))
    attributes |= AttrSystem;
  else if ((st.st_mode & 0222) == 0)
    attributes |= AttrReadOnly;
  return attributes;
}

// Hidden and system entries and directories take part only when the mask names them.
bool FitsMask(int attributes, int mask) {
  return (attributes & (AttrHidden | AttrSystem | AttrDirectory) & ~mask) == 0;
}

// A path as the system can take it. Names are expanded against the current directory, and under
// a current directory deeper than the system's path limit the expanded name is too long to be
// opened although the name as given opens fine: such a path is taken relative to the current
// directory again.
std::string Reachable(const std::string& path) {
  if (path.size() < PATH_MAX || path[0] != '/') return path;
  const std::string here = CurrentDirectory() + "/";
  if (path.compare(0, here.size(), here) != 0) return path;
  const std::string rest = path.substr(here.size());
  return rest.empty() ? "." : rest;
}

// The search entry of `name` in `dir` (which is "" or ends with "/").
DirEntry MakeEntry(const std::string& dir, const std::string& name) {
  struct stat st {};
  const std::string path = Reachable(dir + name);
  bool failed = stat(path.c_str(), &st) != 0;
  if (failed) lstat(path.c_str(), &st);
  DirEntry entry;
  entry.name = name;
  entry.attributes = AttributesOf(name, st, failed);
  entry.size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  entry.modified = st.st_mtime;
  return entry;
}

// Whether `path` names a directory (links followed).
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(Reachable(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "*.*" is the everything-pattern of the DOS searches; fnmatch would want a dot.
bool NameMatches(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*") return true;
  return fnmatch(pattern.c_str(), name.c_str(), 0) == 0;
}

// Undoes the octal escapes (\040 for a blank, ...) of /proc/self/mountinfo.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out += static_cast<char>(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

// Undoes the \xHH escapes udev uses in /dev/disk/by-label names.
std::string UnescapeLabel(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 3]))) {
      out += static_cast<char>(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
    } else {
      out += name[i];
    }
  }
  return out;
}

// The path with every link and "." or ".." resolved by the system; "" when it does not exist.
std::string RealPath(const std::string& path) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return "";
  std::string result(resolved);
  std::free(resolved);
  return result;
}

// Whether `mount` is `path` or one of its leading directories.
bool IsMountOf(const std::string& mount, const std::string& path) {
  if (mount == "/") return true;
  return path.compare(0, mount.size(), mount) == 0 &&
         (path.size() == mount.size() || path[mount.size()] == '/');
}

// The mount point and the mounted source of the file system holding `dir`.
struct MountInfo {
  std::string point, source;
};
MountInfo MountOf(const std::string& dir) {
  const std::string path = RealPath(dir.empty() ? "." : dir);
  MountInfo best;
  if (path.empty()) return best;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point, word;
    fields >> id >> parent >> device >> root >> point;
    point = UnescapeMountField(point);
    while (fields >> word && word != "-") {
    }
    std::string type, source;
    fields >> type >> source;
    // The deepest mount point wins; of equal ones the later line, which is mounted on top.
    if (IsMountOf(point, path) && point.size() >= best.point.size())
      best = MountInfo{point, UnescapeMountField(source)};
  }
  return best;
}

}  // namespace

int FindFirst(const std::string& pattern, int mask, FindState& state, DirEntry& entry) {
  state = FindState{};
  const size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (!IsDirectory(dir.empty() ? "." : dir)) return PathNotFound;
  if (name.empty()) return FileNotFound;

  if (!HasWildcard(name)) {
    struct stat st {};
    if (lstat(Reachable(dir + name).c_str(), &st) != 0) return FileNotFound;
    DirEntry found = MakeEntry(dir, name);
    if (!FitsMask(found.attributes, mask)) return FileNotFound;
    state.matches.push_back(found);
    return FindNext(state, entry);
  }

  DIR* d = opendir(dir.empty() ? "." : Reachable(dir).c_str());
  if (d == nullptr) return PathNotFound;
  while (const dirent* e = readdir(d)) {
    const std::string entryName = e->d_name;
    if (!NameMatches(name, entryName)) continue;
    DirEntry found = MakeEntry(dir, entryName);
    if (FitsMask(found.attributes, mask)) state.matches.push_back(found);
  }
  closedir(d);
  std::sort(state.matches.begin(), state.matches.end(),
            [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  return FindNext(state, entry);
}

int FindNext(FindState& state, DirEntry& entry) {
  if (state.next >= state.matches.size()) return NoMoreFiles;
  entry = state.matches[state.next++];
  return FileOk;
}

int ReadDirectory(const std::string& pattern, int mask, size_t limit, DirectoryRead& read) {
  read = DirectoryRead{};
  const size_t slash = pattern.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : pattern.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (!IsDirectory(dir.empty() ? "." : dir)) return PathNotFound;
  DIR* d = opendir(dir.empty() ? "." : Reachable(dir).c_str());
  if (d == nullptr) return PathNotFound;
  while (const dirent* e = readdir(d)) {
    ++read.examined;
    const std::string entryName = e->d_name;
    if (entryName == "." || entryName == ".." || !NameMatches(name, entryName)) continue;
    // A hidden name needs no look at the entry itself.
    if ((mask & AttrHidden) == 0 && entryName[0] == '.') continue;
    DirEntry found = MakeEntry(dir, entryName);
    if (!FitsMask(found.attributes, mask)) continue;
    if (read.entries.size() == limit) {
      read.more = true;
      break;
    }
    read.entries.push_back(std::move(found));
  }
  closedir(d);
  return FileOk;
}

std::string ExpandPath(const std::string& path) {
  if (path.empty()) return CurrentDirectory();
  const std::string full = path[0] == '/' ? path : CurrentDirectory() + "/" + path;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = full.find('/', start);
    if (end == std::string::npos) end = full.size();
    const std::string part = full.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string result;
  for (const std::string& part : parts) result += "/" + part;
  if (result.empty()) return "/";
  if (path.back() == '/') result += '/';
  return result;
}

PathParts SplitPath(const std::string& path) {
  PathParts parts;
  const size_t slash = path.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  parts.dir = path.substr(0, nameStart);
  const std::string rest = path.substr(nameStart);
  const size_t dot = rest.rfind('.');
  parts.name = dot == std::string::npos ? rest : rest.substr(0, dot);
  parts.ext = dot == std::string::npos ? "" : rest.substr(dot);
  return parts;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return "/";
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

int ChangeDirectory(const std::string& path) {
  if (chdir(path.c_str()) == 0) return FileOk;
  const int code = CodeOfErrno(errno);
  return code == FileNotFound ? PathNotFound : code;
}

int64_t FreeSpace(const std::string& dir) {
  struct statvfs st {};
  if (statvfs(dir.empty() ? "." : dir.c_str(), &st) != 0) return -1;
  return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

std::string MountPointOf(const std::string& dir) {
  return MountOf(dir).point;
}

std::string VolumeLabelOf(const std::string& dir) {
  const std::string source = RealPath(MountOf(dir).source);
  if (source.empty()) return "";
  const std::string labels = "/dev/disk/by-label/";
  DIR* d = opendir(labels.c_str());
  if (d == nullptr) return "";
  std::string label;
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (RealPath(labels + name) == source) {
      label = UnescapeLabel(name);
      break;
    }
  }
  closedir(d);
  return label;
}

int OpenReadOnlyFile(const std::string& path, int& error) {
  // O_NONBLOCK keeps an open of a FIFO from waiting for a writer; it is refused just below.
  const int fd = open(Reachable(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = CodeOfErrno(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    error = AccessDenied;
    return -1;
  }
  // A file that says it is empty may be one whose read waits for data (/proc/kmsg): it keeps
  // O_NONBLOCK, so that its read cannot wait even when another reader takes what poll saw.
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && st.st_size != 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  error = FileOk;
  return fd;
}

void CloseFile(int fd) {
  if (fd >= 0) close(fd);
}

int64_t FileSizeOf(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return -1;
  return st.st_size;
}

namespace {

// Whether a read of `fd` would find data now, without waiting.
bool ReadableNow(int fd) {
  struct pollfd file {
    fd, POLLIN, 0
  };
  int ready = 0;
  do {
    ready = poll(&file, 1, 0);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && (file.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

int64_t ReadFileAt(int fd, int64_t offset, void* buffer, int64_t count) {
  // A file that reports size 0 (/proc and /sys files, /proc/kmsg, an empty file) may hold data
  // all the same, or make its reader wait for data that may never come: it is read only while
  // poll says something is there, and otherwise ends here, empty so far. Ordinary files always
  // poll readable.
  struct stat st {};
  const bool mayWait = fstat(fd, &st) == 0 && st.st_size == 0;
  char* out = static_cast<char*>(buffer);
  int64_t done = 0;
  while (done < count) {
    if (mayWait && !ReadableNow(fd)) break;
    const size_t want = static_cast<size_t>(count - done);
    ssize_t n = pread(fd, out + done, want, offset + done);
    // A descriptor without offsets (a pipe) is read in order.
    if (n < 0 && errno == ESPIPE) n = read(fd, out + done, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;  // nothing more there for now
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

namespace {

// The first CR or LF in [from, to), or `to`.
const char* FindLineEndIn(const char* from, const char* to) {
  const void* cr = std::memchr(from, '\r', static_cast<size_t>(to - from));
  const char* limit = cr != nullptr ? static_cast<const char*>(cr) : to;
  const void* lf = std::memchr(from, '\n', static_cast<size_t>(limit - from));
  return lf != nullptr ? static_cast<const char*>(lf) : limit;
}

// Makes sure a byte is waiting in the block unless the file has ended; false at the end.
bool FillBlock(TextLineReader& r) {
  if (r.next < r.block.size()) return true;
  if (r.ended) return false;
  r.block.resize(static_cast<size_t>(r.blockBytes));
  const int64_t n = ReadFileAt(r.fd, r.offset, r.block.data(), r.blockBytes);
  const int64_t got = std::max<int64_t>(n, 0);
  r.block.resize(static_cast<size_t>(got));
  r.next = 0;
  r.offset += got;
  // A short read is the end; a failed one ends the file as well.
  if (n < r.blockBytes) r.ended = true;
  return got > 0;
}

// Takes the LF of a CR LF whose CR ended the last line.
void TakeLfAfterCr(TextLineReader& r) {
  if (r.afterCr && FillBlock(r) && r.block[r.next] == '\n') ++r.next;
  r.afterCr = false;
}

// Takes the bytes of the current line that the block holds, the first of them into `line` up to
// `keep` characters. Returns true when the line's end was among them (and is taken too).
bool TakeLineInBlock(TextLineReader& r, std::string* line, size_t keep) {
  const char* begin = r.block.data() + r.next;
  const char* end = r.block.data() + r.block.size();
  const char* stop = FindLineEndIn(begin, end);
  if (line != nullptr && line->size() < keep)
    line->append(begin, std::min(keep - line->size(), static_cast<size_t>(stop - begin)));
  r.next = static_cast<size_t>(stop - r.block.data());
  if (stop == end) return false;
  r.afterCr = *stop == '\r';
  ++r.next;
  return true;
}

}  // namespace

bool TextLinesEnded(TextLineReader& r) {
  TakeLfAfterCr(r);
  return !FillBlock(r);
}

bool ReadLineStart(TextLineReader& r, size_t keep, std::string& line) {
  line.clear();
  TakeLfAfterCr(r);
  while (FillBlock(r)) {
    if (TakeLineInBlock(r, &line, keep)) return true;
    if (line.size() >= keep) return false;
  }
  return true;  // the file's end ends the line
}

bool SkipLineRest(TextLineReader& r) {
  if (!FillBlock(r)) return true;
  return TakeLineInBlock(r, nullptr, 0) || r.ended;
}

int ReadFileRecord(const std::string& path, int64_t index, int recordSize, std::string& record,
                   char fill) {
  record.assign(static_cast<size_t>(std::max(recordSize, 0)), fill);
  int error = FileOk;
  const int fd = OpenReadOnlyFile(path, error);
  if (fd < 0) return error;
  const int64_t got = index < 0 ? 0 : ReadFileAt(fd, index * recordSize, record.data(), recordSize);
  CloseFile(fd);
  return got < 0 ? ReadFault : FileOk;
}

int ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  int error = FileOk;
  const int fd = OpenReadOnlyFile(path, error);
  if (fd < 0) return error;
  constexpr int64_t ChunkBytes = 65536;
  std::string chunk(ChunkBytes, '\0'), line;
  bool afterCr = false;  // the last byte was a CR: an LF right after it ends nothing more
  bool open = false;     // a line has begun that no end has closed yet
  for (int64_t offset = 0;;) {
    const int64_t got = ReadFileAt(fd, offset, chunk.data(), ChunkBytes);
    if (got < 0) {
      CloseFile(fd);
      lines.clear();
      return ReadFault;
    }
    for (int64_t i = 0; i < got; ++i) {
      const char c = chunk[static_cast<size_t>(i)];
      if (c == '\n' && afterCr) {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        lines.push_back(line);
        line.clear();
        open = false;
      } else {
        line += c;
        open = true;
      }
    }
    if (got < ChunkBytes) break;
    offset += got;
  }
  CloseFile(fd);
  if (open) lines.push_back(line);
  return FileOk;
}

namespace {

// Writes all of `contents` to `fd`, going on after short writes; false on an error.
bool WriteAll(int fd, const std::string& contents) {
  size_t done = 0;
  while (done < contents.size()) {
    const ssize_t n = write(fd, contents.data() + done, contents.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

// The permission bits a file created now gets (0666 less the umask).
mode_t NewFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

constexpr int MaxLinkHops = 40;          // as the system's own limit on links in a path
constexpr int TemporaryNameTries = 100;  // names taken already before one is given up
constexpr char TemporaryLetters[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// The temporary file of the write under way. An ending signal may come while it exists; its
// handler removes it with async-signal-safe calls only, so its name is kept in a fixed buffer.
struct PendingTemporary {
  volatile sig_atomic_t active;  // a temporary file of ours stands under `name` in `dirFd`
  int dirFd;                     // the directory it is in
  char name[NAME_MAX + 1];
};
PendingTemporary Pending{};

// Holds back every signal that can be held while the temporary file changes hands, so that the
// ending-signal path finds it either recorded or gone.
void HoldSignals(sigset_t& saved) {
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &saved);
}

// Lets the held signals come again.
void ReleaseSignals(const sigset_t& saved) {
  pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

// Where a whole-file write goes: a file in an open directory, and what stands there now.
struct WritePlace {
  int dirFd = -1;
  std::string name;
  bool exists = false;  // a regular file stands there, described by `st`
  struct stat st {};
};

// Opens the directory part of `path` (relative to `baseFd` unless it is absolute) and takes the
// name after it; false with a result code when the directory cannot be opened or no name is left.
bool OpenPlace(int baseFd, const std::string& path, WritePlace& place, int& code) {
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  place.name = slash == std::string::npos ? path : path.substr(slash + 1);
  const int fd = openat(baseFd, dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    code = CodeOfErrno(errno);
    if (code == FileNotFound) code = PathNotFound;
    return false;
  }
  if (place.dirFd >= 0) close(place.dirFd);
  place.dirFd = fd;
  if (place.name.empty() || place.name == "." || place.name == "..") {
    code = AccessDenied;
    return false;
  }
  return true;
}

// Finds where a write to `path` goes: through links to the file they name (made when it is not
// there yet), and only where a regular file or nothing stands. A name deeper than the system's
// path limit under the current directory is taken relative to it, as the reads take it.
int FindWritePlace(const std::string& path, WritePlace& place) {
  int code = FileOk;
  if (!OpenPlace(AT_FDCWD, Reachable(path), place, code)) return code;
  for (int hops = 0;; ++hops) {
    if (fstatat(place.dirFd, place.name.c_str(), &place.st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return CodeOfErrno(errno);
      return FileOk;  // nothing there: the file is made
    }
    if (S_ISREG(place.st.st_mode)) {
      place.exists = true;
      return FileOk;
    }
    if (!S_ISLNK(place.st.st_mode)) return AccessDenied;  // a directory, device, FIFO, socket
    if (hops == MaxLinkHops) return PathNotFound;
    char target[PATH_MAX];
    const ssize_t length = readlinkat(place.dirFd, place.name.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return PathNotFound;
    // A relative link names a file from the link's own directory.
    if (!OpenPlace(place.dirFd, std::string(target, static_cast<size_t>(length)), place, code))
      return code;
  }
}

// Makes a new temporary file beside the place's name and records it for the ending-signal path;
// returns its descriptor, or -1 with `code` set.
int MakeTemporary(const WritePlace& place, int& code) {
  const std::string stem = "." + place.name + ".";
  for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, GRND_NONBLOCK) != sizeof random) {
      // Without the system's random bytes the clock and the process make a name; a name taken
      // is only tried again.
      timespec now{};
      clock_gettime(CLOCK_REALTIME, &now);
      uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(getpid()) << 30) ^
                     (static_cast<uint64_t>(attempt) << 50);
      for (unsigned char& r : random) {
        r = static_cast<unsigned char>(mix);
        mix = mix * 6364136223846793005u + 1442695040888963407u;
      }
    }
    std::string name = stem;
    for (const unsigned char r : random)
      name += TemporaryLetters[r % (sizeof TemporaryLetters - 1)];
    if (name.size() > NAME_MAX) {
      code = PathNotFound;
      return -1;
    }
    sigset_t saved;
    HoldSignals(saved);
    const int fd = openat(place.dirFd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    const int error = errno;
    if (fd >= 0) {
      std::memcpy(Pending.name, name.c_str(), name.size() + 1);
      Pending.dirFd = place.dirFd;
      Pending.active = 1;
    }
    ReleaseSignals(saved);
    if (fd >= 0) return fd;
    if (error != EEXIST) {
      code = CodeOfErrno(error);
      if (code == FileNotFound) code = PathNotFound;
      return -1;
    }
  }
  code = WriteFault;
  return -1;
}

// Puts the temporary file in the place of the old one when `keep`, else removes it; either way
// it is no longer pending. False when the rename failed (the temporary file is removed then).
bool SettleTemporary(const WritePlace& place, bool keep) {
  sigset_t saved;
  HoldSignals(saved);
  const bool renamed =
      keep && renameat(place.dirFd, Pending.name, place.dirFd, place.name.c_str()) == 0;
  if (!renamed) unlinkat(place.dirFd, Pending.name, 0);
  Pending.active = 0;
  ReleaseSignals(saved);
  return renamed;
}

}  // namespace

void RemoveWriteTemporary() {
  if (Pending.active == 0) return;
  const int error = errno;
  unlinkat(Pending.dirFd, Pending.name, 0);
  Pending.active = 0;
  errno = error;
}

int WriteTextFile(const std::string& path, const std::string& text) {
  if (path.empty()) return PathNotFound;
  WritePlace place;
  int code = FindWritePlace(path, place);
  // A write-protected file stays protected, as an overwrite in place would find it.
  if (code == FileOk && place.exists && faccessat(place.dirFd, place.name.c_str(), W_OK, 0) != 0)
    code = AccessDenied;
  if (code != FileOk) {
    if (place.dirFd >= 0) close(place.dirFd);
    return code;
  }
  // Past a file-size limit the system would end the program by a signal; ignored, the write
  // fails with an error like any other and the old file stays.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction sizeLimit {};
  sigaction(SIGXFSZ, &ignore, &sizeLimit);
  const int fd = MakeTemporary(place, code);
  if (fd >= 0) {
    // The temporary file is 0600 and ours: a replaced file keeps its mode, and its owner where
    // we may give it (as root); a new one gets the usual mode.
    [[maybe_unused]] const int owned =
        place.exists ? fchown(fd, place.st.st_uid, place.st.st_gid) : 0;
    bool written = fchmod(fd, place.exists ? (place.st.st_mode & 07777) : NewFileMode()) == 0 &&
                   WriteAll(fd, text) && fsync(fd) == 0;
    written = close(fd) == 0 && written;
    code = SettleTemporary(place, written) ? FileOk : WriteFault;
  }
  sigaction(SIGXFSZ, &sizeLimit, nullptr);
  close(place.dirFd);
  return code;
}

bool PathExists(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(Reachable(path).c_str(), &st) == 0;
}

std::string OpenProblemOf(const std::string& path) {
  struct stat st;
  if (stat(Reachable(path).c_str(), &st) != 0) return std::strerror(errno);
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) return "Is not a regular file";
  const int fd = open(Reachable(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::strerror(errno);
  close(fd);
  return "Cannot be opened";
}

std::string GetEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? "" : value;
}

std::string ProgramPath() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (n < 0) return "";
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
    buffer.resize(buffer.size() * 2);
  }
}
