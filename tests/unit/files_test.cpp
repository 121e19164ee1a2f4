#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "unit/child_run.h"

namespace {

// A fresh directory under /tmp, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mp-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    dir += "/";
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir + name, std::ios::binary) << text;
  }
  void MakeDir(const std::string& name) { ASSERT_EQ(mkdir((dir + name).c_str(), 0755), 0); }
  std::vector<std::string> Names(const std::string& pattern, int mask, int* firstCode = nullptr) {
    FindState state;
    DirEntry entry;
    std::vector<std::string> names;
    int code = FindFirst(pattern, mask, state, entry);
    if (firstCode != nullptr) *firstCode = code;
    for (; code == FileOk; code = FindNext(state, entry)) names.push_back(entry.name);
    if (!names.empty()) {
      EXPECT_EQ(code, NoMoreFiles);
    }
    return names;
  }
  std::string dir;
};

using NameList = std::vector<std::string>;

TEST_F(FilesTest, WildcardSearchesListInNameOrderAndHonourTheMask) {
  Write("b.txt", "b");
  Write("a.txt", "a");
  Write("README", "r");
  Write(".hidden.txt", "h");
  MakeDir("old.txt");
  ASSERT_EQ(mkfifo((dir + "pipe.txt").c_str(), 0644), 0);

  struct Case {
    const char* pattern;
    int mask;
    NameList expected;
  };
  const Case cases[] = {
      {"*.txt", AttrAll, {".hidden.txt", "a.txt", "b.txt", "old.txt", "pipe.txt"}},
      // The pick list's mask: volume, directory, archive; no hidden or system entries.
      {"*.txt", AttrVolume | AttrDirectory | AttrArchive, {"a.txt", "b.txt", "old.txt"}},
      {"*.txt", 0, {"a.txt", "b.txt"}},
      {"?.txt", AttrAll, {"a.txt", "b.txt"}},
      // "*.*" means every name, with or without a dot, and includes "." and "..".
      {"*.*", AttrDirectory, {".", "..", "README", "a.txt", "b.txt", "old.txt"}},
      {"*", 0, {"README", "a.txt", "b.txt"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Names(dir + c.pattern, c.mask), c.expected) << c.pattern;
}

TEST_F(FilesTest, SearchResultCodesAndAttributes) {
  Write("file", "12345");
  Write(".secret", "");
  MakeDir("sub");
  int code = -1;
  EXPECT_EQ(Names(dir + "file", AttrAll, &code), NameList{"file"});
  EXPECT_EQ(code, FileOk);
  EXPECT_TRUE(Names(dir + "missing", AttrAll, &code).empty());
  EXPECT_EQ(code, FileNotFound);
  EXPECT_TRUE(Names(dir + "*.none", AttrAll, &code).empty());
  EXPECT_EQ(code, NoMoreFiles);
  EXPECT_TRUE(Names(dir + "nodir/file", AttrAll, &code).empty());
  EXPECT_EQ(code, PathNotFound);
  EXPECT_TRUE(Names(dir + ".secret", 0, &code).empty());  // hidden, and the mask leaves it out
  EXPECT_EQ(code, FileNotFound);
  EXPECT_TRUE(Names("", AttrAll, &code).empty());
  EXPECT_EQ(code, FileNotFound);

  FindState state;
  DirEntry entry;
  ASSERT_EQ(FindFirst(dir + "sub", AttrAll, state, entry), FileOk);
  EXPECT_EQ(entry.attributes, AttrDirectory);
  ASSERT_EQ(FindFirst(dir + ".secret", AttrAll, state, entry), FileOk);
  EXPECT_EQ(entry.attributes, AttrHidden);
  ASSERT_EQ(chmod((dir + "file").c_str(), 0444), 0);
  ASSERT_EQ(FindFirst(dir + "fil?", AttrAll, state, entry), FileOk);
  EXPECT_EQ(entry.attributes, AttrReadOnly);
  EXPECT_EQ(entry.size, 5u);
}

// A bounded read gives the entries in the directory's own order and takes no more of them from
// the directory than its limit, one to know there are more, and what it leaves out (".", "..",
// a hidden name, a FIFO): never the whole of a large directory.
TEST_F(FilesTest, ABoundedDirectoryReadStopsAtItsLimit) {
  for (int i = 0; i < 300; ++i) Write("n" + std::to_string(i), "");
  Write(".hidden", "");
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0644), 0);
  MakeDir("sub");
  NameList order;  // what the read may keep, in the directory's order
  DIR* d = opendir(dir.c_str());
  ASSERT_NE(d, nullptr);
  while (const dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    if (name[0] != '.' && name != "pipe") order.push_back(name);
  }
  closedir(d);
  ASSERT_EQ(order.size(), 301u);
  const size_t leftOut = 4;  // ".", "..", ".hidden" and "pipe"
  for (const size_t limit : {size_t{0}, size_t{1}, size_t{10}, size_t{300}, size_t{301}}) {
    SCOPED_TRACE(limit);
    DirectoryRead read;
    ASSERT_EQ(ReadDirectory(dir + "*.*", AttrDirectory | AttrArchive, limit, read), FileOk);
    NameList names;
    for (const DirEntry& e : read.entries) names.push_back(e.name);
    EXPECT_EQ(names, NameList(order.begin(), order.begin() + static_cast<long>(limit)));
    EXPECT_EQ(read.more, limit < order.size());
    EXPECT_LE(read.examined, std::min(limit + 1, order.size()) + leftOut);
  }
  DirectoryRead read;
  ASSERT_EQ(ReadDirectory(dir + "n29?", 0, 100, read), FileOk);
  EXPECT_EQ(read.entries.size(), 10u);
  EXPECT_EQ(ReadDirectory(dir + "missing/*.*", AttrAll, 100, read), PathNotFound);
  EXPECT_EQ(ReadDirectory(dir + "n1/*.*", AttrAll, 100, read), PathNotFound);
}

