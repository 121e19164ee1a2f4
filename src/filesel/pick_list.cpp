#include "filesel/pick_list.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "base/char_set.h"
#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "filesel/file_viewer.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

const char* const ParentDirName = "  ParentDir";
const char* const MoreName = "\xFE and more";

namespace {

// The page: four columns of sixteen entries, of fifteen on the smallest screen. The rows below
// the entries (the prompt on PickPromptRow, the directory line over the box's bottom border on
// PickBoxBottom, the volume line on PickVolumeRow) come from the geometry of the screen.
constexpr int ColumnStarts[] = {3, 22, 41, 60};
constexpr int Columns = static_cast<int>(std::size(ColumnStarts));
constexpr int TallColumnEntries = 16;  // entries in a column on the taller screens
constexpr int EntryTop = 3;            // the first row of entries
constexpr int InteriorLeft = 2;        // the box interior's columns
constexpr int InteriorRight = 79;

int ColumnEntries() {
  return TallColumnEntries - PageRowsGivenUp();
}
int PageEntries() {
  return Columns * ColumnEntries();
}
// The entry area: the entries' rows and the blank row below them, where the viewer shows a file.
int EntryAreaBottom() {
  return EntryTop + ColumnEntries();
}

// Places on the screen (columns and rows of the whole screen).
constexpr int FreeSpaceColumn = 23, FreeSpaceRow = 2;
constexpr int NoFilesColumn = 4, NoFilesRow = 3;
constexpr int PromptColumn = 5;
constexpr int FieldColumn = 47;  // the highlighted entry, the typed name, "<wait>"
constexpr int DirectoryColumn = 3;
constexpr int PageColumn = 52;
constexpr int PageFieldEnd = 79;  // the page field never reaches the box's corner
constexpr int VolumeWidth = 78;

constexpr int DirNameChars = 12;     // of a directory-like entry, before "<Dir>"
constexpr int FileNameChars = 13;    // of a file in the list, before its size
constexpr int PromptNameChars = 17;  // of a file after the selection prompt
constexpr int SizeDigits = 3;
constexpr int FreeDigits = 5;
constexpr int PageDigits = 2;
constexpr int DirectoryLineChars = 76;
constexpr int DirectoryFill = 68;
constexpr int TypedNameWidth = 15;
constexpr int BrightWhite = 15;
constexpr int LightGrey = 7;
constexpr int Black = 0;
constexpr int Blinking = 128;

// The search finds plain, read-only and archive files and directories, never hidden or system
// entries.
constexpr int ListMask = AttrVolume | AttrDirectory | AttrArchive;

constexpr const char* DirText = "<Dir>";
constexpr const char* NoFilesText = "No Files";
constexpr const char* SpaceOrEscText = "Hit [Space] or [Esc]";
constexpr const char* DirectoryPrompt = "To move to this directory, press [\x11\xC4\xD9]==> ";
constexpr const char* FilePrompt = "  To select this filename, press [\x11\xC4\xD9]==> ";
constexpr const char* TypedNameField = "===============      ";
constexpr const char* WaitText = "<wait>      ";
constexpr const char* DirectoryLineStart = "[ Drive\\Directory:  ";
constexpr const char* DirectoryLineEnd = " ]";
constexpr char DoubleLine = '\xCD';
constexpr const char* FreeSpaceText = "Space remaining on ";
constexpr const char* VolumeStart = "* * Disk ";
constexpr const char* VolumeMiddle = ": has a Volume Label of:  ";
constexpr const char* VolumeEnd = " * *";
constexpr const char* NoVolumeLabel = "No Volume Label";
constexpr const char* CannotView = "Cannot View ";
constexpr const char* CannotViewEnd = " files, press any key . . .";
constexpr int RefusalWidth = 79;  // centred on the prompt row

// Extensions of programs, which are not viewed (any case: names keep the case they were given).
constexpr const char* ProgramExtensions[] = {"EXE", "COM", "BIN"};

// The characters a typed name may hold: no blank, no "?" and no "%".
constexpr const char* PathChars =
    "!#$&*-./0123456789:@ABCDEFGHIJKLMNOPQRSTUVWXYZ\\_abcdefghijklmnopqrstuvwxyz";

// Units of SizeText, each a thousand times the one before.
constexpr char SizeUnits[] = "KMGTPE";

// The state of one PickFile call.
struct PickState {
  std::vector<ListEntry> entries;
  std::string mount;  // the mount point of the listed directory, as drawn
  std::string label;
  int64_t freeBytes = -1;
  int page = 1;
  int cursor = 0;
  std::string* listSpec = nullptr;
  std::string* name = nullptr;
  bool* cancelled = nullptr;
};

// What a key leaves the list to do next.
enum class Next { Stay, Rebuild, Leave };

// Entries in the listing, pages of it, and the first and last index of a page.
int Count(const PickState& s) {
  return static_cast<int>(s.entries.size());
}
int Pages(int count) {
  return std::max((count + PageEntries() - 1) / PageEntries(), 1);
}
int FirstIndex(int page) {
  return (page - 1) * PageEntries();
}
int LastIndex(int page, int count) {
  return std::min(page * PageEntries(), count) - 1;
}

// `text` cut to `width` characters or filled with blanks up to it.
std::string Fit(const std::string& text, int width) {
  std::string out = text.substr(0, static_cast<size_t>(width));
  out.resize(static_cast<size_t>(width), ' ');
  return out;
}

// A number right-aligned in `width` columns (wider when it needs more).
std::string RightAligned(int64_t value, int width) {
  char text[32];
  std::snprintf(text, sizeof text, "%*lld", width, static_cast<long long>(value));
  return text;
}

// Writes glyphs at (x, y) of the whole screen in the current colours.
void PutAt(int x, int y, const std::string& glyphs) {
  SetWindow(1, 1, ScreenCols, PickVolumeRow());
  GotoXY(x, y);
  WriteGlyphs(glyphs.substr(0, static_cast<size_t>(std::max(ScreenCols - x, 0))));
}

// Blanks columns x1..x2 of row y in the current colours.
void BlankAt(int x1, int x2, int y) {
  PutAt(x1, y, std::string(static_cast<size_t>(x2 - x1 + 1), ' '));
}

// The entry as it is drawn: in the list, or after the selection prompt.
std::string EntryText(const ListEntry& entry, bool afterPrompt) {
  const std::string glyphs = NameGlyphs(entry.name);
  if (entry.kind == DirectoryEntry)
    return Fit(glyphs, DirNameChars) + (entry.name == MoreName ? "     " : DirText);
  if (afterPrompt) return Fit(glyphs, PromptNameChars);
  return Fit(glyphs, FileNameChars) + SizeText(entry.size, SizeDigits);
}

// Draws entry `index` in its place on the page, highlighted or not.
void DrawEntry(const PickState& s, int index, bool highlighted) {
  const ListEntry& entry = s.entries[static_cast<size_t>(index)];
  const int slot = index - FirstIndex(s.page);
  if (highlighted) {
    SetTextBackground(MainFore());
    SetTextColor(MainBack());
  }
  if (entry.kind == DirectoryEntry) SetTextColor(BrightWhite);
  PutAt(ColumnStarts[slot / ColumnEntries()], EntryTop + slot % ColumnEntries(),
        EntryText(entry, false));
  UseMainColours();
}

// Draws every entry of the current page.
void DrawPage(const PickState& s) {
  if (Count(s) == 0) return;
  for (int i = FirstIndex(s.page); i <= LastIndex(s.page, Count(s)); ++i) DrawEntry(s, i, false);
}

// Clears the entry area of the box.
void ClearEntryArea() {
  for (int y = EntryTop; y <= EntryAreaBottom(); ++y) BlankAt(InteriorLeft, InteriorRight, y);
}

// The directory as the directory line shows it: the list directory without its final "/"
// (a directory's own name may hold a "*").
std::string ShownDirectory(const std::string& listSpec) {
  std::string dir = listSpec.substr(0, listSpec.rfind('/') + 1);
  if (dir.size() > 1) dir.pop_back();
  return dir;
}

// The directory line over the box's bottom border.
void DrawDirectoryLine(const PickState& s) {
  std::string line = DirectoryLineStart + NameGlyphs(ShownDirectory(*s.listSpec)) +
                     DirectoryLineEnd + std::string(DirectoryFill, DoubleLine);
  PutAt(DirectoryColumn, PickBoxBottom(), line.substr(0, DirectoryLineChars));
}

// Where the index of the highlighted entry stands on the directory line, and how wide it is.
struct IndexField {
  int column;
  int width;
};

// The page and file numbers over the directory line. Wide numbers move the field to the left
// so that it still ends inside the box.
IndexField DrawPageLine(const PickState& s) {
  const int count = Count(s);
  const int pages = Pages(count);
  const int countWidth = std::max(SizeDigits, static_cast<int>(std::to_string(count).size()));
  const int pageWidth = std::max(PageDigits, static_cast<int>(std::to_string(pages).size()));
  const std::string before =
      "[Pg " + RightAligned(s.page, pageWidth) + "/" + RightAligned(pages, pageWidth) + "][File: ";
  const std::string text =
      before + RightAligned(1, countWidth) + "/" + RightAligned(count, countWidth) + "]";
  const int column = std::min(PageColumn, PageFieldEnd + 1 - static_cast<int>(text.size()));
  PutAt(column, PickBoxBottom(), text);
  return {column + static_cast<int>(before.size()), countWidth};
}

// The label line under the box, in light grey on black.
void DrawVolumeLine(const PickState& s) {
  SetWindow(1, 1, ScreenCols, PickVolumeRow());
  SetTextBackground(Black);
  GotoXY(1, PickVolumeRow());
  ClrEol();
  SetTextColor(LightGrey);
  const std::string line = VolumeStart + s.mount + VolumeMiddle + s.label + VolumeEnd;
  const std::string text = line.substr(0, VolumeWidth - 1);
  BlankAt(InteriorLeft, VolumeWidth, PickVolumeRow());
  PutAt(std::max((VolumeWidth - static_cast<int>(text.size())) / 2, 1), PickVolumeRow(), text);
  UseMainColours();
}

// The free space of the listed directory's file system on row 2.
void DrawFreeSpace(const PickState& s) {
  const std::string head = FreeSpaceText + s.mount + ":  ";
  const std::string free = s.freeBytes < 0
                               ? RightAligned(0, FreeDigits) + SizeUnits[0]
                               : SizeText(static_cast<uint64_t>(s.freeBytes), FreeDigits);
  BlankAt(InteriorLeft, InteriorRight, FreeSpaceRow);
  const int room = InteriorRight - FreeSpaceColumn + 1 - static_cast<int>(free.size());
  PutAt(FreeSpaceColumn, FreeSpaceRow, head.substr(0, static_cast<size_t>(room)) + free);
}

// Reads the listing and what is shown about its file system.
void Build(PickState& s) {
  s.entries = BuildListing(*s.listSpec);
  const std::string dir = s.listSpec->substr(0, s.listSpec->rfind('/') + 1);
  std::string mount = MountPointOf(dir);
  s.mount = NameGlyphs(mount.empty() ? ShownDirectory(*s.listSpec) : mount);
  const std::string label = VolumeLabelOf(dir);
  s.label = label.empty() ? NoVolumeLabel : NameGlyphs(label);
  s.freeBytes = FreeSpace(dir);
}

// Moves the list to `dir` and remembers it for the next call.
Next ListDirectory(PickState& s, const std::string& dir) {
  Paths.CurrentDir = dir;
  MakeListSpec();
  *s.listSpec = Paths.ListSpec;
  Paths.HomeDriveDir = Paths.CurrentDir;
  return Next::Rebuild;
}

// Redraws the list after a change of page.
void ShowPage(PickState& s, int page) {
  s.page = page;
  ClearEntryArea();
  DrawPage(s);
  DrawPageLine(s);
  DrawVolumeLine(s);
  s.cursor = FirstIndex(page);
}

// Home, End and the arrow keys move the highlight inside the page.
Next CursorKey(PickState& s, KeyCode key) {
  s.cursor = MoveCursor(key, s.cursor, s.page, Count(s));
  return Next::Stay;
}

// The page before; none before the first.
Next PageUp(PickState& s, KeyCode) {
  if (s.page == 1)
    Beep();
  else
    ShowPage(s, s.page - 1);
  return Next::Stay;
}

// The page after; none after the last.
Next PageDown(PickState& s, KeyCode) {
  if (s.page * PageEntries() < Count(s))
    ShowPage(s, s.page + 1);
  else
    Beep();
  return Next::Stay;
}

// The extension that decides whether a file may be viewed: what follows its last ".".
std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

// Whether `ext` names a program file, in any case.
bool IsProgramExtension(const std::string& ext) {
  for (const char* program : ProgramExtensions) {
    const std::string p = program;
    if (ext.size() == p.size() && std::equal(ext.begin(), ext.end(), p.begin(), [](char a, char b) {
          return UpcaseChar(static_cast<unsigned char>(a)) == static_cast<unsigned char>(b);
        }))
      return true;
  }
  return false;
}

// V: shows the highlighted file in the viewer; directories and program files are refused.
Next View(PickState& s, KeyCode) {
  const ListEntry& entry = s.entries[static_cast<size_t>(s.cursor)];
  if (entry.kind == DirectoryEntry) {
    Beep();
    return Next::Stay;
  }
  const std::string ext = ExtensionOf(entry.name);
  SaveScreen();
  if (IsProgramExtension(ext)) {
    SetWindow(1, 1, ScreenCols, Console.ScreenRows);
    Beep();
    CenterLine(PickPromptRow(), RefusalWidth, CannotView + ext + CannotViewEnd);
    GetKey();
  } else {
    // The view window is the entry area: its height less one is the page height.
    ViewTextFile(Paths.ListDir + entry.name, EntryAreaBottom() - EntryTop);
  }
  RestoreScreen();
  return Next::Stay;
}

// Space: a name typed into the field until it is plausible, or Esc.
Next TypeName(PickState& s, KeyCode) {
  for (;;) {
    PutAt(FieldColumn, PickPromptRow(), TypedNameField);
    std::string typed;
    GotoXY(FieldColumn, PickPromptRow());
    EditLine(typed, TypedNameWidth, *s.cancelled);
    if (*s.cancelled) return Next::Leave;
    if (!typed.empty() && IsValidPathName(typed)) {
      *s.name = typed;
      return Next::Leave;
    }
    Beep();
  }
}

// Enter: picks a file, or lists the parent or a subdirectory.
Next Choose(PickState& s, KeyCode) {
  const ListEntry& entry = s.entries[static_cast<size_t>(s.cursor)];
  if (entry.kind == FileEntry) {
    *s.name = entry.name;
    *s.cancelled = false;
    return Next::Leave;
  }
  if (entry.name == MoreName) {
    Beep();
    return Next::Stay;
  }
  if (entry.name == ParentDirName) {
    if (Paths.ListDir == "/") {
      Beep();
      return ListDirectory(s, Paths.CurrentDir);
    }
    const size_t slash = Paths.ListDir.rfind('/', Paths.ListDir.size() - 2);
    return ListDirectory(s, slash == 0 ? "/" : Paths.ListDir.substr(0, slash));
  }
  return ListDirectory(s, Paths.ListDir + entry.name.substr(0, entry.name.size() - 1));
}

// Esc: gives up the whole choice of names.
Next Cancel(PickState& s, KeyCode) {
  *s.cancelled = true;
  return Next::Leave;
}

// What each key does in the list.
struct KeyAction {
  KeyCode key;
  Next (*act)(PickState&, KeyCode);
};
constexpr KeyAction KeyActions[] = {
    {KeyHome, CursorKey}, {KeyEnd, CursorKey},   {KeyUp, CursorKey}, {KeyDown, CursorKey},
    {KeyLeft, CursorKey}, {KeyRight, CursorKey}, {KeyPgUp, PageUp},  {KeyPgDn, PageDown},
    {'V', View},          {'v', View},           {' ', TypeName},    {KeyEnter, Choose},
    {KeyEsc, Cancel},
};

// A notch of the wheel moves the highlight as Up or Down does.
KeyCode WheelAsCursorKey(KeyCode key) {
  if (key == KeyWheelUp) return KeyUp;
  if (key == KeyWheelDown) return KeyDown;
  return key;
}

// Draws the highlight and the selection prompt for the entry at the cursor.
void ShowCursor(const PickState& s, const IndexField& index) {
  if (Count(s) > 0) DrawEntry(s, s.cursor, true);
  PutAt(index.column, PickBoxBottom(), RightAligned(s.cursor + 1, index.width));
  if (Count(s) == 0) return;
  const ListEntry& entry = s.entries[static_cast<size_t>(s.cursor)];
  PutAt(PromptColumn, PickPromptRow(), entry.kind == DirectoryEntry ? DirectoryPrompt : FilePrompt);
  if (entry.kind == DirectoryEntry) SetTextColor(BrightWhite);
  PutAt(FieldColumn, PickPromptRow(), EntryText(entry, true));
  UseMainColours();
}

// Handles keys for one listing until the user leaves the list or it moves to another directory.
Next HandleKeys(PickState& s, const IndexField& index) {
  for (;;) {
    ShowCursor(s, index);
    const KeyCode key = WheelAsCursorKey(GetKeyOrMouse());
    if (IsMouseEvent(key)) continue;  // a click does nothing here
    if (Count(s) == 0 && key != ' ' && key != KeyEsc) continue;
    if (Count(s) > 0) DrawEntry(s, s.cursor, false);
    const auto action = std::find_if(std::begin(KeyActions), std::end(KeyActions),
                                     [key](const KeyAction& a) { return a.key == key; });
    if (action == std::end(KeyActions)) {
      Beep();
      continue;
    }
    const Next next = action->act(s, key);
    if (next != Next::Stay) return next;
  }
}

// Shows that a directory is being read.
void ShowWait() {
  ClearEntryArea();
  SetTextColor(MainFore() + Blinking);
  PutAt(FieldColumn, PickPromptRow(), WaitText);
  UseMainColours();
}

}  // namespace

