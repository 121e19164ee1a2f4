#include "platform/headless.h"

#include <gtest/gtest.h>

namespace {

ScriptStep Key(KeyCode code) {
  ScriptStep s;
  s.key = {code, 0};
  return s;
}

ScriptStep Typeahead(KeyCode code) {
  ScriptStep s = Key(code);
  s.typeahead = true;
  return s;
}

// A script started anew is read from its first step, however far the old one had been read;
// once it is used up, reading gives Esc (there is no scenario run to end).
TEST(HeadlessScript, AScriptStartedAnewIsReadFromItsFirstStep) {
  StartHeadlessScript({Key('a'), Key('b'), Key('c')});
  EXPECT_EQ(HeadlessReadKey().code, 'a');
  EXPECT_EQ(HeadlessReadKey().code, 'b');

  StartHeadlessScript({Typeahead('x'), Key('y')});
  EXPECT_TRUE(HeadlessKeyWaiting());
  EXPECT_EQ(HeadlessReadKey().code, 'x');
  EXPECT_FALSE(HeadlessKeyWaiting());
  EXPECT_EQ(HeadlessReadKey().code, 'y');
  EXPECT_EQ(HeadlessReadKey().code, KeyEsc);

  // Steps appended to an emptied script are read too.
  StartHeadlessScript({});
  HeadlessScript.push_back(Key('z'));
  EXPECT_EQ(HeadlessReadKey().code, 'z');
  EXPECT_EQ(HeadlessReadKey().code, KeyEsc);
  StartHeadlessScript({});
}

}  // namespace
