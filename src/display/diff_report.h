// The differences of two whole files written out for scripts: in the text view each run of
// differing lines as a hunk of diff's normal format, in the hex view each run of differing bytes
// as one line. The files are paired as the next-mismatch search pairs them, from the start of
// both, optionally realigned after insertions and deletions as "R" realigns them. No windows, no
// screen and no settings of its own; memory stays the same whatever the files.
#pragma once
#include <cstdint>
#include <string_view>

#include "windows/block_scan.h"
#include "windows/compare_rules.h"

// How the report pairs the files beyond the comparison rules.
struct ReportOptions {
  bool realign = false;  // at each difference, look for where the files agree again
  // The realignment gathers the whole look-ahead at each difference and searches it afresh,
  // instead of looking at a short one first and keeping what it learned of the rows from one
  // difference to the next: the plain walk the tests hold the report to.
  bool plainSearch = false;
  // Rows a text realignment looks ahead in each file, 0 for RealignLookAheadRows (tests turn it
  // down, so that short files run past it).
  int rowLookAhead = 0;
};

// Where the report goes, piece by piece in order. With no `write` only the totals are made.
struct ReportSink {
  void (*write)(void* context, std::string_view bytes) = nullptr;
  void* context = nullptr;
};

struct ReportTotals {
  int64_t differing = 0;  // text: the larger line count of each hunk, summed; hex: run lengths
  int64_t runs = 0;       // hunks (text) or run lines (hex)
  int failedFile = 0;     // 1 or 2: a read of that file failed and the report stops there
  // 1 or 2: that file was shorter, or held other bytes, when a hunk's lines were read again than
  // when they were compared; the report stops before that hunk
  int changedFile = 0;
};

// Compares the two open files from their start and writes every difference to `sink`.
//
// Text: rows are compared as the next-mismatch search compares them; with nothing ignored, two
// rows also differ when their line ends do (LF, CR LF, a lone CR, no end at all, or the line going
// on in the next row), so that the hunks hold every byte in which the files differ. A run of
// differing pairs becomes a hunk of whole lines; it ends where both files stand at a line start
// and the next pair agrees. With `realign`, at each differing pair the realignment search of "R"
// tells how many rows of each file go into the hunk; when it finds none within its look-ahead,
// half the look-ahead of a file that has at least that much more left than the other goes into
// the hunk and the search begins again behind it, and otherwise that many pairs go in step.
// Each line is written with its own end (a lone CR as CR LF), a last line without one followed
// by "\ No newline at end of file".
//
// Hex: each run of differing byte pairs is a line "OFFSET1 OFFSET2 LENGTH BYTES1 BYTES2" (offsets
// in hexadecimal of at least 8 digits, up to 16 bytes of each side in hexadecimal and "..." when
// there are more, "-" for a side that holds none of the run). With `realign`, a realignment of i
// bytes against j shows min(i, j) pairs in step and one run of the rest on the longer side, before
// them when that leaves fewer pairs differing; with none found, half a look-ahead of a file that
// has that much more left is a run that the next run of that file goes on.
//
// A file that ends before the other: the rest of the longer one is the last hunk or run.
ReportTotals WriteReport(int fd1, int fd2, const CompareRules& rules, const ReportOptions& options,
                         const ReportSink& sink, const ScanKnobs& knobs = ScanKnobs{});
