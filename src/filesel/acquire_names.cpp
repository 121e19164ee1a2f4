#include "filesel/acquire_names.h"

#include <cstdint>
#include <cstring>

#include "base/geometry.h"
#include "base/settings.h"
#include "base/support_paths.h"
#include "config/config_screen.h"
#include "filesel/pick_list.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "ui/file_check.h"
#include "ui/keyboard.h"
#include "ui/line_editor.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

const std::string FileOneTitle = "[ File One ]";
const std::string FileTwoTitle = "[ File Two ]";
constexpr size_t LabelStart = 7;  // "One" or "Two" are characters 8 to 10 of a title
constexpr size_t LabelLength = 3;

// Error boxes.
const std::string FileDiskErrorTitle = "[ File/Disk Error ]";
const std::string FileErrorTitle = "[ File Error ]";
const std::string DuplicateTitle = "[ Duplicate Filename entered ]";
const std::string NotFoundText = " not found . . .";
const std::string NotExistText = " does not exist . . .";
const std::string SameAsText = " is same as File 1 . . .";
const std::string TheSameAsText = " is the same as File 1 . . .";

// The two prompt boxes and the accepted-name boxes in their places.
constexpr int BoxLeft = 1;
constexpr int BoxRight = 79;
constexpr int OneTop = 1;
constexpr int OneBottom = 9;
constexpr int TwoTop = 10;
constexpr int TwoBottom = 18;
const std::string SingleFileHint = "[ Enter /1 to see File 1 only ]";
constexpr int SingleFileHintColumn = 47;
const std::string NewLocationHint =
    "[ Drive\\path\\ alone (i.e., B:\\DIR\\) uses File 1 name, new location... ]";
constexpr int NewLocationHintColumn = 4;
const std::string AcceptedPrefix = " is:  ";
constexpr int AcceptedColumn = 7;
constexpr int AcceptedRow = 4;
constexpr int BoxInteriorWidth = BoxRight - BoxLeft - 1;
constexpr size_t ErrorTextRoom = 68;  // columns an error box's text has without wrapping
const std::string Ellipsis = "...";

// The question inside a prompt box.
const std::string KeysLine = "Press [Esc] to exit, [F1] for file pick list, [F10] to Configure,";
const std::string TypingLine = "        any other key to type filename in directly . . .";
constexpr int QuestionColumn = 5;
constexpr int KeysRow = 3;
constexpr int TypingRow = 5;
constexpr int NameRow = 4;
const std::string NamePromptStart = "   Please enter filename ";
constexpr int NameFieldWidth = 35;
constexpr char NameFieldFill = '=';
// What the editor gives back when F1 is pressed in a name field.
const std::string PickListRequest = "DIR:GET";

// The frame the pick list is drawn in (code page 437: 17 ◄, 196 ─, 217 ┘, 205 ═, 198 ╞, 181 ╡).
const std::string PickTitle =
    "[ Arrow Keys=>Move Cursor ]\xCD[ \x11\xC4\xD9=> Select file ]\xCD[<Space>=>Enter directly ]";
constexpr int PickPromptColumn = 20;
constexpr int PickEscColumn = 22;
constexpr int PickTextRight = 78;
const std::string PickEscHint = "<Press [Esc] to Exit Mirrorpane>";
const std::string WaitMark = "<wait>  ";
constexpr int WaitMarkBack = 12;  // the wait mark stands this many columns left of the prompt end

// The divider across the pick list's box with the label in it (80 characters).
std::string PickDivider(const std::string& label) {
  const std::string rule(4, '\xCD');
  return "\xC6\xCD\xCD[ File Number " + label + " ]" + rule + "[ [V] to View File ]" + rule +
         "[ PgUp/PgDn: change Pages ]\xCD\xCD\xB5";
}

// A private copy of the whole screen: dialogs inside a prompt use the one save slot themselves,
// and the prompt still gets back what lay under them.
struct HeldScreen {
  uint8_t cells[ScreenSaveBytes];
};
HeldScreen PassScreen;    // the screen at the start of an acquisition pass
HeldScreen DialogScreen;  // the screen under the pick list or the configuration screen

