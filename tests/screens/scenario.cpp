/*
 * Runs a scripted scenario in a forked child and turns what it sends back into snapshots, then
 * compares those with stored picture files. The child plays the script headless and writes tagged
 * records to a pipe; the parent collects them until the pipe closes, reaps the child and fills a
 * ScenarioResult. The step builders make the script beforehand, and the cell readers address a
 * snapshot by column and row counted from 1. Pictures are text, so a snapshot is masked and
 * rendered to write one, and a stored one is parsed back to be compared cell by cell. The mask is
 * state shared by all picture calls.
 */
#include "screens/scenario.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/presenter.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "shell/startup.h"

extern char** environ;

namespace {

// Limits the whole run, not the wait for a single record.
constexpr int RunTimeoutMs = 60000;
constexpr size_t MinMaskedPart = 2;  // shortest start of the scratch root that is masked

std::string PictureMask;  // the scratch root masked in pictures, "" for none

// Runs the program inside the forked child; never returns.
[[noreturn]] void RunChild(const Scenario& scenario, int outputFd, void (*routine)()) {
  // A failed chdir ends the child with status 3, which RunRoutine reports as a failed run.
  if (!scenario.cwd.empty() && chdir(scenario.cwd.c_str()) != 0) _exit(3);
  // The child starts from an empty environment, so a variable set where the tests run cannot
  // change a screen; only what the scenario names gets in.
  clearenv();
  for (const auto& [name, value] : scenario.env) setenv(name.c_str(), value.c_str(), 1);
  Headless = true;
  TerminalRows = scenario.rows;
  TerminalCols = 80;
  StartHeadlessScript(scenario.script);
  HeadlessOutputFd = outputFd;
  std::vector<std::string> args{"mirrorpane"};
  args.insert(args.end(), scenario.args.begin(), scenario.args.end());
  // These pointers lead into the strings of args, so args must not change from here on. The null
  // at the end is what C expects after the last argument.
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // A routine takes the place of the program: scenario.entry is then ignored and the arguments go
  // unused.
  if (routine != nullptr) {
    routine();
    HeadlessEnd(0);
  }
  const auto entry = scenario.entry != nullptr ? scenario.entry : ProgramMain;
  const int status = entry(static_cast<int>(args.size()), argv.data());
  HeadlessEnd(status);
}

// The payload is four 32-bit integers in the machine's own byte order, 16 bytes, and then the
// cells, two bytes each: character, then attribute.
ScreenSnapshot ParseSnapshot(const std::string& payload) {
  ScreenSnapshot shot;
  int32_t header[4];
  std::memcpy(header, payload.data(), sizeof header);
  shot.rows = header[0];
  shot.cursorX = header[1];
  shot.cursorY = header[2];
  shot.bells = header[3];
  shot.cells.assign(payload.begin() + sizeof header, payload.end());
  return shot;
}

// Reads the child's records until the pipe closes or the time runs out.
bool ReadRecords(int fd, ScenarioResult& result) {
  std::string data;
  // Fixed once before the loop, so a child that keeps writing cannot push the limit back.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunTimeoutMs);
  char buffer[65536];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) return false;
    pollfd p{fd, POLLIN, 0};
    // A timeout or an interrupted wait goes back to the check of the deadline, which decides
    // whether to give up.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  size_t at = 0;
  // A record is a tag byte, a 4-byte length and the payload, so an 'E' record with its two
  // integers takes 1 + 4 + 8 = 13 bytes. Parsing starts after the pipe has closed; a record cut
  // short by the child's death is dropped, and those before it are kept.
  while (at + 5 <= data.size()) {
    const char tag = data[at];
    uint32_t length;
    std::memcpy(&length, data.data() + at + 1, sizeof length);
    if (at + 5 + length > data.size()) break;
    const std::string payload = data.substr(at + 5, length);
    at += 5 + length;
    if (tag == 'S') result.snapshots.push_back(ParseSnapshot(payload));
    if (tag == 'F') result.final = ParseSnapshot(payload);
    if (tag == 'C') result.children.push_back(payload);
    if (tag == 'E') {
      int32_t end[2];
      std::memcpy(end, payload.data(), sizeof end);
      result.status = end[0];
      result.programEnded = end[1] != 0;
    }
  }
  return true;
}

