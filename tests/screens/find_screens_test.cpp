// The find command as the user sees it: its questions and prompts, the searching box, the hits
// it marks and the messages it ends with.
#include <string>

#include "screens/fixture.h"

namespace {

class FindScreens : public ScreenTest {};

// Whether a snapshot shows `text` anywhere.
bool Shows(const ScreenSnapshot& shot, const std::string& text) {
  for (int y = 1; y <= shot.rows; ++y)
    if (Cells(shot, 1, y, 80).find(text) != std::string::npos) return true;
  return false;
}

// "F" answered in full: the file, ignore case, the string typed and Enter.
std::vector<ScriptStep> Find(KeyCode file, KeyCode ignoreCase, const std::string& text) {
  std::vector<ScriptStep> steps{Key('F'), Key(file), Key(ignoreCase)};
  Append(steps, Keys(text));
  steps.push_back(Key(KeyEnter));
  return steps;
}

constexpr int Blink = 0x80;

TEST_F(FindScreens, TheQuestionsThePromptAndATextHit) {
  Write("a.txt", "one\nax ab\nthree\n");
  Write("b.txt", "other\n");
  std::vector<ScriptStep> script{Key('f'), Snap(), Key('1'), Snap(), Key(KeyEnter), Snap()};
  Append(script, Keys("ab"));
  Append(script, {Snap(), Key(KeyEnter), Snap()});
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 5u);
  EXPECT_PICTURE(r.snapshots[0], "find_which_file");
  EXPECT_PICTURE(r.snapshots[1], "find_ignore_case");
  EXPECT_PICTURE(r.snapshots[2], "find_text_prompt");
  EXPECT_PICTURE(r.snapshots[3], "find_text_prompt_typed");
  // "ab" in the row "ax ab": the mark is on column 4, not on the "a" of column 1.
  EXPECT_PICTURE(r.snapshots[4], "find_text_hit");
  EXPECT_EQ(Cells(r.snapshots[4], 9, 1, 6), "     2");
  EXPECT_EQ(Cells(r.snapshots[4], 1, 11, 5), "ax ab");
  EXPECT_NE(AttrAt(r.snapshots[4], 4, 11) & Blink, 0);
  EXPECT_EQ(AttrAt(r.snapshots[4], 1, 11) & Blink, 0);
}

TEST_F(FindScreens, HexHitAcrossARowAndTheTidiedEntryOfferedAgain) {
  std::string bytes(100, 'x');
  bytes[23] = 'A';  // the last byte of row 0 ...
  bytes[24] = 'B';  // ... and the first of row 1
  Write("a.bin", bytes);
  Write("b.bin", std::string(100, 'y'));
  std::vector<ScriptStep> script{Key('F'), Key('1'), Key('N'), Snap()};
  Append(script, Keys("41,42"));
  Append(script,
         {Key(KeyEnter), Snap(), Key('F'), Key('1'), Key('N'), Snap(), Key(KeyEsc), Snap()});
  const auto r = Play(Run({"a.bin", "b.bin"}, script));
  ASSERT_EQ(r.snapshots.size(), 4u);
  EXPECT_PICTURE(r.snapshots[0], "find_hex_prompt");
  EXPECT_PICTURE(r.snapshots[1], "find_hex_hit");
  EXPECT_EQ(Cells(r.snapshots[1], 9, 1, 6), "    23");
  // The cursor byte 41 blinks at the end of file 1's current row.
  EXPECT_NE(AttrAt(r.snapshots[1], 1 + 2 * 23 + 23 / 4, 11) & Blink, 0);
  EXPECT_PICTURE(r.snapshots[2], "find_hex_prompt_tidied");
  EXPECT_TRUE(Shows(r.snapshots[2], "41 42"));
  // Esc at the prompt ends the command with the panes redrawn as they were.
  EXPECT_EQ(r.snapshots[3].cells, r.snapshots[1].cells);
}

TEST_F(FindScreens, ATidiedEntryLongerThanTheFieldIsSearchedAgainWhole) {
  // The first ten bytes stand alone at 65, before the next place of all fifteen at 85.
  const std::string bytes = "\x01\x23\x45\x67\x89\xAB\xCD\xEF\x01\x23\x45\x67\x89\xAB\xCD";
  const std::string gap(10, 'x');
  Write("a.bin", std::string(40, 'x') + bytes + gap + bytes.substr(0, 10) + gap + bytes);
  Write("b.bin", "y");
  std::vector<ScriptStep> script{Key('F'), Key('1'), Key('N')};
  Append(script, Keys("0123456789ABCDEF0123456789ABCD"));  // 30 digits: tidied, 44 characters
  Append(script,
         {Key(KeyEnter), Snap(), Key('F'), Key('1'), Key('N'), Snap(), Key(KeyEnter), Snap()});
  const auto r = Play(Run({"a.bin", "b.bin"}, script));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "    40");
  // The field shows the entry's start with the cursor on its first character.
  EXPECT_PICTURE(r.snapshots[1], "find_hex_prompt_long");
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "    85");
}

