// Scratch files for the tests that hand open files to the code: a directory of their own
// (memory-backed when the system has it) and files in it, open for reading while a case runs.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A new directory /dev/shm/`prefix`XXXXXX (or under /tmp).
inline std::string ScratchDir(const std::string& prefix) {
  const std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/" + prefix + "XXXXXX";
  return ::mkdtemp(pattern.data());
}

// A file of the scratch directory with the given bytes, open for reading until it is removed.
class ScratchFile {
 public:
  ScratchFile(const std::string& dir, const std::string& name, std::string_view bytes)
      : path_(dir + "/" + name) {
    const int out = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_EQ(::write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(out);
    fd_ = ::open(path_.c_str(), O_RDONLY);
  }
  ScratchFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes)
      : ScratchFile(dir, name,
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) {}
  ~ScratchFile() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  int fd() const { return fd_; }

 private:
  std::string path_;
  int fd_ = -1;
};
