/*
 * Tests names through the directory search, so a pattern is judged by its first match alone, and a
 * directory there means no file.
 */
#include "ui/file_check.h"

#include "platform/files.h"

namespace {

constexpr int DirectoryFound = 255;  // the first entry found is a directory

}  // namespace

int FindEntryCode(const std::string& name) {
  FindState state;
  DirEntry entry;
  const int code = FindFirst(name, AttrAll, state, entry);
  if (code == FileOk && (entry.attributes & AttrDirectory)) return DirectoryFound;
  return code;
}

bool FileExists(const std::string& name) {
  return FindEntryCode(name) == FileOk;
}
