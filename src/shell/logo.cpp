#include "shell/logo.h"

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "base/version.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "ui/screen.h"

namespace {

// The banner's letters, in the double-line box characters only, each face drawn with its depth
// one column to the right and one row down. "Mirror" fills interior lines 2 to 11 from column 6;
// its lower-case letters leave lines 4 and 5 free from column 27 for the version and the date.
// clang-format off
constexpr std::string_view MirrorLetters[] = {
    "╔═══╦╗   ╔═══╦╗ ╔═╦╗",
    "║   ╚╩╦╦═╝   ║║ ╚╦╝║",
    "║ ╔═╗ ╚╝ ╔═╗ ║║  ╚═╝",
    "║ ║╔╩╦╗╔═╝╔╣ ║║",
    "║ ║║ ╚╩╣╔═╝║ ║║ ╔═╦╗ ╔══════╦╗ ╔══════╦╗ ╔════════╦╗ ╔══════╦╗",
    "║ ║║   ╚╝  ║ ║║ ║ ║║ ║ ╔════╝║ ║ ╔════╝║ ║ ╔════╗ ║║ ║ ╔════╝║",
    "║ ║║       ║ ║║ ║ ║║ ║ ║╔════╝ ║ ║╔════╝ ║ ║╔═══╣ ║║ ║ ║╔════╝",
    "║ ║║       ║ ║║ ║ ║║ ║ ║║      ║ ║║      ║ ╚╩═══╝ ║║ ║ ║║",
    "╚╦╝║       ╚╦╝║ ╚╦╝║ ╚╦╝║      ╚╦╝║      ╚╦═══════╝║ ╚╦╝║",
    " ╚═╝        ╚═╝  ╚═╝  ╚═╝       ╚═╝       ╚════════╝  ╚═╝",
};
// clang-format on
constexpr int MirrorFirstLine = 2;
constexpr int MirrorColumn = 6;

// "pane" on interior lines 13 to 19 from column 29.
// clang-format off
constexpr std::string_view PaneLetters[] = {
    "╔══════╦╗ ╔══════╦╗ ╔══════╦╗ ╔══════╦╗",
    "║ ╔══╗ ║║ ╚╦═══╗ ║║ ║ ╔══╗ ║║ ║ ╔══╗ ║║",
    "║ ╚══╝ ║║ ╔╩═══╝ ║║ ║ ║╔═╣ ║║ ║ ╚══╝ ║║",
    "║ ╔════╝║ ║ ╔══╗ ║║ ║ ║║ ║ ║║ ║ ╔════╝║",
    "║ ║╔════╝ ║ ╚══╝ ║║ ║ ║║ ║ ║║ ║ ╚════╗║",
    "╚╦╝║      ╚╦═════╝║ ╚╦╝║ ╚╦╝║ ╚╦═════╝║",
    " ╚═╝       ╚══════╝  ╚═╝  ╚═╝  ╚══════╝",
};
// clang-format on
constexpr int PaneFirstLine = 13;
constexpr int PaneColumn = 29;

// Four short lines left of "pane", interior lines 15 to 18, columns 1 to 28.
constexpr std::string_view SideText[] = {"  Side by side", "  file compare", "  for text and",
                                         "  binary files"};
constexpr int SideFirstLine = 15;

constexpr int VersionLine = 4;
constexpr int DateLine = 5;
constexpr int VersionColumn = 27;
constexpr const char* ReleaseDate = "June 1, 1990";

constexpr int BannerLines = 19;  // lines written; the cursor ends on the line after them

// Puts text into line from the 1-based column on, widening the line with blanks as needed.
void Place(std::string& line, int column, std::string_view text) {
  const size_t at = static_cast<size_t>(column - 1);
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

// Interior line n (1-based) of the banner, in code page 437.
std::string BannerLine(int n) {
  std::string line;
  const int mirrorRow = n - MirrorFirstLine;
  if (mirrorRow >= 0 && mirrorRow < static_cast<int>(std::size(MirrorLetters)))
    Place(line, MirrorColumn, Utf8ToCp437(MirrorLetters[mirrorRow]));
  if (n == VersionLine) Place(line, VersionColumn, std::string("Version ") + ProgramVersion);
  if (n == DateLine) Place(line, VersionColumn, ReleaseDate);
  const int paneRow = n - PaneFirstLine;
  if (paneRow >= 0 && paneRow < static_cast<int>(std::size(PaneLetters)))
    Place(line, PaneColumn, Utf8ToCp437(PaneLetters[paneRow]));
  const int sideRow = n - SideFirstLine;
  if (sideRow >= 0 && sideRow < static_cast<int>(std::size(SideText)))
    Place(line, 1, SideText[sideRow]);
  return line;
}

}  // namespace

// Opens the banner box and writes the name, version and date into it through the text window.
void ShowLogo(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title) {
  ExplodeBox(x1, y1, x2, y2, "[ " + title + " ]", fore, back);
  for (int n = 1; n <= BannerLines; ++n) WriteLine(BannerLine(n));
}