TEST_F(FindScreens, TheSearchingBoxNamesTheFileAndAKeyStopsIt) {
  Write("a.txt", NumberedLines("same", 200000));
  Write("b.txt", NumberedLines("same", 10));
  std::vector<ScriptStep> script = Find('1', KeyEnter, "none such");
  Append(script, {Snap(), Typeahead('Q', 3), Snap()});
  // On 49 rows the message box leaves the searching box below it in sight.
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script, 50));
  ASSERT_EQ(r.snapshots.size(), 2u);
  EXPECT_PICTURE(r.snapshots[0], "find_key_stopped");
  EXPECT_EQ(Cells(r.snapshots[0], 2, 22, 20), "[ Searching File 1 ]");
  EXPECT_TRUE(Shows(r.snapshots[0], "Searching for [none such]"));
  EXPECT_TRUE(Shows(r.snapshots[0], "Key pressed, search stopped..."));
  // The key that stopped the search closed the box; the file stays where the search got to.
  EXPECT_FALSE(Shows(r.snapshots[1], "Key pressed"));
  EXPECT_NE(Cells(r.snapshots[1], 9, 1, 6), "FilEnd");
  EXPECT_NE(Cells(r.snapshots[1], 9, 1, 6), "     1");
}

TEST_F(FindScreens, ControlBytesShowAsGlyphsInTheSearchingBox) {
  Write("a.bin", std::string(100, 'x'));
  Write("b.bin", std::string(100, 'y'));
  std::vector<ScriptStep> script = Find('1', 'N', "07 0D 0A");
  script.push_back(Snap());
  const auto r = Play(Run({"a.bin", "b.bin"}, script, 50));
  ASSERT_EQ(r.snapshots.size(), 1u);
  // Bell, carriage return and line feed stand in the line as glyphs, with no bell rung.
  EXPECT_EQ(Cells(r.snapshots[0], 1, 24, 80).find("Searching for [\a\r\n]"), 29u);
  EXPECT_EQ(r.snapshots[0].bells, 0);
  EXPECT_TRUE(Shows(r.snapshots[0], "Original Entry: [07 0D 0A]"));
}

TEST_F(FindScreens, EndMessages) {
  Write("a.txt", NumberedLines("line", 30));
  Write("b.txt", NumberedLines("line", 30) + "needle\n" + NumberedLines("more", 5));
  struct Case {
    std::vector<ScriptStep> script;
    const char* picture;
    const char* message;
  };
  std::vector<ScriptStep> zoomOne{Key('Z'), Key('1')};
  Append(zoomOne, Find('1', 'N', "needle"));
  std::vector<ScriptStep> zoomTwo{Key('Z'), Key('2')};
  Append(zoomTwo, Find('1', 'N', "missing"));
  const Case cases[] = {
      {Find('1', 'N', "needle"), "find_end_of_file",
       "Not found.  Reached end of the file, search stopped..."},
      {Find('B', 'N', "needle"), "find_end_of_files",
       "Not found.  Reached end of the files, search stopped..."},
      // Zoomed, no file question is asked: the key '1' answers nothing and is ignored.
      {zoomOne, "find_end_of_file_1", "Not found.  Reached end of the file 1, search stopped..."},
      {zoomTwo, "find_end_of_file_2", "Not found.  Reached end of the file 2, search stopped..."},
  };
  for (const Case& c : cases) {
    std::vector<ScriptStep> script = c.script;
    Append(script, {Snap(), Key(' '), Snap()});
    const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
    ASSERT_EQ(r.snapshots.size(), 2u) << c.picture;
    EXPECT_PICTURE(r.snapshots[0], c.picture);
    EXPECT_TRUE(Shows(r.snapshots[0], c.message)) << c.picture;
    EXPECT_FALSE(Shows(r.snapshots[1], "Not found")) << c.picture;
  }
}

TEST_F(FindScreens, BothFilesWhenOnlyFileTwoHasTheString) {
  Write("a.txt", NumberedLines("line", 30));
  Write("b.txt", NumberedLines("line", 30) + "a needle\n" + NumberedLines("more", 5));
  std::vector<ScriptStep> script = Find('B', 'N', "needle");
  Append(script, {Key(' '), Snap()});
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 1u);
  EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), "FilEnd");   // file 1 on its last row
  EXPECT_EQ(Cells(r.snapshots[0], 9, 23, 6), "    31");  // file 2 on its hit ...
  EXPECT_NE(AttrAt(r.snapshots[0], 3, 13) & Blink, 0);   // ... marked at "needle"
}