// Saves the screen into the save slot and into `held`.
void HoldScreen(HeldScreen& held) {
  SaveScreen();
  std::memcpy(held.cells, Console.ScreenSaveArea, ScreenSaveBytes);
}

// Puts `held` back into the save slot and onto the screen.
void PutBackScreen(const HeldScreen& held) {
  std::memcpy(Console.ScreenSaveArea, held.cells, ScreenSaveBytes);
  RestoreScreen();
}

// A name as the screen shows it, for the text writer: its glyphs, with "?" for the bytes the
// writer would act on (bell, backspace, line feed, carriage return).
std::string ShownName(const std::string& name) {
  std::string shown = NameGlyphs(name);
  for (char& c : shown)
    if (c == '\a' || c == '\b' || c == '\n' || c == '\r') c = '?';
  return shown;
}

// A name drawn in `room` columns: a longer one keeps its start and its last part, which tells
// the file, with "..." between them.
std::string FittedName(const std::string& name, size_t room) {
  const std::string shown = ShownName(name);
  if (shown.size() <= room) return shown;
  const size_t slash = shown.rfind('/');
  const std::string last = slash == std::string::npos ? std::string() : shown.substr(slash);
  if (last.empty() || last.size() + Ellipsis.size() >= room) return shown.substr(0, room);
  return shown.substr(0, room - Ellipsis.size() - last.size()) + Ellipsis + last;
}

// A name inside an error box's text: the whole text stays on the box's one line.
std::string NameInError(const std::string& name, const std::string& before,
                        const std::string& after) {
  return before + FittedName(name, ErrorTextRoom - before.size() - after.size()) + after;
}

// Writes text at (x, y) of the whole screen.
void WriteOnScreen(int x, int y, const std::string& text) {
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  GotoXY(x, y);
  WriteText(text);
}

// Clears row y of the current window from column x to its right edge.
void ClearRowFrom(int x, int y) {
  GotoXY(x, y);
  ClrEol();
}

// A wildcard name becomes the path of its first match when that is a file, so that the name
// handed on can be opened; any other name, and a file whose own name holds "*" or "?", stays as
// it is.
std::string FirstMatchOf(const std::string& name) {
  if (name.find_first_of("*?") == std::string::npos || PathExists(name)) return name;
  FindState state;
  DirEntry entry;
  if (FindFirst(name, AttrAll, state, entry) != FileOk || (entry.attributes & AttrDirectory))
    return name;
  return SplitPath(name).dir + entry.name;
}

// File 1 as an existing file's full path, when it can be one.
std::string FullFileOne(const std::string& name) {
  return FirstMatchOf(ExpandPath(name));
}

std::string WholeName(const PathParts& parts) {
  return parts.dir + parts.name + parts.ext;
}

// The error box for a file 2 from the command line that did not pass.
void RefuseGivenFileTwo(const std::string& fileTwo, const std::string& fileOne) {
  if (fileTwo != fileOne)
    ErrorBox(FileDiskErrorTitle, NameInError(fileTwo, "File ", NotExistText));
  else
    ErrorBox(DuplicateTitle, NameInError(fileTwo, "", SameAsText));
}

// The error box for a typed or picked file 2 that did not pass.
void RefuseTypedFileTwo(const std::string& fileTwo, const std::string& fileOne) {
  if (fileTwo != fileOne)
    ErrorBox(FileErrorTitle, NameInError(fileTwo, "File ", NotExistText));
  else
    ErrorBox(FileErrorTitle, NameInError(fileTwo, "", TheSameAsText));
}

// Esc at the question: the whole acquisition is given up.
void CancelQuestion(std::string&, bool& cancelled, const std::string&) {
  cancelled = true;
}

// F10: the configuration screen over the whole screen, then back to the same question.
void ConfigureFromQuestion(std::string&, bool&, const std::string&) {
  HoldScreen(DialogScreen);
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  ClrScr();
  Console.ConfigActive = true;
  ConfigScreen();
  Console.ConfigActive = false;
  SetWindow(1, 1, ScreenCols, Console.ScreenRows);
  PutBackScreen(DialogScreen);
}