TEST(ExpandPathTest, MakesAbsoluteAndResolvesDotsTextually) {
  const std::string cwd = CurrentDirectory();
  const std::string parent = cwd == "/" ? "/" : cwd.substr(0, cwd.rfind('/'));
  struct Case {
    std::string path, expected;
  };
  const Case cases[] = {
      {"/a/b/../c/./d", "/a/c/d"},
      {"/a//b/", "/a/b/"},
      {"/../..", "/"},
      {"/a/b/..", "/a"},
      {"/", "/"},
      {"", cwd},
      {"x.txt", (cwd == "/" ? "" : cwd) + "/x.txt"},
      {"..", parent},
      {"/usr/bin/../share/mirrorpane/", "/usr/share/mirrorpane/"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.path), c.expected) << c.path;
}

TEST(SplitPathTest, DirectoryNameAndExtension) {
  struct Case {
    const char *path, *dir, *name, *ext;
  };
  const Case cases[] = {
      {"/home/me/a.txt", "/home/me/", "a", ".txt"},
      {"/home/me/archive.tar.gz", "/home/me/", "archive.tar", ".gz"},
      {"README", "", "README", ""},
      {"/etc/", "/etc/", "", ""},
      {"dir.d/file", "dir.d/", "file", ""},
      {"/x/.bashrc", "/x/", "", ".bashrc"},
  };
  for (const Case& c : cases) {
    const PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
  }
}

TEST_F(FilesTest, OpensRegularFilesOnlyAndReadsThem) {
  Write("data", "0123456789");
  Write("locked", "x");
  ASSERT_EQ(chmod((dir + "locked").c_str(), 0444), 0);
  MakeDir("sub");
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0644), 0);  // no writer: an open must not wait

  struct Case {
    const char* name;
    int error;
  };
  const Case refused[] = {{"sub", AccessDenied}, {"pipe", AccessDenied}, {"none", FileNotFound}};
  for (const Case& c : refused) {
    int error = -1;
    EXPECT_EQ(OpenReadOnlyFile(dir + c.name, error), -1) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }

  int error = -1;
  const int locked = OpenReadOnlyFile(dir + "locked", error);
  EXPECT_GE(locked, 0);
  CloseFile(locked);

  const int fd = OpenReadOnlyFile(dir + "data", error);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(error, FileOk);
  EXPECT_EQ(FileSizeOf(fd), 10);
  char buffer[16] = {};
  EXPECT_EQ(ReadFileAt(fd, 3, buffer, 4), 4);
  EXPECT_EQ(std::string(buffer, 4), "3456");
  EXPECT_EQ(ReadFileAt(fd, 8, buffer, 16), 2);  // short only at the end
  EXPECT_EQ(ReadFileAt(fd, 10, buffer, 16), 0);
  CloseFile(fd);
  EXPECT_EQ(ReadFileAt(fd, 0, buffer, 1), -1);
}