void MakeListSpec() {
  Paths.ListDir = Paths.CurrentDir == "/" ? "/" : Paths.CurrentDir + "/";
  Paths.ListSpec = Paths.ListDir + "*.*";
}

std::vector<ListEntry> BuildListing(const std::string& listSpec, size_t capacity) {
  // Every directory has a way up, also one that cannot be read (at the root it beeps).
  std::vector<ListEntry> entries{ListEntry{ParentDirName, DirectoryEntry, 0}};
  DirectoryRead read;
  ReadDirectory(listSpec, ListMask, capacity, read);
  entries.reserve(read.entries.size() + 2);
  for (const DirEntry& found : read.entries) {
    ListEntry entry;
    entry.name = found.name;
    if (found.attributes & AttrDirectory) {
      entry.name += '/';
      entry.kind = DirectoryEntry;
    } else {
      entry.size = found.size;
    }
    entries.push_back(entry);
  }
  // Byte order of the names as shown, with the "/" of a directory.
  std::sort(entries.begin() + 1, entries.end(),
            [](const ListEntry& a, const ListEntry& b) { return a.name < b.name; });
  if (read.more) entries.push_back(ListEntry{MoreName, DirectoryEntry, 0});
  return entries;
}

std::string SizeText(uint64_t bytes, int digits) {
  uint64_t unit = 1000;
  for (const char* u = SizeUnits; *u != '\0'; ++u, unit *= 1000) {
    const uint64_t shown = bytes / unit + 1;
    const std::string number = std::to_string(shown);
    if (static_cast<int>(number.size()) <= digits || u[1] == '\0')
      return RightAligned(static_cast<int64_t>(shown), digits) + *u;
  }
  return RightAligned(0, digits) + SizeUnits[0];
}