// F1: the pick list in its frame; a picked name comes back with the list directory in front.
void PickFromQuestion(std::string& name, bool& cancelled, const std::string& label) {
  HoldScreen(DialogScreen);
  ExplodeBox(1, 1, ScreenCols, PickBoxBottom(), PickTitle, MainFore(), MainBack());
  SetWindow(1, 1, ScreenCols, PickVolumeRow());
  GotoXY(1, PickDividerRow());
  WriteText(PickDivider(label));
  SetWindow(1, 1, PickTextRight, PickVolumeRow());
  GotoXY(PickEscColumn, PickEscRow());
  WriteText(PickEscHint);
  GotoXY(PickPromptColumn, PickPromptRow());
  WriteText("Enter File " + label + " to Compare:" + std::string(14, ' '));
  const int fieldColumn = WhereX() - WaitMarkBack;
  GotoXY(fieldColumn, PickPromptRow());
  UseHiliteColours();
  WriteText(WaitMark);
  UseMainColours();
  name.clear();
  PickFile(Paths.ListSpec, name, cancelled);
  if (cancelled) return;
  PutBackScreen(DialogScreen);
  if (name == SingleFileRequest) {
    Comparison.SingleFile = true;
    return;
  }
  // A name typed in the list as an absolute path stands on its own.
  if (name.empty() || name[0] != '/') name = Paths.ListDir + name;
}

// Any other key: the 35-column name field, started with that key's character.
void TypeAtQuestion(std::string& name, bool& cancelled, const std::string& label, KeyCode key) {
  ClearRowFrom(3, NameRow);
  GotoXY(3, NameRow);
  WriteText(NamePromptStart + label + ":  ");
  const int fieldColumn = WhereX();
  WriteText(std::string(NameFieldWidth, NameFieldFill));
  GotoXY(fieldColumn, NameRow);
  // An extended key has no character of its own: the field starts empty.
  name = key < 256 ? std::string(1, static_cast<char>(key)) : std::string();
  EditLine(name, NameFieldWidth, cancelled);
  if (cancelled && name == PickListRequest) {
    PickFromQuestion(name, cancelled, label);
    return;
  }
  // Letters such as é are typed as their glyphs; the system knows the name by its UTF-8.
  name = Cp437TextToUtf8(name);
  // Esc with text in the field accepts it like Enter; only an empty name gives up.
  cancelled = name.empty();
}

// The keys of the question that do not start typing.
struct QuestionKey {
  KeyCode key;
  void (*act)(std::string& name, bool& cancelled, const std::string& label);
};
constexpr QuestionKey QuestionKeys[] = {
    {KeyEsc, CancelQuestion},
    {KeyF10, ConfigureFromQuestion},
    {KeyF1, PickFromQuestion},
};

// How the completion table looks at a name and an extension.
enum NameKind : unsigned { NameEmpty = 1, NameStar = 2, NameOther = 4 };
enum ExtKind : unsigned { ExtEmpty = 1, ExtStar = 2, ExtOther = 4 };
constexpr unsigned AnyExt = ExtEmpty | ExtStar | ExtOther;

// What an entry becomes: D2, N2, E2 its own parts, D1, N1, E1 file 1's.
enum class Completion { DirTwoNameOneExtOne, DirTwoNameOneExtTwo, DirTwoNameTwoExtOne, FileOne };

struct CompletionRow {
  bool withDir;  // the entry has a directory part
  unsigned names;
  unsigned exts;
  Completion result;
};

// The first matching row decides; an entry no row matches stays unchanged. The rows for a drive
// alone or a drive root never match here: there are no drives.
constexpr CompletionRow CompletionRows[] = {
    {true, NameEmpty, AnyExt, Completion::DirTwoNameOneExtOne},  // "old/"
    {true, NameStar, ExtEmpty | ExtStar, Completion::DirTwoNameOneExtOne},
    {true, NameStar, ExtOther, Completion::DirTwoNameOneExtTwo},
    {true, NameOther, ExtStar, Completion::DirTwoNameTwoExtOne},
    {false, NameStar, ExtEmpty, Completion::FileOne},
    {false, NameStar, ExtStar, Completion::DirTwoNameOneExtOne},
    // "*.bak" takes file 1's name as it does with a directory, so that it names one file.
    {false, NameStar, ExtOther, Completion::DirTwoNameOneExtTwo},
    {false, NameEmpty | NameOther, ExtStar, Completion::DirTwoNameTwoExtOne},
};

}  // namespace