// A FIFO whose writer stays silent stands in for /proc/kmsg, whose read waits for the kernel's
// next message: both report size 0. What has arrived is read, and then the file counts as ended
// instead of the read waiting; data that comes later is read by a later read. The descriptor is
// tried blocking and non-blocking (as the open leaves a file of size 0).
TEST_F(FilesTest, AFileOfSizeZeroIsReadAsFarAsItsDataHasArrived) {
  ASSERT_EQ(mkfifo((dir + "kmsg").c_str(), 0644), 0);
  struct Step {
    std::string written;  // what the writer writes before the read
    std::string read;     // what the read gives
  };
  const Step steps[] = {{"", ""}, {"<6>first\n", "<6>first\n"}, {"", ""}, {"<6>more", "<6>more"}};
  for (const bool blocking : {true, false}) {
    SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
    const std::string answer = RunInChild([&] {
      const int fd = open((dir + "kmsg").c_str(), O_RDONLY | O_NONBLOCK);
      const int writer = open((dir + "kmsg").c_str(), O_WRONLY);
      if (blocking) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      std::string log = "size " + std::to_string(FileSizeOf(fd)) + ";";
      int64_t offset = 0;
      for (const Step& step : steps) {
        if (write(writer, step.written.data(), step.written.size()) < 0) return std::string("!");
        char buffer[64];
        const int64_t n = ReadFileAt(fd, offset, buffer, sizeof buffer);
        log += n < 0 ? "error;" : std::string(buffer, static_cast<size_t>(n)) + ";";
        offset += std::max<int64_t>(n, 0);
      }
      return log;
    });
    std::string expected = "size 0;";
    for (const Step& step : steps) expected += step.read + ";";
    EXPECT_EQ(answer, expected);
  }
}

TEST_F(FilesTest, DirectoriesAndTheirFileSystem) {
  MakeDir("sub");
  const std::string before = CurrentDirectory();
  ASSERT_EQ(ChangeDirectory(dir + "sub"), FileOk);
  EXPECT_EQ(CurrentDirectory() + "/", ExpandPath(dir + "sub/"));
  EXPECT_EQ(ChangeDirectory(dir + "missing"), PathNotFound);
  ASSERT_EQ(ChangeDirectory(before), FileOk);

  EXPECT_GT(FreeSpace(dir), 0);
  EXPECT_EQ(FreeSpace(dir + "missing"), -1);
  const std::string mount = MountPointOf(dir);
  ASSERT_FALSE(mount.empty());
  EXPECT_EQ(dir.compare(0, mount.size(), mount), 0) << mount;
  EXPECT_EQ(MountPointOf("/"), "/");
}