// Columns and rows count from 1 and a cell takes two bytes: column 9 of row 1 is byte 16.
std::string CellText(const ScreenSnapshot& shot, int x, int y) {
  return Cp437ToUtf8(shot.cells[((y - 1) * 80 + (x - 1)) * 2]);
}

// No blank may stand here, because ParsePicture splits the legend at blanks.
constexpr char LegendChars[] =
    ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-*/=%&@#$";

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Parses a picture back into characters (UTF-8 per cell) and attribute values.
struct Picture {
  int rows = 0;
  int cursorX = 0, cursorY = 0;
  long bells = 0;
  std::vector<std::string> charRows;  // each row's UTF-8 text between the bars
  std::vector<std::vector<int>> attrs;
  bool valid = false;
};

// Splits a UTF-8 string into its characters.
std::vector<std::string> Utf8Chars(const std::string& s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2, which begins the box-drawing characters, means three
    // bytes. The input must be well-formed UTF-8.
    const size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    out.push_back(s.substr(i, len));
    i += len;
  }
  return out;
}

Picture ParsePicture(const std::string& text) {
  Picture pic;
  const auto lines = SplitLines(text);
  if (lines.empty() || std::sscanf(lines[0].c_str(), "rows %d cursor %d,%d bells %ld", &pic.rows,
                                   &pic.cursorX, &pic.cursorY, &pic.bells) != 4)
    return pic;
  // The header, the character rows, the legend and the attribute rows: 25 rows need 52 lines, with
  // the legend at index 26 and the attributes from index 27.
  if (static_cast<int>(lines.size()) < 2 * pic.rows + 2) return pic;
  for (int y = 0; y < pic.rows; ++y) {
    const std::string& line = lines[1 + y];
    pic.charRows.push_back(line.size() >= 2 ? line.substr(1, line.size() - 2) : "");
  }
  std::map<char, int> legend;
  std::istringstream in(lines[1 + pic.rows]);
  std::string word;
  in >> word;  // "attributes"
  // An entry has the form "a=1F". Testing the length and the second character, instead of
  // searching for "=", also reads "==1F", the entry of the letter "=" itself. A letter missing
  // from the legend becomes -1 below, which no attribute byte equals, so its cells show up as
  // differences.
  while (in >> word)
    if (word.size() == 4 && word[1] == '=')
      legend[word[0]] = std::stoi(word.substr(2), nullptr, 16);
  for (int y = 0; y < pic.rows; ++y) {
    const std::string& line = lines[2 + pic.rows + y];
    std::vector<int> row;
    for (size_t i = 1; i + 1 < line.size(); ++i)
      row.push_back(legend.count(line[i]) ? legend[line[i]] : -1);
    pic.attrs.push_back(row);
  }
  pic.valid = true;
  return pic;
}

}  // namespace

ScenarioResult RunScenario(const Scenario& scenario) {
  return RunRoutine(scenario, nullptr);
}

ScenarioResult RunRoutine(const Scenario& scenario, void (*routine)()) {
  ScenarioResult result;
  int fds[2];
  if (pipe(fds) != 0) {
    result.failure = "pipe failed";
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    RunChild(scenario, fds[1], routine);
  }
  // The parent must give up its own write end, or the read would never see the end of the pipe
  // after the child exits.
  close(fds[1]);
  // Reading comes before waitpid: a child blocked on a full pipe would never exit.
  const bool inTime = ReadRecords(fds[0], result);
  close(fds[0]);
  if (!inTime) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  // The time limit is tested first, because a child killed for it would otherwise be reported as
  // dead of a signal.
  if (!inTime)
    result.failure = "the program did not finish within the time limit";
  else if (WIFSIGNALED(status))
    result.failure = "the program died of signal " + std::to_string(WTERMSIG(status));
  else if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    result.failure = "the run failed with status " + std::to_string(WEXITSTATUS(status));
  return result;
}