PathParts NameParts(const std::string& path) {
  PathParts parts = SplitPath(path);
  if (parts.name.empty() && !parts.ext.empty() && parts.ext != ".*") {
    parts.name = parts.ext;
    parts.ext.clear();
  }
  return parts;
}

std::string CompletedFileTwoName(const std::string& entry, const PathParts& fileOne) {
  const PathParts two = NameParts(entry);
  const unsigned name = two.name.empty() ? NameEmpty : two.name == "*" ? NameStar : NameOther;
  const unsigned ext = two.ext.empty() ? ExtEmpty : two.ext == ".*" ? ExtStar : ExtOther;
  for (const CompletionRow& row : CompletionRows) {
    if (row.withDir != !two.dir.empty() || !(row.names & name) || !(row.exts & ext)) continue;
    switch (row.result) {
      case Completion::DirTwoNameOneExtOne:
        return two.dir + fileOne.name + fileOne.ext;
      case Completion::DirTwoNameOneExtTwo:
        return two.dir + fileOne.name + two.ext;
      case Completion::DirTwoNameTwoExtOne:
        return two.dir + two.name + fileOne.ext;
      case Completion::FileOne:
        return WholeName(fileOne);
    }
  }
  return entry;
}

void CompleteFileTwo(std::string& entry, const PathParts& fileOne, bool& accepted) {
  entry = FirstMatchOf(CompletedFileTwoName(entry, fileOne));
  accepted = entry != WholeName(fileOne) && FileExists(entry);
}

void ShowAcceptedFile(const std::string& label, const std::string& name) {
  const bool one = UpcaseKey(static_cast<uint8_t>(label.empty() ? 0 : label[0])) == 'O';
  ExplodeBox(BoxLeft, one ? OneTop : TwoTop, BoxRight, one ? OneBottom : TwoBottom,
             "[ File " + label + " ]", MainFore(), MainBack());
  const std::string prefix = "File " + label + AcceptedPrefix;
  const size_t room = static_cast<size_t>(BoxInteriorWidth - AcceptedColumn + 1) - prefix.size();
  GotoXY(AcceptedColumn, AcceptedRow);
  WriteText(prefix + FittedName(name, room));
}

void AskForFileName(std::string& name, bool& cancelled, const std::string& title) {
  const std::string label = title.substr(LabelStart, LabelLength);
  cancelled = false;
  GotoXY(QuestionColumn, KeysRow);
  WriteText(KeysLine);
  GotoXY(QuestionColumn, TypingRow);
  WriteText(TypingLine);
  const KeyCode key = GetKey();
  ClearRowFrom(3, KeysRow);
  ClearRowFrom(3, TypingRow);
  for (const QuestionKey& k : QuestionKeys) {
    if (k.key == key) {
      k.act(name, cancelled, label);
      return;
    }
  }
  TypeAtQuestion(name, cancelled, label, key);
}

void PromptFileOne(std::string& name, bool& cancelled, int fore, int back, int left, int top,
                   int right, int bottom, const std::string& title) {
  for (;;) {
    ExplodeBox(left, top, right, bottom, title, fore, back);
    SetWindow(left + 1, top + 1, right - 1, bottom - 1);
    UseMainColours();
    ClrScr();
    SaveWindowState();
    AskForFileName(name, cancelled, title);
    RestoreWindowState();
    ClearRowFrom(2, NameRow);
    if (cancelled) return;
    if (name.empty()) continue;
    if (FileExists(name)) return;
    ErrorBox(FileErrorTitle, NameInError(name, "File ", NotExistText));
  }
}

