// The directory pick list: a page of four columns of names to choose a file from.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"

// ListDir and ListSpec from CurrentDir.
void MakeListSpec();
// Lets the user pick a file from ListSpec's directory, or type a name after Space. `name` gets
// the bare name (ListDir not in front); `cancelled` is set by Esc.
void PickFile(std::string& listSpec, std::string& name, bool& cancelled);
// Whether a typed name is plausible as a path: every character in PathChars.
bool IsValidPathName(const std::string& name);

// What an entry of the listing stands for.
enum EntryKind : uint8_t {
  FileEntry = 0,       // a file that can be chosen
  DirectoryEntry = 1,  // a directory, the parent entry or the overflow entry
};

// One entry of the listing.
struct ListEntry {
  std::string name;  // as the system gives it; a directory's ends in "/"
  EntryKind kind = FileEntry;
  uint64_t size = 0;  // bytes, for a file
};

constexpr size_t ListCapacity = 10000;   // directory entries listed before "■ and more"
extern const char* const ParentDirName;  // "  ParentDir", the entry of ".."
extern const char* const MoreName;       // "■ and more", the last entry of a listing cut short

// The listing of the directory of `listSpec`: ParentDir, then every entry that is neither
// hidden nor special, in byte order of the name. A directory with more than `capacity` of them is
// read only as far as the first `capacity` in its own order, which are listed, and "■ and more"
// follows them. A directory that cannot be read gives ParentDir alone.
std::vector<ListEntry> BuildListing(const std::string& listSpec, size_t capacity = ListCapacity);
// A size as the list shows it: the thousands of bytes rounded down, plus 1, right-aligned in
// `digits` columns with the unit "K"; millions with "M", and so on, when the number does not fit.
std::string SizeText(uint64_t bytes, int digits);
// The highlight's index after a cursor key (Home, End, Up, Down, Left, Right) on `page`
// (from 1, in pages as the screen holds them) of a listing of `count` entries; other keys leave
// it where it is.
int MoveCursor(KeyCode key, int cursor, int page, int count);
