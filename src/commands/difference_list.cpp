#include "commands/difference_list.h"

#include <algorithm>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/count_command.h"
#include "display/difference_list_walk.h"
#include "display/mismatch_search.h"
#include "display/screen_layout.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "ui/keyboard.h"
#include "ui/message.h"
#include "ui/screen.h"
#include "windows/file_window.h"

namespace {

// The box, in the help colours, over the whole width and every row but the first and the last.
constexpr int BoxLeft = 1;
constexpr int BoxRight = ScreenCols;
constexpr int BoxTop = 2;
// The box's bottom border, above the status line.
int BoxBottom() {
  return Console.ScreenRows - 1;
}
const std::string BoxTitle = "[ List of Differences ]";

// Inside the box: the column heads, a row per entry, the state of the page and the keys. Rows
// are drawn from the second column, a blank column on each side of them.
constexpr int InteriorWidth = BoxRight - BoxLeft - 1;
constexpr int RowLeft = 2;
constexpr int RowWidth = InteriorWidth - 2;
constexpr int HeadRow = 1;
constexpr int FirstEntryRow = 2;
constexpr int RowsBesideEntries = 3;  // the heads, the state and the keys
// The entries a page shows: 17 on the smallest screen, more on the taller ones.
int PageSize() {
  return BoxBottom() - BoxTop - 1 - RowsBesideEntries;
}
// The row below the entries that says which they are and how their walk ended.
int StateRow() {
  return FirstEntryRow + PageSize();
}
// The last row inside the box: the keys.
int KeysRow() {
  return StateRow() + 1;
}
constexpr int CenterWidth = InteriorWidth - 1;  // CenterLine blanks columns 2..width

const std::string KeysText = "\x18 \x19 PgUp PgDn Home: move   Enter: go there   Esc: close";
// The state of a page: "Differences 19 to 36", "... of 50 (File 1 ends first)", "..., stopped
// at line 4096 by a key", or "Stopped at line 4096 by a key" with nothing found; and while a walk
// runs, "Looking at line 12000...".
const std::string DifferencesText = "Differences ";
const std::string ToText = " to ";
const std::string OfText = " of ";
const std::string FileText = " (File ";
const std::string EndsFirstText = " ends first)";
const std::string StoppedText = "Stopped at ";
const std::string SoFarStoppedText = ", stopped at ";
const std::string ByAKeyText = " by a key";
const std::string LookingText = "Looking at ";
const std::string GoingOnText = "...";

// The columns: file 1's place, file 2's place, the run's size, and the two samples.
constexpr int ColumnGap = 2;
constexpr int LargestNumberWidth = 19;
constexpr int SampleColumns = 2;
struct Heads {
  const char* place1;
  const char* place2;
  const char* size;
};
constexpr Heads TextHeads{"Line 1", "Line 2", "Rows"};
constexpr Heads HexHeads{"Offset 1", "Offset 2", "Bytes"};
const std::string SampleHead1 = "File 1";
const std::string SampleHead2 = "File 2";
constexpr char NotWhole = '+';  // after the size of a run a key cut short

// What the box shows and where the list stands.
struct ListView {
  const PairContext& pair;
  ListRequest request;
  ListPlaces places;
  ListPage page;
  int highlight = 0;    // the highlighted entry of the page
  int numberWidth = 0;  // the places' and the sizes' columns
  int sampleWidth = 0;  // each sample's column
};

// Decimal digits of n (n >= 0).
int Digits(int64_t n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

// `text` cut or padded to `width`, flush right when `right`.
std::string Fit(const std::string& text, int width, bool right = false) {
  const auto w = static_cast<size_t>(width);
  if (text.size() >= w) return text.substr(0, w);
  const std::string pad(w - text.size(), ' ');
  return right ? pad + text : text + pad;
}

// The column heads of the view the list is of.
const Heads& HeadsOfView(const ListView& view) {
  return view.request.rules.text ? TextHeads : HexHeads;
}

// Widths that hold the largest line or offset of the files, the samples sharing what is left.
void SetColumns(ListView& view) {
  const Heads& heads = HeadsOfView(view);
  const int64_t largest = std::max(view.pair.one.fileSize, view.pair.two.fileSize);
  const int headWidth = static_cast<int>(std::string(heads.place1).size());
  view.numberWidth = std::clamp(Digits(largest), headWidth, LargestNumberWidth);
  const int numbers = 3 * view.numberWidth + 1;  // the size has room for NotWhole
  // A blank, the numbers, and a gap after each column but the last (two before the samples).
  const int fixed = 1 + numbers + 5 * ColumnGap;
  view.sampleWidth = (RowWidth - fixed) / SampleColumns;
}

// A sample as its column shows it: the characters as the panes draw them, or the bytes in hex.
std::string SampleText(const ListView& view, const uint8_t* bytes, int length) {
  std::string shown;
  if (view.request.rules.text) {
    for (int i = 0; i < length; ++i)
      shown += static_cast<char>(Modes.WordStarMode ? bytes[i] & 0x7F : bytes[i]);
    return Fit(shown, view.sampleWidth);
  }
  const int fit = std::min(length, (view.sampleWidth + 1) / 3);  // "41 42 43"
  for (int i = 0; i < fit; ++i) shown += (i > 0 ? " " : "") + HexPair(bytes[i]);
  return Fit(shown, view.sampleWidth);
}

// One row of the list: the places, the size and the samples in their columns.
std::string ListRow(const ListView& view, const std::string& place1, const std::string& place2,
                    const std::string& size, const std::string& sample1,
                    const std::string& sample2) {
  const std::string gap(ColumnGap, ' ');
  const std::string row =
      " " + Fit(place1, view.numberWidth, true) + gap + Fit(place2, view.numberWidth, true) + gap +
      Fit(size, view.numberWidth + 1, true) + gap + gap + sample1 + gap + sample2;
  return Fit(row, RowWidth);
}

// An entry's row: its places in both files, its size and both samples.
std::string EntryRow(const ListView& view, const ListEntry& entry) {
  const bool text = view.request.rules.text;
  const PairPlace& at = entry.at;
  std::string size = std::to_string(entry.pairs);
  size += entry.whole ? ' ' : NotWhole;
  return ListRow(view, std::to_string(text ? at.line1 : at.offset1),
                 std::to_string(text ? at.line2 : at.offset2), size,
                 SampleText(view, entry.sample1, entry.length1),
                 SampleText(view, entry.sample2, entry.length2));
}

// The row of the column heads.
std::string HeadRowText(const ListView& view) {
  const Heads& heads = HeadsOfView(view);
  return ListRow(view, heads.place1, heads.place2, std::string(heads.size) + " ",
                 Fit(SampleHead1, view.sampleWidth), Fit(SampleHead2, view.sampleWidth));
}

// "line 12" or "byte 300": a place of file 1 as the state of the page names it.
std::string PlaceName(const ListView& view, int64_t place) {
  return std::string(view.request.rules.text ? "line " : "byte ") + std::to_string(place);
}

// The state of the page: which entries it shows, and whether a key stopped its walk or the
// files ended after it.
std::string PageState(const ListView& view) {
  const ListPage& page = view.page;
  const int64_t shown = static_cast<int64_t>(page.entries.size());
  const std::string stopped = PlaceName(view, page.stopLine) + ByAKeyText;
  if (shown == 0) return page.stopped ? StoppedText + stopped : "";
  std::string state = DifferencesText + std::to_string(page.first + 1) + ToText +
                      std::to_string(page.first + shown);
  if (page.stopped) return state + SoFarStoppedText + stopped;
  if (!page.ended) return state;
  state += OfText + std::to_string(page.first + shown);
  if (page.endedFirst != 0) state += FileText + std::to_string(page.endedFirst) + EndsFirstText;
  return state;
}

// Draws a row of the list at interior row `row` in the box's colours, or reversed.
void DrawRow(int row, const std::string& text, bool highlighted) {
  if (highlighted) {
    SetTextColor(HelpBack());
    SetTextBackground(HelpFore());
  }
  GotoXY(RowLeft, row);
  WriteGlyphs(text);
  SetTextColor(HelpFore());
  SetTextBackground(HelpBack());
}

// The heads, the page's entries with the highlight, its state and the keys.
void DrawPage(const ListView& view) {
  DrawRow(HeadRow, HeadRowText(view), false);
  const auto& entries = view.page.entries;
  for (int i = 0; i < PageSize(); ++i) {
    const auto at = static_cast<size_t>(i);
    DrawRow(FirstEntryRow + i,
            at < entries.size() ? EntryRow(view, entries[at]) : std::string(RowWidth, ' '),
            at < entries.size() && i == view.highlight);
  }
  CenterLine(StateRow(), CenterWidth, PageState(view));
  CenterLine(KeysRow(), CenterWidth, KeysText);
}

// The state row while a walk for a page runs: where it has got.
void ShowLooking(void* context, int64_t offset1, int64_t line1, int64_t, int64_t) {
  const auto& view = *static_cast<const ListView*>(context);
  CenterLine(
      StateRow(), CenterWidth,
      LookingText + PlaceName(view, view.request.rules.text ? line1 : offset1) + GoingOnText);
}

// Walks for a page and keeps the place where the walk for the next one begins; a key that stops
// the walk does nothing else, a read that fails ends the program as it does for "*".
ListPage WalkPage(ListView& view, const ListPlace& from, int64_t first) {
  ListPage page = WalkListPage(view.request, from, first, PageSize());
  if (page.failedFile != 0) EndOnReadError(page.failedFile == 1 ? view.pair.one : view.pair.two);
  if (page.stopped) GetKey();
  if (!page.ended) KeepListPlace(view.places, page.next);
  return page;
}

// Shows the page from entry `first` on, walked from the nearest place kept before it.
void TurnTo(ListView& view, int64_t first, int highlight) {
  view.page = WalkPage(view, ListPlaceBefore(view.places, first), first);
  const int shown = static_cast<int>(view.page.entries.size());
  view.highlight = std::clamp(highlight, 0, std::max(shown - 1, 0));
}

// PgDn: the page after this one, from where its walk left off. With none, a beep, and the page
// says that it is the last.
void NextPage(ListView& view) {
  if (view.page.ended) return Beep();
  const ListPlace from = view.page.next;
  ListPage page = WalkPage(view, from, std::max(from.entry, view.page.first));
  if (page.entries.empty() && page.ended) {
    view.page.stopped = false;  // what the walk had left, if a key stopped it, is walked now
    view.page.ended = true;
    view.page.endedFirst = page.endedFirst;
    return Beep();
  }
  view.page = std::move(page);
  view.highlight = 0;
}

// PgUp: the page's worth of entries before this page.
void PreviousPage(ListView& view, int highlight) {
  if (view.page.first == 0) return Beep();
  TurnTo(view, std::max<int64_t>(view.page.first - PageSize(), 0), highlight);
}

// Down: the next entry, on the next page after the last.
void MoveDown(ListView& view) {
  if (view.highlight + 1 < static_cast<int>(view.page.entries.size())) {
    ++view.highlight;
  } else {
    NextPage(view);
  }
}

// Up: the entry before, on the page before ahead of the first.
void MoveUp(ListView& view) {
  if (view.highlight > 0) {
    --view.highlight;
  } else {
    PreviousPage(view, PageSize() - 1);
  }
}

// The box until Esc, or Enter on an entry.
void ShowList(ListView& view) {
  NoteBoxShown(BoxTitle);
  SaveScreen();
  ExplodeBox(BoxLeft, BoxTop, BoxRight, BoxBottom(), BoxTitle, HelpFore(), HelpBack());
  view.request.watch.progress = ShowLooking;
  view.request.watch.context = &view;
  const int entriesTop = WindowTop() + FirstEntryRow - 1;  // screen rows, for a click
  for (;;) {
    DrawPage(view);
    const KeyCode key = GetKeyOrMouse();
    if (key == KeyUp || key == KeyWheelUp) {
      MoveUp(view);
    } else if (key == KeyDown || key == KeyWheelDown) {
      MoveDown(view);
    } else if (key == KeyLeftClick) {
      const int entry = Console.MouseRow - entriesTop;
      if (entry >= 0 && entry < static_cast<int>(view.page.entries.size())) view.highlight = entry;
    } else if (key == KeyPgDn) {
      NextPage(view);
    } else if (key == KeyPgUp) {
      PreviousPage(view, 0);
    } else if (key == KeyHome) {
      if (view.page.first == 0)
        view.highlight = 0;
      else
        TurnTo(view, 0, 0);
    } else if (key == KeyEnter) {
      if (view.page.entries.empty()) {
        Beep();
        continue;
      }
      LandOnDifference(view.pair, view.page.entries[static_cast<size_t>(view.highlight)].at);
      break;
    } else if (key == KeyEsc) {
      break;
    } else {
      Beep();
    }
  }
  RestoreScreen();
  UseMainColours();
}

// Where the list begins: the current rows of both windows (the bytes under the cursors in the
// hex view).
ListPlace StartOfList(const PairContext& pair) {
  ListPlace place;
  PairStart& start = place.start;
  const FileWindow& w1 = pair.one;
  const FileWindow& w2 = pair.two;
  if (!pair.rules.text) {
    start.from1 = HexRowStart(w1, w1.currentRow) + w1.cursorColumn;
    start.from2 = HexRowStart(w2, w2.currentRow) + w2.cursorColumn;
    return place;
  }
  // A window on its end marker row has no row left to compare.
  const auto rowOf = [](const FileWindow& w, int64_t& from, int64_t& line, int64_t& row) {
    row = w.currentRow;
    line = RowLineOf(w, w.currentRow);
    from = line != 0 ? w.rowOffset[w.currentRow - w.firstRow] : w.fileSize;
    if (line == 0) line = w.nextLineNumber;
  };
  rowOf(w1, start.from1, start.line1, start.row1);
  rowOf(w2, start.from2, start.line2, start.row2);
  return place;
}

}  // namespace

void DifferenceListCommand(const PairContext& pair) {
  if (Comparison.Zoomed || Comparison.SingleFile) return Beep();
  RefreshFileSize(pair.one);
  RefreshFileSize(pair.two);
  ListView view{pair, ListRequest{pair.one.fd, pair.two.fd, pair.rules, PairWatch{}, pair.knobs},
                ListPlaces{}, ListPage{}};
  view.request.watch.stopWanted = KeyWaiting;
  view.request.watch.progress = ShowWalkPosition;
  SetColumns(view);
  const ListPlace start = StartOfList(pair);
  StartListPlaces(view.places, start);
  view.page = WalkPage(view, start, 0);
  RedrawScreen(false);
  if (view.page.entries.empty() && view.page.ended) {
    // As "*" says it: from the top of both files or not, and whether one file ended first.
    const bool fromStart = start.start.from1 == 0 && start.start.from2 == 0;
    const int ended = view.page.endedFirst;
    MessageBox(ClosingMessage(ended != 2, ended != 1, fromStart), true, true);
    return;
  }
  ShowList(view);
  RedrawScreen(false);
}