TEST_F(FindScreens, RepeatedSearches) {
  Write("a.txt", "ab one\nnothing\nab two\nAB three\n");
  Write("b.txt", "other\n");
  struct Case {
    std::vector<ScriptStep> script;
    const char* position;  // file 1's position after the last search
  };
  std::vector<ScriptStep> first = Find('1', 'Y', "ab");
  std::vector<ScriptStep> next = first;
  next.push_back(Key(KeyAltF));
  std::vector<ScriptStep> third = next;
  third.push_back(Key(KeyAltF));
  // Alt-F after an entry cancelled with Esc searches again for the bytes of the last search.
  std::vector<ScriptStep> cancelled = first;
  Append(cancelled, {Key('F'), Key('1'), Key('Y'), Key('z'), Key(KeyEsc), Key(KeyAltF)});
  // Both pages up on the first row clears the found flag: the next search looks at row 0 again.
  std::vector<ScriptStep> pagedUp = first;
  Append(pagedUp, {Key('-'), Key(KeyAltF)});
  // The return to the top clears the found flag as well.
  std::vector<ScriptStep> top = first;
  Append(top, {Key('T'), Key(KeyAltF)});
  // So does every other reload: the view changed and changed back, by X or on the
  // configuration screen, starts both files on their first row again.
  std::vector<ScriptStep> viewSwitched = first;
  Append(viewSwitched, {Key('X'), Key('X'), Key(KeyAltF)});
  std::vector<ScriptStep> viewConfigured = first;
  Append(viewConfigured,
         {Key('C'), Key('x'), Key(KeyEsc), Key('C'), Key('x'), Key(KeyEsc), Key(KeyAltF)});
  // Case as typed: "ab" does not find "AB".
  std::vector<ScriptStep> exact = Find('1', 'N', "ab");
  Append(exact, {Key(KeyAltF), Key(KeyAltF), Key(' ')});
  const Case cases[] = {{first, "     1"},        {next, "     3"},           {third, "     4"},
                        {cancelled, "     3"},    {pagedUp, "     1"},        {top, "     1"},
                        {viewSwitched, "     1"}, {viewConfigured, "     1"}, {exact, "FilEnd"}};
  for (const Case& c : cases) {
    std::vector<ScriptStep> script = c.script;
    script.push_back(Snap());
    const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
    ASSERT_EQ(r.snapshots.size(), 1u);
    EXPECT_EQ(Cells(r.snapshots[0], 9, 1, 6), c.position) << "case " << (&c - cases);
  }
}

TEST_F(FindScreens, AltFFirstAsksOnlyWhatIsNotRemembered) {
  Write("a.txt", "x\nan ab\n");
  Write("b.txt", "other\n");
  std::vector<ScriptStep> script{Key(KeyAltF), Snap(), Key('1'), Snap()};
  Append(script, Keys("AB"));
  Append(script, {Key(KeyEnter), Snap()});
  const auto r = Play(Run({"-x", "a.txt", "b.txt"}, script));
  ASSERT_EQ(r.snapshots.size(), 3u);
  EXPECT_TRUE(Shows(r.snapshots[0], "Which File?"));
  // No case question: the remembered answer (Y at first) holds, so "AB" finds "ab".
  EXPECT_TRUE(Shows(r.snapshots[1], "What String?"));
  EXPECT_EQ(Cells(r.snapshots[2], 9, 1, 6), "     2");
  EXPECT_NE(AttrAt(r.snapshots[2], 4, 11) & Blink, 0);
}

TEST_F(FindScreens, EscAtAQuestionAndAnEmptyHexEntryEndQuietly) {
  Write("a.bin", "xyz");
  Write("b.bin", "xyz");
  const std::vector<std::vector<ScriptStep>> scripts = {
      {Snap(), Key('F'), Key(KeyEsc), Snap()},
      {Snap(), Key('F'), Key('1'), Key(KeyEsc), Snap()},
      {Snap(), Key('F'), Key('1'), Key('N'), Key('x'), Key('y'), Key(KeyEnter), Snap()},
  };
  for (const auto& script : scripts) {
    const auto r = Play(Run({"a.bin", "b.bin"}, script));
    ASSERT_EQ(r.snapshots.size(), 2u);
    EXPECT_EQ(r.snapshots[1].cells, r.snapshots[0].cells);
  }
}

}  // namespace