// Lines end at CR, LF or CR LF; the ends are dropped and a last line without one still counts.
TEST_F(FilesTest, TextLinesEndAtCrLfOrCrLf) {
  const struct {
    const char* name;
    std::string text;
    NameList lines;
  } cases[] = {
      {"empty", "", {}},
      {"lf", "a\nb\n", {"a", "b"}},
      {"crlf", "a\r\nb\r\n", {"a", "b"}},
      {"cr", "a\rb\r", {"a", "b"}},
      {"mixed and unended", "a\r\n\nb\rc", {"a", "", "b", "c"}},
      {"lf cr is two ends", "a\n\rb", {"a", "", "b"}},
      {"ctrl-z is a character", std::string("a\x1A\n", 3), {"a\x1A"}},
  };
  for (const auto& c : cases) {
    Write("lines.txt", c.text);
    std::vector<std::string> lines{"stale"};
    EXPECT_EQ(ReadTextLines(dir + "lines.txt", lines), FileOk) << c.name;
    EXPECT_EQ(lines, c.lines) << c.name;
  }
  // A CR LF split across the read chunks is still one end.
  const std::string longLine(65535, 'x');
  Write("long.txt", longLine + "\r\ny");
  std::vector<std::string> lines;
  ASSERT_EQ(ReadTextLines(dir + "long.txt", lines), FileOk);
  EXPECT_EQ(lines, (NameList{longLine, "y"}));
  EXPECT_EQ(ReadTextLines(dir + "missing.txt", lines), FileNotFound);
  MakeDir("sub");
  EXPECT_EQ(ReadTextLines(dir + "sub", lines), AccessDenied);
}

// The text-line reader, in blocks of any size: a CR LF split between two blocks is one end, and
// what is not kept of a long line is skipped one block per call, so that a caller can look for a
// key in between.
TEST_F(FilesTest, TextLinesAreReadInBlocksAndTheRestOfALongLineSkipped) {
  const struct {
    const char* what;
    std::string text;
    NameList lines;  // the first four characters of each
  } cases[] = {
      {"empty", "", {}},
      {"CR, LF, CR LF and no end", "ab\rcd\r\nef\n\ng", {"ab", "cd", "ef", "", "g"}},
      {"LF CR is two ends", "a\n\rb\r", {"a", "", "b"}},
      {"long lines are cut", "abcdefghij\r\nxy\n0123456789", {"abcd", "xy", "0123"}},
      {"a long last line", "abcdefghij", {"abcd"}},
  };
  for (const int64_t block : {1, 2, 3, 5, 64}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", blocks of " + std::to_string(block));
      Write("lines.txt", c.text);
      int error = 0;
      TextLineReader reader;
      reader.fd = OpenReadOnlyFile(dir + "lines.txt", error);
      reader.blockBytes = block;
      NameList lines;
      std::string line;
      while (!TextLinesEnded(reader)) {
        bool taken = ReadLineStart(reader, 4, line);
        while (!taken) taken = SkipLineRest(reader);
        lines.push_back(line);
      }
      CloseFile(reader.fd);
      EXPECT_EQ(lines, c.lines);
    }
  }

  // 40 characters and an LF in blocks of 4: the first block gives the two kept, then each call
  // skips one block, the tenth finding the end.
  Write("long.txt", std::string(40, 'x') + "\nnext");
  int error = 0;
  TextLineReader reader;
  reader.fd = OpenReadOnlyFile(dir + "long.txt", error);
  reader.blockBytes = 4;
  std::string line;
  EXPECT_FALSE(ReadLineStart(reader, 2, line));
  EXPECT_EQ(line, "xx");
  int calls = 1;
  while (!SkipLineRest(reader)) ++calls;
  EXPECT_EQ(calls, 10);
  EXPECT_TRUE(ReadLineStart(reader, 8, line));
  EXPECT_EQ(line, "next");
  EXPECT_TRUE(TextLinesEnded(reader));
  CloseFile(reader.fd);
}

