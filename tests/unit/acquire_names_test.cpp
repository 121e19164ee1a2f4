#include "filesel/acquire_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Every row of the completion table, with file 1 as /work/src/a.txt.
TEST(CompletedFileTwoName, EveryRowOfTheTable) {
  const PathParts one = NameParts("/work/src/a.txt");
  struct Case {
    const char* entry;
    const char* completed;
  };
  const Case cases[] = {
      // With a directory.
      {"old/", "old/a.txt"},
      {"/backup/", "/backup/a.txt"},
      {"/", "/a.txt"},
      {"old/.*", "old/a.txt"},
      {"old/*", "old/a.txt"},
      {"old/*.*", "old/a.txt"},
      {"/old/*.bak", "/old/a.bak"},
      {"../new.*", "../new.txt"},
      {"old/new.c", "old/new.c"},
      {"old/new", "old/new"},
      // Without a directory.
      {"*", "/work/src/a.txt"},
      {"*.*", "a.txt"},
      {"*.bak", "a.bak"},
      {"new.*", "new.txt"},
      {".*", ".txt"},
      {"new.c", "new.c"},
      {"new", "new"},
      // Names that only look like the table's forms.
      {"old", "old"},
      {"..", ".."},
      {"old/.profile", "old/.profile"},
      {".profile.*", ".profile.txt"},
      {"a*.txt", "a*.txt"},
      {"B:\\", "B:\\"},
      {"B:", "B:"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompletedFileTwoName(c.entry, one), c.completed) << c.entry;
}

TEST(CompletedFileTwoName, FileOneWithoutExtensionOrHidden) {
  struct Case {
    const char* fileOne;
    const char* entry;
    const char* completed;
  };
  const Case cases[] = {
      {"/w/Makefile", "old/", "old/Makefile"},  {"/w/Makefile", "new.*", "new"},
      {"/w/.profile", "old/", "old/.profile"},  {"/w/.profile", "*.bak", ".profile.bak"},
      {"/w/a.tar.gz", "old/*", "old/a.tar.gz"}, {"/w/a.tar.gz", "b.*", "b.gz"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompletedFileTwoName(c.entry, NameParts(c.fileOne)), c.completed)
        << c.fileOne << " " << c.entry;
}

// Completion and acceptance against real files, from inside a scratch tree.
class CompleteFileTwoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mp-complete-XXXXXX";
    root = mkdtemp(pattern);
    fs::create_directories(root + "/work/old");
    fs::create_directories(root + "/work/sub.d");
    for (const char* name :
         {"work/a.txt", "work/a.bak", "work/b.txt", "work/old/a.txt", "work/old/a.bak",
          "work/zz1.log", "work/zz2.log", "work/q!.c", "work/q*.c"})
      std::ofstream(root + "/" + name) << "x";
    saved = fs::current_path();
    fs::current_path(root + "/work");
    one = NameParts(root + "/work/a.txt");
  }
  void TearDown() override {
    fs::current_path(saved);
    fs::remove_all(root);
  }
  std::string root;
  fs::path saved;
  PathParts one;
};

TEST_F(CompleteFileTwoTest, AcceptsOnlyAnExistingFileOtherThanFileOne) {
  struct Case {
    std::string entry;
    std::string completed;
    bool accepted;
  };
  const Case cases[] = {
      {"old/", "old/a.txt", true},
      {root + "/work/old/", root + "/work/old/a.txt", true},
      {"old/*.bak", "old/a.bak", true},
      {"b.*", "b.txt", true},
      {"*.bak", "a.bak", true},
      // Only the texts are compared: a relative name for file 1 itself passes.
      {"a.txt", "a.txt", true},
      {"*", root + "/work/a.txt", false},
      {root + "/work/a.txt", root + "/work/a.txt", false},
      {"sub.d/", "sub.d/a.txt", false},
      {"sub.d", "sub.d", false},  // a directory is no file
      {"nothere/", "nothere/a.txt", false},
      {"c.*", "c.txt", false},
      // A wildcard name becomes its first match, so that it can be opened.
      {"zz?.log", "zz1.log", true},
      {root + "/work/*.txt", root + "/work/a.txt", false},
      {"q*.log", "q*.log", false},
      // A file whose name holds a "*" is that file, not the first name the pattern matches.
      {"q*.c", "q*.c", true},
  };
  for (const Case& c : cases) {
    std::string entry = c.entry;
    bool accepted = !c.accepted;
    CompleteFileTwo(entry, one, accepted);
    EXPECT_EQ(entry, c.completed) << c.entry;
    EXPECT_EQ(accepted, c.accepted) << c.entry;
  }
}

}  // namespace
