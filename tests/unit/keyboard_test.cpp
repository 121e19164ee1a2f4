#include "ui/keyboard.h"

#include <gtest/gtest.h>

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
