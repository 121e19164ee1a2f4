/*
 * Checks how a path or wildcard is judged to name a file, on a folder tree built anew for each
 * test. SetUp lays out files, directories and mixed matches under root. FileExists is asked for a
 * yes or no, and FindEntryCode for the code behind it: 0 for a file, 255 for a directory,
 * something else when the search finds nothing.
 */
#include "ui/file_check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FileCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mp-filecheck-XXXXXX";
    root = mkdtemp(pattern);
    // In dirfirst and filefirst alike the directory is created first, and just the names change
    // the order: AAA.TXT sorts before BBB.TXT, but OLD.TXT after A.TXT.
    fs::create_directories(root + "/dirfirst/AAA.TXT");
    Touch(root + "/dirfirst/BBB.TXT");
    fs::create_directories(root + "/filefirst/OLD.TXT");
    Touch(root + "/filefirst/A.TXT");
    fs::create_directories(root + "/sub");
    Touch(root + "/.hidden");
    Touch(root + "/ro.txt");
    chmod((root + "/ro.txt").c_str(), 0444);
  }
  void TearDown() override { fs::remove_all(root); }
  // The stream is a temporary, so the file is written and closed before Touch returns.
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }
  std::string root;
};

TEST_F(FileCheckTest, OnlyFilesExist) {
  struct Case {
    const char* name;
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"a directory", root + "/sub", false},
      {"a hidden file", root + "/.hidden", true},
      {"a read-only file", root + "/ro.txt", true},
      {"a missing file", root + "/nothing.txt", false},
      {"a missing directory", root + "/none/a.txt", false},
      {"an empty name", "", false},
      {"wildcard meeting a directory first", root + "/dirfirst/*.TXT", false},
      {"wildcard meeting a file first", root + "/filefirst/*.TXT", true},
      {"wildcard matching nothing", root + "/sub/*.TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.path), c.exists) << c.name;
}

TEST_F(FileCheckTest, TheCodeTellsWhyNot) {
  EXPECT_EQ(FindEntryCode(root + "/ro.txt"), 0);
  EXPECT_EQ(FindEntryCode(root + "/sub"), 255);
  EXPECT_EQ(FindEntryCode(root + "/dirfirst/*.TXT"), 255);
  // A search that finds nothing passes on the search's own error code.
  for (const std::string& name : {root + "/nothing.txt", root + "/none/a.txt", std::string()}) {
    const int code = FindEntryCode(name);
    EXPECT_NE(code, 0) << name;
    EXPECT_NE(code, 255) << name;
  }
}

}  // namespace