void PromptFileTwo(std::string& name, bool& cancelled, const std::string& fileOne) {
  ExplodeBox(BoxLeft, TwoTop, BoxRight, TwoBottom, FileTwoTitle, MainFore(), MainBack());
  for (;;) {
    UseMainColours();
    WriteOnScreen(SingleFileHintColumn, TwoTop, SingleFileHint);
    WriteOnScreen(NewLocationHintColumn, TwoBottom, NewLocationHint);
    SetWindow(BoxLeft + 1, TwoTop + 1, BoxRight - 1, TwoBottom - 1);
    ClrScr();
    AskForFileName(name, cancelled, FileTwoTitle);
    if (cancelled) return;
    if (name.empty()) continue;
    // Only "/1" itself asks for single-file mode: every other name beginning with "/" is an
    // absolute path here.
    if (name == SingleFileRequest) {
      Comparison.SingleFile = true;
      Comparison.Zoomed = true;
      Comparison.ZoomFile = 1;
      return;
    }
    const PathParts one = NameParts(fileOne);
    bool accepted = false;
    CompleteFileTwo(name, one, accepted);
    if (accepted) return;
    RefuseTypedFileTwo(name, WholeName(one));
  }
}

void AcquireFileNames(std::string& fileOne, std::string& fileTwo, bool& cancelled) {
  bool oneAccepted = false;
  bool twoAccepted = false;
  PathParts one;
  HoldScreen(PassScreen);
  if (!fileOne.empty()) {
    fileOne = FullFileOne(fileOne);
    one = NameParts(fileOne);
  }
  // The entry as given, completed again once file 1 is known.
  const std::string givenTwo = fileTwo;
  if (!fileTwo.empty()) CompleteFileTwo(fileTwo, one, twoAccepted);
  oneAccepted = !fileOne.empty() && FileExists(fileOne);
  if (!Comparison.SingleFile)
    twoAccepted = !fileTwo.empty() && FileExists(fileTwo) && fileTwo != fileOne;

  SetTextBackground(MainBack());
  SetWindow(1, 1, ScreenCols, Console.ScreenRows - 1);
  if (oneAccepted && !twoAccepted && !Comparison.SingleFile) {
    PutBackScreen(PassScreen);
    ShowAcceptedFile("One", fileOne);
    HoldScreen(PassScreen);
  } else if (!oneAccepted && twoAccepted && !Comparison.SingleFile) {
    PutBackScreen(PassScreen);
    ShowAcceptedFile("Two", fileTwo);
  }

  cancelled = false;
  while ((!oneAccepted || !twoAccepted) && !cancelled) {
    HoldScreen(PassScreen);
    if (!oneAccepted) {
      if (!fileOne.empty())
        ErrorBox(FileDiskErrorTitle, NameInError(fileOne, "File ", NotFoundText));
      PromptFileOne(fileOne, cancelled, MainFore(), MainBack(), BoxLeft, OneTop, BoxRight,
                    OneBottom, FileOneTitle);
      if (cancelled) break;
      fileOne = FullFileOne(fileOne);
      one = NameParts(fileOne);
      oneAccepted = FileExists(fileOne);
      // A file 2 taken before file 1 was known is not compared with itself.
      if (oneAccepted && twoAccepted && !Comparison.SingleFile && fileTwo == fileOne)
        twoAccepted = false;
      if (oneAccepted && !twoAccepted && !Comparison.SingleFile) {
        PutBackScreen(PassScreen);
        ShowAcceptedFile("One", fileOne);
      }
    } else if (Comparison.SingleFile) {
      twoAccepted = true;
    } else if (!fileTwo.empty()) {
      // A file 2 from the command line that did not pass: completed from the accepted file 1.
      fileTwo = givenTwo;
      CompleteFileTwo(fileTwo, one, twoAccepted);
      if (!twoAccepted) {
        RefuseGivenFileTwo(fileTwo, fileOne);
        fileTwo.clear();
      }
    } else {
      PromptFileTwo(fileTwo, cancelled, fileOne);
      if (fileTwo == SingleFileRequest) {
        twoAccepted = true;
      } else if (!cancelled) {
        // A name PromptFileTwo accepted is complete already and passes again.
        CompleteFileTwo(fileTwo, one, twoAccepted);
        if (!twoAccepted) {
          RefuseGivenFileTwo(fileTwo, fileOne);
          fileTwo.clear();
        }
      }
    }
  }
}