int MoveCursor(KeyCode key, int cursor, int page, int count) {
  const int first = FirstIndex(page);
  const int last = LastIndex(page, count);
  const int columnStep = ColumnEntries();
  const int wrapStep = PageEntries() - 1;  // last column one row up, or first column one row down
  int c = cursor;
  switch (key) {
    case KeyHome:
      return first;
    case KeyEnd:
      return last;
    case KeyUp:
      return cursor - 1 < first ? last : cursor - 1;
    case KeyDown:
      return cursor + 1 > last ? first : cursor + 1;
    case KeyLeft:
      c -= columnStep;
      if (c < first) c += wrapStep;
      while (c > last) c -= columnStep;
      while (c < first) ++c;
      return c;
    case KeyRight:
      c += columnStep;
      if (c > last) c -= wrapStep;
      while (c < first) c += columnStep;
      while (c > last) --c;
      return c;
    default:
      return cursor;
  }
}

bool IsValidPathName(const std::string& name) {
  const std::string allowed = PathChars;
  return std::all_of(name.begin(), name.end(),
                     [&](char c) { return allowed.find(c) != std::string::npos; });
}

void PickFile(std::string& listSpec, std::string& name, bool& cancelled) {
  PickState s;
  s.listSpec = &listSpec;
  s.name = &name;
  s.cancelled = &cancelled;
  for (;;) {
    cancelled = false;
    DrawDirectoryLine(s);
    Build(s);
    s.page = 1;
    s.cursor = 0;
    DrawPage(s);
    if (Count(s) == 0) {
      PutAt(NoFilesColumn, NoFilesRow, NoFilesText);
      PutAt(FieldColumn, PickPromptRow(), SpaceOrEscText);
    }
    const IndexField index = DrawPageLine(s);
    DrawVolumeLine(s);
    DrawFreeSpace(s);
    if (HandleKeys(s, index) == Next::Leave) return;
    ShowWait();
  }
}