ScriptStep Key(KeyCode code, uint8_t shift) {
  ScriptStep s;
  s.key = {code, shift};
  return s;
}

ScriptStep Snap() {
  ScriptStep s;
  s.snapshot = true;
  return s;
}

ScriptStep Typeahead(KeyCode code, long pollsBefore) {
  ScriptStep s = Key(code);
  s.typeahead = true;
  s.pollsBefore = pollsBefore;
  return s;
}

ScriptStep Mouse(KeyCode event, int column, int row) {
  ScriptStep s;
  s.key = {event, 0, static_cast<int16_t>(column), static_cast<int16_t>(row)};
  return s;
}

std::vector<ScriptStep> Keys(const std::string& text) {
  std::vector<ScriptStep> steps;
  // The unsigned type keeps bytes from 0x80 up positive as key codes.
  for (unsigned char c : text) steps.push_back(Key(c == '\n' ? KeyEnter : c));
  return steps;
}

// The two must be different vectors, since insert may not take a range of the vector it grows.
void Append(std::vector<ScriptStep>& script, const std::vector<ScriptStep>& more) {
  script.insert(script.end(), more.begin(), more.end());
}

std::string RowText(const ScreenSnapshot& shot, int y) {
  std::string text;
  for (int x = 1; x <= 80; ++x) text += CellText(shot, x, y);
  return text;
}

// Gives raw code page 437 bytes, one per cell, so an offset in the result is a column; RowText
// gives UTF-8, where it is not. A run past column 80 goes on into the next row.
std::string Cells(const ScreenSnapshot& shot, int x, int y, int n) {
  std::string text;
  for (int i = 0; i < n; ++i)
    text += static_cast<char>(shot.cells[((y - 1) * 80 + (x - 1 + i)) * 2]);
  return text;
}

int AttrAt(const ScreenSnapshot& shot, int x, int y) {
  return shot.cells[((y - 1) * 80 + (x - 1)) * 2 + 1];
}

// Holds for all later pictures until it is set again; an empty root turns masking off.
void SetPictureMask(const std::string& root) {
  PictureMask = root;
}

ScreenSnapshot MaskScratch(const ScreenSnapshot& shot) {
  ScreenSnapshot masked = shot;
  const std::string& root = PictureMask;
  if (root.empty()) return masked;
  // Padded or cut to the length of the root, so that masking moves nothing on the row.
  const std::string mask = (ScratchMask + std::string(root.size(), '-')).substr(0, root.size());
  for (int y = 1; y <= shot.rows; ++y) {
    const std::string row = Cells(shot, 1, y, 80);
    for (size_t x = 0; x < row.size(); ++x) {
      size_t n = 0;
      while (n < root.size() && x + n < row.size() && row[x + n] == root[n]) ++n;
      const bool wordStart = x == 0 || row[x - 1] == ' ';
      // The whole root is masked anywhere, a mere start of it only at the beginning of a word and
      // from two characters on. With the root "/tmp/mpAb12Cd", the row "/tmp/mpZZ" matches seven
      // characters and becomes "<scratcZZ", while a lone "/" stays.
      if (n < root.size() && (n < MinMaskedPart || !wordStart)) continue;
      for (size_t i = 0; i < n; ++i)
        masked.cells[((y - 1) * 80 + x + i) * 2] = static_cast<uint8_t>(mask[i]);
      // The loop's own step then lands just behind the masked part.
      x += n - 1;
    }
  }
  return masked;
}

