#include "shell/logo.h"

#include <gtest/gtest.h>

#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "unit/screen_probe.h"

namespace {

// The double-line characters the letters are drawn with, and the blank.
const std::string LetterGlyphs = Cp437("═║╔╗╚╝╠╣╦╩ ");

TEST(Logo, BannerFillsItsBoxWithoutScrolling) {
  struct Case {
    int consoleRows, screenRows, y1, y2;
    const char* title;
  };
  // The rows start-up and shutdown pass: L + 1 .. L + 24 or L + 22, L = (R - 25) div 2.
  const Case cases[] = {
      {25, 25, 1, 24, "Welcome"},
      {50, 49, 13, 36, "Welcome"},
      {25, 25, 1, 22, "Goodbye"},
      {50, 49, 13, 34, "Goodbye"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.screenRows) + " rows, " + c.title);
    Headless = true;
    Console.ScreenRows = c.screenRows;
    SetTextMode(c.consoleRows);
    FillPattern();
    const std::string rowAbove = c.y1 > 1 ? RowText(c.y1 - 1) : "";
    const std::string rowBelow = RowText(c.y2 + 1);

    ShowLogo(1, c.y1, 80, c.y2, 7, 0, c.title);

    // The frame with the bracketed title, and nothing outside it touched.
    EXPECT_EQ(RowText(c.y1, 1, 13), Cp437("╒[ ") + c.title + Cp437(" ]═"));
    EXPECT_EQ(CharAt(80, c.y1), 184);
    EXPECT_EQ(CharAt(1, c.y2), 212);
    EXPECT_EQ(CharAt(80, c.y2), 190);
    for (int y = c.y1 + 1; y < c.y2; ++y) {
      EXPECT_EQ(CharAt(1, y), 179) << y;
      EXPECT_EQ(CharAt(80, y), 179) << y;
    }
    if (c.y1 > 1) {
      EXPECT_EQ(RowText(c.y1 - 1), rowAbove);
    }
    EXPECT_EQ(RowText(c.y2 + 1), rowBelow);

    // The cursor waits on interior line 20, column 1.
    EXPECT_EQ(WindowTop() + WhereY() - 1, c.y1 + 20);
    EXPECT_EQ(WindowLeft() + WhereX() - 1, 2);

    // Interior line n is screen row y1 + n; interior column x is screen column x + 1. Line 1
    // still blank and the letters still from line 2 means nothing scrolled.
    const auto line = [&](int n, int x1, int x2) { return RowText(c.y1 + n, x1 + 1, x2 + 1); };
    EXPECT_EQ(line(1, 1, 78), std::string(78, ' '));
    EXPECT_EQ(line(2, 6, 6), Cp437("╔"));
    EXPECT_EQ(line(4, 27, 37), "Version 1.2");
    EXPECT_EQ(line(5, 27, 38), "June 1, 1990");
    EXPECT_EQ(line(12, 1, 78), std::string(78, ' '));
    EXPECT_EQ(line(13, 29, 29), Cp437("╔"));
    for (int n = 15; n <= 18; ++n) EXPECT_NE(line(n, 1, 28), std::string(28, ' ')) << n;
    EXPECT_EQ(line(20, 1, 78), std::string(78, ' '));
    for (int n = 1; n <= 19; ++n) {
      // No line is longer than 69 characters, so none wraps.
      EXPECT_EQ(line(n, 70, 78), std::string(9, ' ')) << n;
      // The letters use the double-line characters only.
      const bool textLine = n == 4 || n == 5;
      const int from = (n >= 15 && n <= 18) ? 29 : 1;
      const std::string letters = line(n, from, textLine ? 26 : 69);
      EXPECT_EQ(letters.find_first_not_of(LetterGlyphs), std::string::npos) << n;
    }
  }
}

}  // namespace
