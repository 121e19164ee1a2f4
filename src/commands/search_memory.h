// What the find command keeps from one search to the next: the last answers, the entries and the
// bytes searched for, and how far a search stopped by a key had looked.
#pragma once
#include <cstdint>
#include <string>

// The entries and bytes, kept as long as the command loop runs.
struct SearchMemory {
  std::string textEntry;  // the last text entry (after a hex search, the hex entry as typed)
  std::string hexEntry;   // the last hex entry tidied (after a text search, the text entry)
  std::string hexField;   // the hex prompt's field; parsed bytes after a search, "" for none
  std::string bytes;      // the bytes searched for
};

struct SearchState {
  char LastFileChoice = 0;    // the file answer of the last search: '1', '2', 'B', or 0 for none
  char LastIgnoreCase = 'Y';  // the ignore-case answer of the last search: 'Y' or 'N'
  SearchMemory Memory;        // emptied when the command loop starts; survives every reload
  // When a key stopped the latest search: the file offset before which it had ruled out every
  // place a hit can begin (text view: a hit's first byte or the byte it looks for; hex view: the
  // next byte the walk looks at). -1 when no key stopped it.
  int64_t SearchLookedTo = -1;
};
inline SearchState Search;