std::string RenderPicture(const ScreenSnapshot& original) {
  const ScreenSnapshot shot = MaskScratch(original);
  std::ostringstream out;
  out << "rows " << shot.rows << " cursor " << shot.cursorX << "," << shot.cursorY << " bells "
      << shot.bells << "\n";
  for (int y = 1; y <= shot.rows; ++y) out << "|" << RowText(shot, y) << "|\n";
  std::map<int, char> legend;
  std::vector<std::string> attrRows;
  for (int y = 1; y <= shot.rows; ++y) {
    std::string row;
    for (int x = 1; x <= 80; ++x) {
      const int a = AttrAt(shot, x, y);
      if (!legend.count(a)) {
        // Letters go out in order of first appearance, so the attribute of the top left cell is
        // ".". One new attribute can shift the letters after it, which is why ComparePicture
        // compares values and not letters.
        const char c = LegendChars[legend.size() % (sizeof LegendChars - 1)];
        legend[a] = c;
      }
      row += legend[a];
    }
    attrRows.push_back(row);
  }
  out << "attributes";
  // Turned round so that the legend is written in the order of its letters.
  std::map<char, int> byChar;
  for (const auto& [a, c] : legend) byChar[c] = a;
  char hex[8];
  for (const auto& [c, a] : byChar) {
    std::snprintf(hex, sizeof hex, "%02X", a);
    out << " " << c << "=" << hex;
  }
  out << "\n";
  for (const auto& row : attrRows) out << "|" << row << "|\n";
  return out.str();
}

std::string ComparePicture(const ScreenSnapshot& original, const std::string& name) {
  const std::string path = std::string(MP_PICTURES_DIR) + "/" + name + ".txt";
  const std::string actual = RenderPicture(original);
  const ScreenSnapshot shot = MaskScratch(original);
  const char* update = std::getenv("MP_UPDATE_PICTURES");
  std::ifstream in(path);
  // Update mode overwrites the picture and reports no difference, so such a run checks nothing.
  if (update && std::string(update) == "1") {
    std::ofstream(path) << actual;
    return "";
  }
  if (!in)
    return "no picture " + path + " (run with MP_UPDATE_PICTURES=1 to write it); actual:\n" +
           actual;
  std::stringstream buffer;
  buffer << in.rdbuf();
  const Picture expected = ParsePicture(buffer.str());
  if (!expected.valid) return "picture " + path + " cannot be read";
  std::ostringstream diff;
  if (expected.rows != shot.rows)
    diff << "rows: expected " << expected.rows << ", got " << shot.rows << "\n";
  if (expected.cursorX != shot.cursorX || expected.cursorY != shot.cursorY)
    diff << "cursor: expected " << expected.cursorX << "," << expected.cursorY << ", got "
         << shot.cursorX << "," << shot.cursorY << "\n";
  if (expected.bells != shot.bells)
    diff << "bells: expected " << expected.bells << ", got " << shot.bells << "\n";
  // Only rows present on both sides are compared; a differing row count has been noted above.
  const int rows = std::min(expected.rows, shot.rows);
  for (int y = 1; y <= rows; ++y) {
    const auto want = Utf8Chars(expected.charRows[y - 1]);
    std::string marks;
    bool differs = false;
    for (int x = 1; x <= 80; ++x) {
      const bool charDiff =
          x > static_cast<int>(want.size()) || want[x - 1] != CellText(shot, x, y);
      const auto& arow = expected.attrs[y - 1];
      const bool attrDiff = x > static_cast<int>(arow.size()) || arow[x - 1] != AttrAt(shot, x, y);
      // "^" marks a differing character and hides a differing attribute in the same cell; "a"
      // means the attribute alone differs. Cells beyond the end of a short stored row count as
      // different.
      marks += charDiff ? '^' : attrDiff ? 'a' : ' ';
      differs = differs || charDiff || attrDiff;
    }
    if (differs) {
      diff << "row " << y << ":\n  expected |" << expected.charRows[y - 1] << "|\n  actual   |"
           << RowText(shot, y) << "|\n           " << marks << "\n";
      // Names the first differing attribute of the row and stops there, to keep the report short
      // when a whole row has changed colour.
      for (int x = 1; x <= 80; ++x) {
        const auto& arow = expected.attrs[y - 1];
        if (x <= static_cast<int>(arow.size()) && arow[x - 1] != AttrAt(shot, x, y)) {
          char text[64];
          std::snprintf(text, sizeof text, "  column %d attribute: expected %02X, got %02X\n", x,
                        arow[x - 1], AttrAt(shot, x, y));
          diff << text;
          break;
        }
      }
    }
  }
  if (diff.str().empty()) return "";
  return "screen differs from " + path + ":\n" + diff.str();
}
