#include "commands/search_file.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "base/geometry.h"
#include "base/settings.h"
#include "commands/search_memory.h"
#include "commands/search_scan.h"
#include "display/screen_layout.h"
#include "ui/keyboard.h"
#include "windows/compare_rules.h"
#include "windows/file_window.h"
#include "windows/long_scan.h"

// The search is the row-by-row (text) or byte-by-byte (hex) walk of the rules, with one short
// cut: a scan reads the file ahead of the walk and looks there for the first place a hit can
// begin (in the text view a byte every hit must contain, or the whole pattern when nothing is
// skipped inside a hit). Every row or byte before that place is one the walk would pass over
// without a hit, so the window is brought straight to where the walk would be there: the refills
// the walk makes depend only on how far it gets, and a window only ever holds what the fills from
// the start of the file give. The scans are find jobs of the one scan driver (windows/long_scan.h),
// which hands a scan that goes on for long to its workers.

namespace {

// What the scans of a search look for: the plan, and in the hex view the bytes the walk passes
// over (copied here, so that the worker threads read nothing else).
struct FindTarget {
  ScanPlan plan;
  bool skipIgnored = false;
  CharSet ignored;
};

// The first candidate of the target's plan in bytes[0, limit) whose whole span lies in
// bytes[0, n) and, when ignored bytes are skipped, whose first byte is not one of them.
int64_t PlanCandidate(const uint8_t* bytes, int64_t limit, int64_t n, const void* context) {
  const FindTarget& target = *static_cast<const FindTarget*>(context);
  const ScanPlan& plan = target.plan;
  const int64_t end = std::min(limit, n - PlanSpan(plan) + 1);
  if (end <= 0) return -1;
  int64_t x = FindCandidate(bytes, end, plan);
  while (x < end && target.skipIgnored && target.ignored.test(bytes[x]))
    x += 1 + FindCandidate(bytes + x + 1, end - x - 1, plan);
  return x < end ? x : -1;
}

// The position field of the searched file while a scan runs: its frame row, the cursor column
// shown with it, and (hex) the file offset the scan began at.
struct PositionField {
  int row;
  uint8_t column;
  int64_t base;
  int64_t origin;  // hex: the window's row origin
};

// The text position field while a scan runs: the line it has reached.
void ShowTextScan(void* context, const ScanPlace& at) {
  const auto& field = *static_cast<const PositionField*>(context);
  ShowPosition(PositionColumn, field.row, at.line, field.column);
}

// The hex position field while a scan runs: the row it has reached.
void ShowHexScan(void* context, const ScanPlace& at) {
  const auto& field = *static_cast<const PositionField*>(context);
  ShowPosition(PositionColumn, field.row,
               (field.base + at.done - field.origin) / Modes.HexWidth + 1, field.column,
               field.origin);
}

// What one search shares with its scans.
struct FindRun {
  CompareRules rules;  // which characters the search passes over, as the settings stood
  ScanKnobs knobs;
  ScanPace pace;  // of the position field
  FindTarget target;
  RowWalk walk;
  int positionRow = 0;
};

// A scan of window w for the search's target from file offset `from` on, showing its progress
// in `field`.
LongScan FindScan(FileWindow& w, FindRun& state, int64_t from, PositionField& field) {
  LongScan scan;
  scan.job.kind = ScanJob::Find;
  scan.job.matcher = PlanCandidate;
  scan.job.matcherContext = &state.target;
  scan.job.span = PlanSpan(state.target.plan);
  scan.one = &w;
  scan.from1 = from;
  scan.stopWanted = KeyWaiting;
  scan.progress = Modes.AsciiMode ? ShowTextScan : ShowHexScan;
  scan.progressContext = &field;
  scan.pace = &state.pace;
  scan.knobs = state.knobs;
  return scan;
}

// The pattern as the rows are compared with it: folded, and without tabs and blanks when
// IgnoreChars is on.
std::string PreparedPattern(const CompareRules& rules, const std::string& pattern,
                            bool ignoreCase) {
  std::string out;
  for (char ch : pattern) {
    auto c = static_cast<uint8_t>(ch);
    if (ignoreCase) c = FoldCase(c);
    if (rules.ignoreChars && (c == '\t' || c == ' ')) continue;
    out += static_cast<char>(c);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Text view.

// Whether `pattern` occurs in text[0, n).
bool Contains(const uint8_t* text, int n, const std::string& pattern) {
  const auto m = static_cast<int>(pattern.size());
  for (int i = 0; i + m <= n; ++i)
    if (std::memcmp(text + i, pattern.data(), static_cast<size_t>(m)) == 0) return true;
  return false;
}

// The column (1-based) where the hit in a row begins, or 0 when the row holds none: the row
// must hold the pattern once blanks are stripped, and the first candidate column from which the
// pattern matches, passing over IgnoreSet members after each matched character, is the hit.
int HitColumn(const CompareRules& rules, const uint8_t* raw, int length, const std::string& pattern,
              bool ignoreCase) {
  if (pattern.empty()) return 0;
  uint8_t text[LineWidth];
  uint8_t stripped[LineWidth];
  int strippedLength = 0;
  for (int i = 0; i < length; ++i) {
    text[i] = ignoreCase ? FoldCase(raw[i]) : raw[i];
    if (!rules.ignoreChars || (text[i] != '\t' && text[i] != ' '))
      stripped[strippedLength++] = text[i];
  }
  if (!Contains(stripped, strippedLength, pattern)) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(pattern.data());
  const size_t m = pattern.size();
  for (int k = 0; k < length; ++k) {
    if (text[k] != p[0] || PassedOver(rules, text[k])) continue;
    int i = k;
    size_t j = 0;
    for (; j < m; ++j) {
      if (i >= length || text[i] != p[j]) break;
      ++i;
      while (i < length && PassedOver(rules, text[i])) ++i;
    }
    if (j == m) return k + 1;
  }
  return 0;
}

// What the scan ahead looks for in the text view. A row never holds CR or LF, so a pattern with
// one of them is never found; with IgnoreChars on, ignored characters may stand between the
// pattern's characters, so only a byte every hit contains is looked for.
ScanPlan TextPlan(const CompareRules& rules, const std::string& pattern, bool ignoreCase) {
  if (pattern.empty() || pattern.find_first_of("\r\n") != std::string::npos) {
    ScanPlan none;
    none.impossible = true;
    return none;
  }
  if (!rules.ignoreChars) return ContiguousPlan(pattern, ignoreCase);
  return AnchorPlan(RarestByte(pattern, ignoreCase), ignoreCase);
}

// Passes over the rows from the current one on that cannot hold a hit: the window lands on the
// next row that can (or, at the end, on the last rows, which the walk looks at itself). Returns
// whether a waiting key stopped it, leaving the window on the row the walk had reached.
bool SkipTextRows(FileWindow& w, FindRun& state) {
  if (w.atEnd && w.currentRow >= w.lastRow) return false;
  const int64_t startRow = w.currentRow;
  const int64_t from = w.rowOffset[startRow - w.firstRow];
  RowWalk& walk = state.walk;
  walk.count = 0;
  walk.offset = from;
  walk.line = RowLineOf(w, startRow);
  PositionField field{state.positionRow, w.cursorColumn, 0, 0};
  LongScan scan = FindScan(w, state, from, field);
  scan.walk = &walk;
  const LongScanResult result = RunLongScan(scan);
  // At the end the text's last row (the rest after the rows recorded) holds no hit either.
  const bool lastRowPassed = result.ended && walk.offset < from + result.clean;
  LandText(w, walk, startRow, startRow + walk.count + (lastRowPassed ? 1 : 0));
  if (!result.interrupted) return false;
  Search.SearchLookedTo = from + result.clean;
  return true;
}

// How often the row walk tries a scan ahead again: soon after one that passed a few rows, else
// after ever longer stretches of rows.
constexpr int64_t FirstBackoff = 4;
constexpr int64_t LongestBackoff = 256;
constexpr int64_t WorthwhileGain = 8;

// The search in the text view: row by row.
void TextSearch(const std::string& pattern, bool ignoreCase, FileWindow& w, FindRun& state,
                bool& found) {
  Comparison.MarkOffset = 0;
  state.target.plan = TextPlan(state.rules, pattern, ignoreCase);
  const int positionRow = state.positionRow;
  ShowPosition(PositionColumn, positionRow, RowLineOf(w, std::min(w.currentRow, w.lastRow)),
               w.cursorColumn);
  if (found) {
    ++w.currentRow;
    found = false;
  }
  int column = 0;
  ScanSchedule schedule{FirstBackoff, LongestBackoff, WorthwhileGain};
  for (;;) {
    if (w.currentRow >= w.lastRow && w.atEnd) {
      w.currentRow = std::max<int64_t>(w.lastRow, 0);
      break;
    }
    ShiftThreshold(w);
    const uint8_t* row = RowData(w, w.currentRow);
    column = HitColumn(state.rules, row + 1, row[0], pattern, ignoreCase);
    if (column > 0) {
      found = true;
      break;
    }
    ++w.currentRow;
    if (KeyWaiting()) {
      Search.SearchLookedTo =
          RowLineOf(w, w.currentRow) != 0 ? w.rowOffset[w.currentRow - w.firstRow] : w.fileSize;
      break;
    }
    if (schedule.Due()) {
      const int64_t before = w.currentRow;
      if (SkipTextRows(w, state)) break;
      schedule.Tried(w.currentRow - before);
    }
    if (state.pace.Due() && w.currentRow <= w.lastRow)
      ShowPosition(PositionColumn, positionRow, RowLineOf(w, w.currentRow), w.cursorColumn,
                   w.rowOrigin);
  }
  if (found) {
    w.cursorColumn = static_cast<uint8_t>(column - 1);
    Comparison.MarkOffset = 1;
  }
  w.currentRow = std::min(w.currentRow, w.lastRow);
}

// ---------------------------------------------------------------------------------------------
// Hex view. Offsets are file offsets; absolute row a holds the bytes from HexRowStart(a) on.

// The search in the hex view: byte by byte, a hit may span rows. The scan ahead does all of it.
void HexSearch(const std::string& pattern, bool ignoreCase, FileWindow& w, FindRun& state,
               bool& found) {
  found = false;
  const int64_t width = Modes.HexWidth;
  int64_t p = width * (w.currentRow - w.firstRow) + w.cursorColumn;
  if (p != 0) ++p;  // the walk starts after the cursor byte, unless on the window's first byte
  const int64_t origin = w.rowOrigin;
  const int64_t start = HexRowStart(w, w.firstRow) + p;
  Comparison.MarkOffset = 1;
  state.target.plan = ContiguousPlan(pattern, ignoreCase);
  state.target.skipIgnored = state.rules.ignoreChars;
  state.target.ignored = state.rules.ignoreSet;
  PositionField field{state.positionRow, w.cursorColumn, start, origin};
  LongScan scan = FindScan(w, state, start, field);
  scan.job.ignoring = state.rules.ignoreChars;
  scan.job.ignored = state.rules.ignoreSet;
  scan.job.keyAfterCompare = true;  // the walk notices a key after looking at a byte
  const LongScanResult result = RunLongScan(scan);
  if (result.hit >= 0) {
    const int64_t at = start + result.hit;
    FastForwardHex(w, start, at, at);
    w.currentRow = std::min((at - origin) / width, w.lastRow);
    w.cursorColumn = static_cast<uint8_t>((at - origin) % width);
    found = true;
  } else if (result.interrupted) {
    const int64_t next = start + result.compared;
    FastForwardHex(w, start, next - 1, next);
    Search.SearchLookedTo = next;
    w.currentRow = std::min((next - origin) / width, w.lastRow);
  } else {
    constexpr int64_t Beyond = std::numeric_limits<int64_t>::max() - 1;
    FastForwardHex(w, start, Beyond, Beyond);
    w.currentRow = w.lastRow;
  }
}

}  // namespace

void SearchFile(const std::string& pattern, bool ignoreCase, FileWindow& w, int positionRow,
                bool& found, const ScanKnobs& knobs) {
  FindRun state{};
  state.rules = RulesFromSettings();
  state.knobs = knobs;
  state.positionRow = positionRow;
  const std::string prepared = PreparedPattern(state.rules, pattern, ignoreCase);
  Search.SearchLookedTo = -1;
  RefreshFileSize(w);
  if (state.rules.text)
    TextSearch(prepared, ignoreCase, w, state, found);
  else
    HexSearch(prepared, ignoreCase, w, state, found);
  // The field shows where the search stopped also while its closing message is up.
  ShowPosition(PositionColumn, positionRow, RowLineOf(w, w.currentRow), w.cursorColumn,
               w.rowOrigin);
}