// The reader of the viewer on a file whose read would wait (a silent FIFO standing in for
// /proc/kmsg): the lines that have arrived, then the end.
TEST_F(FilesTest, TextLinesOfAFileWhoseReadWouldWaitEndWhereItsDataEnds) {
  ASSERT_EQ(mkfifo((dir + "kmsg").c_str(), 0644), 0);
  const std::string answer = RunInChild([&] {
    TextLineReader reader;
    reader.fd = open((dir + "kmsg").c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = open((dir + "kmsg").c_str(), O_WRONLY);
    const std::string arrived = "<6>one\n<6>two";
    if (write(writer, arrived.data(), arrived.size()) < 0) return std::string("!");
    fcntl(reader.fd, F_SETFL, fcntl(reader.fd, F_GETFL) & ~O_NONBLOCK);
    std::string lines, line;
    while (!TextLinesEnded(reader)) {
      bool taken = ReadLineStart(reader, 80, line);
      while (!taken) taken = SkipLineRest(reader);
      lines += line + ";";
    }
    return lines;
  });
  EXPECT_EQ(answer, "<6>one;<6>two;");
}

// Records come whole, padded past the end of the file; only regular files are read.
TEST_F(FilesTest, FixedSizeRecordsArePaddedWithTheFill) {
  Write("pages", "abcdefgh");
  ASSERT_EQ(mkfifo((dir + "pipe").c_str(), 0644), 0);
  const struct {
    const char* name;
    int64_t index;
    int code;
    std::string record;
  } cases[] = {
      {"pages", 0, FileOk, "abc"},      {"pages", 1, FileOk, "def"},
      {"pages", 2, FileOk, "gh."},      {"pages", 3, FileOk, "..."},
      {"pipe", 0, AccessDenied, "..."}, {"missing", 0, FileNotFound, "..."},
  };
  for (const auto& c : cases) {
    std::string record = "stale text";
    EXPECT_EQ(ReadFileRecord(dir + c.name, c.index, 3, record, '.'), c.code) << c.name << c.index;
    EXPECT_EQ(record, c.record) << c.name << c.index;
  }
}

// A text file is replaced whole and keeps its mode; a failed write leaves the old one and no
// temporary file behind.
TEST_F(FilesTest, TextFilesAreWrittenWholeOrNotAtAll) {
  auto names = [&] { return Names(dir + "*", AttrAll & ~AttrVolume); };
  ASSERT_EQ(WriteTextFile(dir + "new.cnf", "one\r\n"), FileOk);
  std::vector<std::string> lines;
  ASSERT_EQ(ReadTextLines(dir + "new.cnf", lines), FileOk);
  EXPECT_EQ(lines, NameList{"one"});

  ASSERT_EQ(chmod((dir + "new.cnf").c_str(), 0600), 0);
  ASSERT_EQ(WriteTextFile(dir + "new.cnf", "two\r\n"), FileOk);
  ASSERT_EQ(ReadTextLines(dir + "new.cnf", lines), FileOk);
  EXPECT_EQ(lines, NameList{"two"});
  struct stat st {};
  ASSERT_EQ(stat((dir + "new.cnf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // A directory stands where the file would go: it is refused and nothing is left over.
  MakeDir("taken.cnf");
  Write("taken.cnf/inside", "x");
  EXPECT_EQ(WriteTextFile(dir + "taken.cnf", "three"), AccessDenied);
  EXPECT_EQ(names(), (NameList{".", "..", "new.cnf", "taken.cnf"}));
  EXPECT_EQ(WriteTextFile(dir + "nowhere/x.cnf", "four"), PathNotFound);
}

// The contents of a file, "" when it cannot be read.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FilesTest, AWholeFileWriteReplacesTheFileOrLeavesItAsItWas) {
  Write("keep.cnf", "old\r\n");
  ASSERT_EQ(chmod((dir + "keep.cnf").c_str(), 0640), 0);
  ASSERT_EQ(WriteTextFile(dir + "keep.cnf", "new\r\n"), FileOk);
  EXPECT_EQ(ReadAll(dir + "keep.cnf"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir + "keep.cnf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions

  // A link stays a link; the file it names gets the new text.
  ASSERT_EQ(symlink((dir + "keep.cnf").c_str(), (dir + "link.cnf").c_str()), 0);
  ASSERT_EQ(WriteTextFile(dir + "link.cnf", "linked\r\n"), FileOk);
  EXPECT_EQ(ReadAll(dir + "keep.cnf"), "linked\r\n");
  ASSERT_EQ(lstat((dir + "link.cnf").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));

  // Where no temporary file can be made, or the path is a directory, nothing changes.
  MakeDir("adir");
  EXPECT_NE(WriteTextFile(dir + "missing/x.cnf", "x"), FileOk);
  EXPECT_NE(WriteTextFile(dir + "keep.cnf/x.cnf", "x"), FileOk);
  EXPECT_NE(WriteTextFile(dir + "adir", "x"), FileOk);
  EXPECT_EQ(ReadAll(dir + "keep.cnf"), "linked\r\n");
  EXPECT_EQ(Names(dir + "*", AttrAll), (NameList{".", "..", "adir", "keep.cnf", "link.cnf"}));
}

// A write that fails half-way (here: the file size limit, as a full disk would) leaves the old
// file byte for byte and no temporary file. The limit's signal, whose default ends the process,
// does not end it: the write fails as any other, and the signal's handling is as it was after.
// Run in a child, which takes the limit alone.
TEST_F(FilesTest, AWholeFileWriteThatFailsHalfWayLeavesTheOldFile) {
  const std::string old = "old contents\r\n";
  Write("MirrPane.cnf", old);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_DFL);
    const rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool failed = WriteTextFile(dir + "MirrPane.cnf", std::string(4096, 'n')) != FileOk;
    struct sigaction after {};
    sigaction(SIGXFSZ, nullptr, &after);
    _exit(!failed ? 0 : after.sa_handler != SIG_DFL ? 2 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadAll(dir + "MirrPane.cnf"), old);
  EXPECT_EQ(Names(dir + "*", AttrAll), (NameList{".", "..", "MirrPane.cnf"}));
}

// Only a regular file is replaced, also through a link: a device node, a FIFO or a directory
// stays as it is (no file is renamed over it) and no temporary file is left.
TEST_F(FilesTest, AWholeFileWriteReplacesNothingButARegularFile) {
  ASSERT_EQ(mkfifo((dir + "fifo").c_str(), 0644), 0);
  MakeDir("adir");
  // A node of the null device of our own, so that a faulty write cannot touch the system's.
  const bool device = mknod((dir + "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    const char* name;
    const char* target;  // what the name is a link to, or nullptr for the thing itself
    mode_t type;
  } cases[] = {
      {"fifo", nullptr, S_IFIFO},         {"fifo.cnf", "fifo", S_IFIFO}, {"adir", nullptr, S_IFDIR},
      {"adir.cnf", "adir", S_IFDIR},      {"null.cnf", "null", S_IFCHR}, {"null", nullptr, S_IFCHR},
      {"chain.cnf", "fifo.cnf", S_IFIFO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.type == S_IFCHR && !device) continue;  // only root makes device nodes
    if (c.target != nullptr) {
      ASSERT_EQ(symlink(c.target, (dir + c.name).c_str()), 0);
    }
    EXPECT_EQ(WriteTextFile(dir + c.name, "text\r\n"), AccessDenied);
    struct stat st {};
    ASSERT_EQ(stat((dir + c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
    if (c.type == S_IFCHR) {
      EXPECT_EQ(st.st_rdev, makedev(1, 3));
    }
    if (c.target != nullptr) {
      ASSERT_EQ(lstat((dir + c.name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
    for (const std::string& name : Names(dir + ".*", AttrAll))
      EXPECT_TRUE(name == "." || name == "..") << name;
  }
  EXPECT_TRUE(Names(dir + "adir/*", AttrAll & ~AttrDirectory).empty());
}

// A link that names no file yet stays a link, and the file it names is made; where that file
// cannot be made, nothing is.
TEST_F(FilesTest, AWholeFileWriteThroughADanglingLinkMakesTheFileItNames) {
  MakeDir("real");
  MakeDir("links");
  const struct {
    const char* link;
    const char* target;
    int code;
    const char* made;  // the file that gets the text, relative to the scratch directory
  } cases[] = {
      {"links/plain.cnf", "plain.txt", FileOk, "links/plain.txt"},
      {"links/up.cnf", "../real/up.txt", FileOk, "real/up.txt"},
      {"links/chain.cnf", "plain2.cnf", FileOk, "links/chain.txt"},
      {"links/nowhere.cnf", "missing/x.txt", PathNotFound, nullptr},
      {"links/loop.cnf", "loop.cnf", PathNotFound, nullptr},
  };
  ASSERT_EQ(symlink("chain.txt", (dir + "links/plain2.cnf").c_str()), 0);
  ASSERT_EQ(symlink((dir + "real/absolute.txt").c_str(), (dir + "links/absolute.cnf").c_str()), 0);
  EXPECT_EQ(WriteTextFile(dir + "links/absolute.cnf", "made\r\n"), FileOk);
  EXPECT_EQ(ReadAll(dir + "real/absolute.txt"), "made\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    ASSERT_EQ(symlink(c.target, (dir + c.link).c_str()), 0);
    EXPECT_EQ(WriteTextFile(dir + c.link, "made\r\n"), c.code);
    struct stat st {};
    ASSERT_EQ(lstat((dir + c.link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    if (c.made != nullptr) {
      EXPECT_EQ(ReadAll(dir + c.made), "made\r\n");
      ASSERT_EQ(stat((dir + c.made).c_str(), &st), 0);
      const mode_t mask = umask(0);
      umask(mask);
      EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    }
  }
  EXPECT_EQ(Names(dir + "real/*", AttrAll & ~AttrDirectory), (NameList{"absolute.txt", "up.txt"}));
  EXPECT_EQ(Names(dir + "links/*.txt", AttrAll), (NameList{"chain.txt", "plain.txt"}));
  EXPECT_TRUE(Names(dir + "links/.*", AttrAll & ~AttrDirectory).empty());
}

// A file its owner protected from writing stays so; root may write anything.
TEST_F(FilesTest, AWholeFileWriteRefusesAWriteProtectedFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write every file";
  Write("ro.cnf", "old");
  ASSERT_EQ(chmod((dir + "ro.cnf").c_str(), 0444), 0);
  EXPECT_EQ(WriteTextFile(dir + "ro.cnf", "new"), AccessDenied);
  EXPECT_EQ(ReadAll(dir + "ro.cnf"), "old");
}

TEST(EnvironmentTest, VariablesAndProgramPath) {
  setenv("MP_FILES_TEST", "value", 1);
  EXPECT_EQ(GetEnvironment("MP_FILES_TEST"), "value");
  unsetenv("MP_FILES_TEST");
  EXPECT_EQ(GetEnvironment("MP_FILES_TEST"), "");
  const std::string program = ProgramPath();
  EXPECT_EQ(SplitPath(program).name, "mp_unit_tests");
  EXPECT_EQ(program[0], '/');
}

TEST_F(FilesTest, ANameUnderACurrentDirectoryDeeperThanThePathLimitStillOpens) {
  const std::string saved = CurrentDirectory();
  ASSERT_EQ(chdir(dir.c_str()), 0);
  const std::string step(200, 'd');
  while (CurrentDirectory().size() < PATH_MAX + 100) {
    ASSERT_EQ(mkdir(step.c_str(), 0755), 0);
    ASSERT_EQ(chdir(step.c_str()), 0);
  }
  std::ofstream("a.txt") << "deep";
  std::ofstream("b.txt") << "deep";
  const std::string expanded = ExpandPath("a.txt");
  ASSERT_GT(expanded.size(), static_cast<size_t>(PATH_MAX));
  EXPECT_TRUE(PathExists(expanded));
  EXPECT_EQ(Names(expanded, AttrAll), NameList{"a.txt"});
  EXPECT_EQ(Names(ExpandPath("*.txt"), AttrAll), (NameList{"a.txt", "b.txt"}));
  int error = FileOk;
  const int fd = OpenReadOnlyFile(expanded, error);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(error, FileOk);
  char bytes[4] = {};
  EXPECT_EQ(ReadFileAt(fd, 0, bytes, 4), 4);
  CloseFile(fd);

  // A whole-file write there makes the file, and replaces it, with no temporary file left.
  for (const char* text : {"first\r\n", "second\r\n"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(WriteTextFile(ExpandPath("MirrPane.cnf"), text), FileOk);
    EXPECT_EQ(ReadAll("MirrPane.cnf"), text);
    EXPECT_EQ(Names(ExpandPath("*"), AttrAll),
              (NameList{".", "..", "MirrPane.cnf", "a.txt", "b.txt"}));
  }
  EXPECT_EQ(ChangeDirectory(saved), FileOk);
}

}  // namespace
