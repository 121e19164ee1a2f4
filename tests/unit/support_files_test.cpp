/*
 * Checks which path LocateSupportFile returns and what ReadEnvironment stores in Paths. The
 * fixture builds a fresh scratch tree, makes its cwd the current directory and points Paths, PATH
 * and XDG_CONFIG_HOME into it, so a test only puts files in place and compares full path strings.
 * The current directory, the environment and Paths belong to the whole process, so TearDown puts
 * back what SetUp changed, and a ScopedEnv inside a test puts its variable back at the end of its
 * block.
 */
#include "shell/support_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/support_paths.h"

namespace {

namespace fs = std::filesystem;

// Sets or (with nullptr) removes an environment variable, and puts it back afterwards.
class ScopedEnv {
 public:
  // The old value is copied because a later setenv or unsetenv may invalidate the pointer getenv
  // returned. The name is kept as a pointer only, so it must outlive the object.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    hadOld_ = old != nullptr;
    if (hadOld_) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Objects for the same variable must end in reverse order of creation: an inner one puts back
  // the value the outer one set. hadOld_ keeps a variable that was unset apart from one that was
  // empty.
  ~ScopedEnv() {
    if (hadOld_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  bool hadOld_ = false;
  std::string old_;
};

// A scratch tree standing for every place of the search:
//   cwd/ (the current directory), config/mirrorpane/ (the user's configuration directory),
//   bin/ (the program's directory), share/mirrorpane/ (its install data directory), mp/ (MP),
//   path1/ and path2/ (PATH).
class SupportFileSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/mp-support-XXXXXX";
    // mkdtemp writes the final name into the array. The slash added here lets relative names be
    // appended directly.
    root = std::string(mkdtemp(pattern)) + "/";
    for (const char* dir : Places) fs::create_directories(root + dir);
    oldCwd = fs::current_path();
    fs::current_path(root + "cwd");
    Paths = {};
    Paths.ProgramDir = root + "bin/";
    Paths.MpDir = root + "mp/";
    // The PATH entries have no trailing slash, unlike ProgramDir and MpDir above.
    path = std::make_unique<ScopedEnv>("PATH", (root + "path1:" + root + "path2").c_str());
    xdg = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", (root + "config").c_str());
  }
  void TearDown() override {
    path.reset();
    xdg.reset();
    Paths = {};
    // Leave the tree before it is deleted, since the current directory lies inside it.
    fs::current_path(oldCwd);
    fs::remove_all(root);
  }

  // Creates no parent directories and reports no failure, so a directory outside Places needs
  // PutDir first.
  void PutFile(const std::string& relative) { std::ofstream(root + relative) << "x"; }
  void PutDir(const std::string& relative) { fs::create_directories(root + relative); }

  std::string root;
  fs::path oldCwd;
  std::unique_ptr<ScopedEnv> path, xdg;
  // Relative to root. SetUp creates these and the table test empties them after each case, so a
  // place used there must be listed here.
  static constexpr const char* Places[] = {
      "cwd", "config/mirrorpane", "bin", "share/mirrorpane", "mp", "path1", "path2"};
};

TEST_F(SupportFileSearch, FirstPlaceInOrderWins) {
  struct Case {
    const char* label;
    std::vector<const char*> files;
    std::vector<const char*> dirs;
    const char* expected;  // relative to the scratch tree; "" for not found
  };
  // The pairs of neighbouring places chain into the full order: cwd, config, bin, share, mp,
  // path1, path2. Cases with two spellings in one directory need a file system that tells upper
  // from lower case.
  const Case cases[] = {
      {"current dir before program dir",
       {"cwd/MirrPane.Hlp", "bin/MirrPane.Hlp"},
       {},
       "cwd/MirrPane.Hlp"},
      {"current dir before the user's configuration dir",
       {"cwd/MirrPane.Hlp", "config/mirrorpane/MirrPane.Hlp"},
       {},
       "cwd/MirrPane.Hlp"},
      {"the user's configuration dir before program dir",
       {"config/mirrorpane/MirrPane.Hlp", "bin/MirrPane.Hlp"},
       {},
       "config/mirrorpane/MirrPane.Hlp"},
      {"program dir before install dir",
       {"bin/MirrPane.Hlp", "share/mirrorpane/MirrPane.Hlp"},
       {},
       "bin/MirrPane.Hlp"},
      {"install dir before MP",
       {"share/mirrorpane/MirrPane.Hlp", "mp/MirrPane.Hlp"},
       {},
       "share/mirrorpane/MirrPane.Hlp"},
      {"MP before PATH", {"mp/MirrPane.Hlp", "path1/MirrPane.Hlp"}, {}, "mp/MirrPane.Hlp"},
      {"PATH in its order", {"path2/MirrPane.Hlp", "path1/MirrPane.Hlp"}, {}, "path1/MirrPane.Hlp"},
      {"last PATH entry", {"path2/MirrPane.Hlp"}, {}, "path2/MirrPane.Hlp"},
      {"a directory of that name is passed over",
       {"bin/MirrPane.Hlp"},
       {"cwd/MirrPane.Hlp"},
       "bin/MirrPane.Hlp"},
      {"a case variant is found", {"cwd/MIRRPANE.HLP"}, {}, "cwd/MIRRPANE.HLP"},
      {"exact name before a case variant in one place",
       {"cwd/MIRRPANE.HLP", "cwd/MirrPane.Hlp"},
       {},
       "cwd/MirrPane.Hlp"},
      {"a case variant in an earlier place wins",
       {"cwd/mirrpane.hlp", "bin/MirrPane.Hlp"},
       {},
       "cwd/mirrpane.hlp"},
      {"a directory case variant is passed over",
       {"cwd/mirrpane.hlp"},
       {"cwd/MIRRPANE.HLP"},
       "cwd/mirrpane.hlp"},
      {"a name of another length is no variant", {"cwd/MirrPane.Hlp~", "cwd/MirrPane.Hl"}, {}, ""},
      {"nowhere", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const char* d : c.dirs) PutDir(d);
    for (const char* f : c.files) PutFile(f);
    // An empty expectation must stay empty; with root in front it would name the scratch tree
    // instead of "not found".
    const std::string expected = *c.expected ? root + c.expected : "";
    EXPECT_EQ(LocateSupportFile("MirrPane.Hlp"), expected);
    // Emptied, not removed: the current directory stays the same directory.
    for (const char* dir : Places)
      for (const auto& entry : fs::directory_iterator(root + dir)) fs::remove_all(entry.path());
  }
}

TEST_F(SupportFileSearch, TheUserConfigurationDirectoryFallsBackToDotConfig) {
  PutDir("home/.config/mirrorpane");
  PutFile("home/.config/mirrorpane/MirrPane.cnf");
  ScopedEnv home("HOME", (root + "home").c_str());
  // Unset, empty and relative values must all lead to HOME's .config. The cast gives the list one
  // element type, which a bare nullptr would prevent.
  for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    SCOPED_TRACE(xdgValue ? xdgValue : "(unset)");
    // Ends with each pass and so puts back the fixture's absolute root + "config", which the check
    // after the loop relies on: that directory exists but holds no such file.
    ScopedEnv unset("XDG_CONFIG_HOME", xdgValue);
    EXPECT_EQ(LocateSupportFile("MirrPane.cnf"), root + "home/.config/mirrorpane/MirrPane.cnf");
  }
  // An absolute XDG_CONFIG_HOME is the only place then.
  EXPECT_EQ(LocateSupportFile("MirrPane.cnf"), "");
}

