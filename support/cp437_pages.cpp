// Build tool: turns a readable UTF-8 page source into a file of fixed-size code page 437 pages.
//
//   cp437_pages SOURCE OUTPUT LINES-PER-PAGE PAGES
//
// Every line of SOURCE that is not empty and does not begin with "#" is one screen line of a page
// and must hold exactly 80 characters, each with a code page 437 glyph. The lines are taken
// LINES-PER-PAGE at a time; the file must hold exactly PAGES pages. OUTPUT gets the pages one after
// the other with no line ends. Any fault stops the build with the source line named; OUTPUT is then
// not written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/cp437.h"

namespace {

constexpr int PageColumns = 80;  // characters of every page line

// Reports a fault in the source and ends the tool with a failure status.
[[noreturn]] void Fail(const std::string& source, int lineNumber, const std::string& message) {
  std::cerr << source;
  if (lineNumber > 0) std::cerr << ":" << lineNumber;
  std::cerr << ": error: " << message << "\n";
  std::exit(1);
}

// Decodes one UTF-8 sequence at text[pos]; returns false for a malformed one.
bool DecodeUtf8(const std::string& text, size_t& pos, uint32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  int extra = 0;
  if (lead < 0x80) {
    codePoint = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    codePoint = lead & 0x1F;
    extra = 1;
  } else if ((lead & 0xF0) == 0xE0) {
    codePoint = lead & 0x0F;
    extra = 2;
  } else if ((lead & 0xF8) == 0xF0) {
    codePoint = lead & 0x07;
    extra = 3;
  } else {
    return false;
  }
  if (pos + extra >= text.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return false;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  pos += extra + 1;
  return true;
}

// Converts one source line to its 80 code page 437 bytes.
std::string ConvertLine(const std::string& source, int lineNumber, const std::string& text) {
  std::string bytes;
  size_t pos = 0;
  while (pos < text.size()) {
    uint32_t codePoint = 0;
    const size_t column = bytes.size() + 1;
    if (!DecodeUtf8(text, pos, codePoint))
      Fail(source, lineNumber, "malformed UTF-8 at character " + std::to_string(column));
    const int code = codePoint == 0 ? -1 : UnicodeToCp437(codePoint);
    if (code < 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(codePoint));
      Fail(source, lineNumber,
           std::string(hex) + " at character " + std::to_string(column) +
               " has no code page 437 glyph");
    }
    bytes += static_cast<char>(code);
  }
  if (bytes.size() != PageColumns)
    Fail(source, lineNumber,
         "line has " + std::to_string(bytes.size()) + " characters, a page line needs " +
             std::to_string(PageColumns));
  return bytes;
}

// Reads a positive whole number from a command-line argument.
int PositiveArgument(const char* text, const char* what) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || value <= 0 || value > 1000) {
    std::cerr << "cp437_pages: " << what << " must be a positive number, not '" << text << "'\n";
    std::exit(2);
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: cp437_pages SOURCE OUTPUT LINES-PER-PAGE PAGES\n";
    return 2;
  }
  const std::string source = argv[1];
  const std::string output = argv[2];
  const int linesPerPage = PositiveArgument(argv[3], "LINES-PER-PAGE");
  const int pages = PositiveArgument(argv[4], "PAGES");

  std::ifstream in(source, std::ios::binary);
  if (!in) Fail(source, 0, "cannot be read");

  std::string pageBytes;
  std::string text;
  int lineNumber = 0;
  int pageLines = 0;
  while (std::getline(in, text)) {
    ++lineNumber;
    if (!text.empty() && text.back() == '\r') text.pop_back();  // a source saved with CR LF
    if (text.empty() || text[0] == '#') continue;               // a separator or a comment
    if (pageLines == linesPerPage * pages)
      Fail(
          source, lineNumber,
          "more lines than " + std::to_string(pages) + " pages of " + std::to_string(linesPerPage));
    pageBytes += ConvertLine(source, lineNumber, text);
    ++pageLines;
  }
  if (pageLines != linesPerPage * pages)
    Fail(source, 0,
         "has " + std::to_string(pageLines) + " page lines, " + std::to_string(pages) +
             " pages of " + std::to_string(linesPerPage) + " need " +
             std::to_string(linesPerPage * pages));

  // Written to a temporary name first so that a failed write leaves no half file behind.
  const std::string temporary = output + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(pageBytes.data(), static_cast<std::streamsize>(pageBytes.size()));
    if (!out) Fail(output, 0, "cannot be written");
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) Fail(output, 0, "cannot be written");
  return 0;
}
