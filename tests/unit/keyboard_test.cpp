#include "ui/keyboard.h"

#include <gtest/gtest.h>

#include "base/geometry.h"
#include "base/settings.h"
#include "platform/headless.h"
#include "platform/terminal.h"
#include "unit/bell_probe.h"

namespace {

TEST(UpcaseKey, OnlyLettersChange) {
  const struct {
    KeyCode in, out;
  } cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'{', '{'}, {'`', '`'}, {KeyF1, KeyF1}, {2, 2}};
  for (const auto& c : cases) EXPECT_EQ(UpcaseKey(c.in), c.out) << c.in;
}

// What AskKey answered to a row of keys, and the bells it sounded.
struct Asked {
  KeyCode answer;
  long bells;
};

Asked Ask(std::vector<KeyCode> keys, const std::string& allowedChars, uint8_t defaultChar) {
  Headless = true;
  Modes.BellOn = true;
  // Keys are appended: the script is read from where the last reader stopped.
  for (KeyCode k : keys) {
    ScriptStep s;
    s.key = {k, 0};
    HeadlessScript.push_back(s);
  }
  CharSet allowed;
  for (unsigned char c : allowedChars) allowed.set(c);
  const long bellsBefore = BellsSoFar();
  const KeyCode answer = AskKey(allowed, defaultChar);
  Asked a{answer, BellsSoFar() - bellsBefore};
  Modes.BellOn = false;
  return a;
}

TEST(AskKey, DefaultUpcasingAndRefusals) {
  // Enter answers with the default; lower case counts as upper case.
  EXPECT_EQ(Ask({KeyEnter}, "12B", 'B').answer, 'B');
  EXPECT_EQ(Ask({'b'}, "12B", 'B').answer, 'B');
  // A key outside the set, and an extended key, beep and the prompt keeps waiting.
  const Asked refused = Ask({'x', KeyF1, '2'}, "12B", 'B');
  EXPECT_EQ(refused.answer, '2');
  EXPECT_EQ(refused.bells, 2);
  // A default outside the set is refused like any other key.
  const Asked badDefault = Ask({KeyEnter, '1'}, "12", 'N');
  EXPECT_EQ(badDefault.answer, '1');
  EXPECT_EQ(badDefault.bells, 1);
}

ScriptStep MouseStep(KeyCode code, int column, int row, bool typeahead = false) {
  ScriptStep s;
  s.key = {code, 0, static_cast<int16_t>(column), static_cast<int16_t>(row)};
  s.typeahead = typeahead;
  return s;
}

ScriptStep KeyStep(KeyCode code, bool typeahead = false) {
  ScriptStep s;
  s.key = {code, 0};
  s.typeahead = typeahead;
  return s;
}

// A mouse event reaches only a screen that asks for it, and only while the reports are on; to
// every other reader of keys it is as if it never came: no key, no bell, no stop of a search.
TEST(GetKey, MouseEventsReachOnlyTheReadersThatAskForThem) {
  Headless = true;
  StartHeadlessScript({MouseStep(KeyWheelUp, 10, 5), KeyStep('a'), MouseStep(KeyLeftClick, 7, 12),
                       MouseStep(KeyWheelDown, 1, 2), KeyStep('b'),
                       MouseStep(KeyWheelUp, 3, 3, true), KeyStep('c', true)});
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKeyOrMouse(), KeyLeftClick);
  EXPECT_EQ(Console.MouseColumn, 7);
  EXPECT_EQ(Console.MouseRow, 12);
  // With the reports off, one still on its way is passed over.
  Modes.MouseReports = false;
  EXPECT_EQ(GetKeyOrMouse(), 'b');
  Modes.MouseReports = true;
  // Waiting while the program works: the wheel is dropped, the key behind it counts.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(GetKeyOrMouse(), 'c');

  // A prompt that beeps at every other key says nothing to the mouse.
  Modes.BellOn = true;
  StartHeadlessScript({MouseStep(KeyWheelDown, 4, 4), MouseStep(KeyLeftClick, 4, 4), KeyStep('1')});
  CharSet allowed;
  allowed.set('1');
  const long bellsBefore = BellsSoFar();
  EXPECT_EQ(AskKey(allowed, '1'), '1');
  EXPECT_EQ(BellsSoFar(), bellsBefore);
  Modes.BellOn = false;
  Console.MouseColumn = Console.MouseRow = 0;
}

TEST(Beep, SilentWithoutTheBell) {
  Headless = true;
  Modes.BellOn = false;
  const long before = BellsSoFar();
  Beep();
  EXPECT_EQ(BellsSoFar(), before);
  Modes.BellOn = true;
  Beep();
  EXPECT_EQ(BellsSoFar(), before + 1);
  Modes.BellOn = false;
}

}  // namespace