TEST_F(SupportFileSearch, InstallDirIsFoundFromTheProgramDirectoryWithDots) {
  // The install data directory comes out as a clean full path, whatever ProgramDir looks like.
  Paths.ProgramDir = root + "cwd/../bin/";
  PutFile("share/mirrorpane/MirrPane.ASC");
  // The comparison is by string, so a path still containing "cwd/../" would fail although it names
  // the same file.
  EXPECT_EQ(LocateSupportFile("MirrPane.ASC"), root + "share/mirrorpane/MirrPane.ASC");
}

TEST_F(SupportFileSearch, NameWithADirectoryIsLookedForThereFirst) {
  PutDir("cwd/sub");
  PutFile("cwd/sub/MirrPane.cnf");
  // The same bare name one level up shows that the first search prefers sub/, and it is what the
  // second search falls back to.
  PutFile("cwd/MirrPane.cnf");
  EXPECT_EQ(LocateSupportFile("sub/MirrPane.cnf"), root + "cwd/sub/MirrPane.cnf");
  // Not there: the bare name is looked for in the usual places.
  EXPECT_EQ(LocateSupportFile("other/MirrPane.cnf"), root + "cwd/MirrPane.cnf");
}

TEST_F(SupportFileSearch, RelativeMpDirectoryGivesAFullPath) {
  // The path is used for the whole run, also after the pick list changed the directory.
  PutDir("cwd/util");
  PutFile("cwd/util/MirrPane.cnf");
  // Relative to the current directory root + "cwd", so "util/" must come out as root +
  // "cwd/util/".
  Paths.MpDir = "util/";
  EXPECT_EQ(LocateSupportFile("MirrPane.cnf"), root + "cwd/util/MirrPane.cnf");
}

TEST_F(SupportFileSearch, ReadEnvironmentTakesMpWithOneTrailingSlash) {
  struct Case {
    const char* mp;  // nullptr: unset
    std::string expected;
  };
  // A slash is added only where none ends the value; empty and unset both give "/".
  const Case cases[] = {
      {"/opt/util", "/opt/util/"},
      {"/opt/util/", "/opt/util/"},
      {"", "/"},
      {nullptr, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mp ? c.mp : "(unset)");
    ScopedEnv mp("MP", c.mp);
    ReadEnvironment();
    EXPECT_EQ(Paths.MpDir, c.expected);
  }
}

TEST_F(SupportFileSearch, MpWithoutTrailingSlashIsSearched) {
  const std::string mpDir = root + "mp";
  ScopedEnv mp("MP", mpDir.c_str());
  ReadEnvironment();
  // ReadEnvironment has just set ProgramDir to this test program's own directory; it is pointed
  // back into the tree so that the search stays there.
  Paths.ProgramDir = root + "bin/";
  PutFile("mp/MirrPane.cnf");
  EXPECT_EQ(LocateSupportFile("MirrPane.cnf"), root + "mp/MirrPane.cnf");
}

TEST_F(SupportFileSearch, ReadEnvironmentTakesTheShellAndTheProgramDirectory) {
  {
    ScopedEnv comspec("COMSPEC", "/bin/dash");
    ScopedEnv shell("SHELL", "/bin/zsh");
    ReadEnvironment();
    EXPECT_EQ(Paths.ComSpec, "/bin/dash");
  }
  {
    // With COMSPEC unset SHELL is taken; the block above shows that COMSPEC wins when both are
    // set.
    ScopedEnv comspec("COMSPEC", nullptr);
    ScopedEnv shell("SHELL", "/bin/zsh");
    ReadEnvironment();
    EXPECT_EQ(Paths.ComSpec, "/bin/zsh");
  }
  // The directory of this test program, as a full path ending with "/".
  const fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(Paths.ProgramDir, self.parent_path().string() + "/");
}

}  // namespace
