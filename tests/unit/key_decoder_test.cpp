#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

constexpr uint8_t S = ShiftLeft;
constexpr uint8_t C = ShiftCtrl;
constexpr uint8_t A = ShiftAlt;

// One complete key: the bytes a terminal sends and what they decode to.
struct KeyCase {
  const char* bytes;
  KeyCode code;
  uint8_t shift;
};

std::string Describe(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B)
      out += "ESC ";
    else if (c > 32 && c < 127)
      out += std::string(1, static_cast<char>(c)) + " ";
    else
      out += "0x" + std::to_string(c) + " ";
  }
  return out;
}

DecodeResult Decode(const std::string& bytes, DecodedKey& out, HighBytes high = HighBytes::Utf8) {
  return DecodeKey(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, high);
}

void ExpectComplete(const std::vector<KeyCase>& cases, HighBytes high = HighBytes::Utf8) {
  for (const KeyCase& c : cases) {
    const std::string bytes = c.bytes[0] == 0 ? std::string(1, '\0') : std::string(c.bytes);
    DecodedKey out{};
    EXPECT_EQ(Decode(bytes, out, high), DecodeResult::Complete) << Describe(bytes);
    EXPECT_EQ(out.key.code, c.code) << Describe(bytes);
    EXPECT_EQ(out.key.shift, c.shift) << Describe(bytes);
    EXPECT_EQ(out.length, bytes.size()) << Describe(bytes);
  }
}

// Decodes a whole burst of input as the key loop does, the Esc timer expiring at its end.
std::vector<KeyEvent> DecodeStream(const std::string& input, HighBytes high = HighBytes::Utf8) {
  std::vector<KeyEvent> keys;
  const auto* bytes = reinterpret_cast<const uint8_t*>(input.data());
  size_t at = 0;
  while (at < input.size()) {
    DecodedKey out{};
    if (DecodeKey(bytes + at, input.size() - at, out, high) == DecodeResult::Partial)
      out = DecodeAfterTimeout(bytes + at, input.size() - at, high);
    if (out.key.code != 0) keys.push_back(out.key);
    at += out.length;
  }
  return keys;
}

TEST(KeyDecoder, KeysOfThePcTableFromXtermAndTmux) {
  ExpectComplete({
      {"\033OP", KeyF1, 0},
      {"\033OQ", KeyF2, 0},
      {"\033OR", KeyF3, 0},
      {"\033OS", KeyF4, 0},
      {"\033[15~", KeyF5, 0},
      {"\033[17~", KeyF6, 0},
      {"\033[18~", KeyF7, 0},
      {"\033[19~", KeyF8, 0},
      {"\033[20~", KeyF9, 0},
      {"\033[21~", KeyF10, 0},
      {"\033[1~", KeyHome, 0},
      {"\033[H", KeyHome, 0},
      {"\033[A", KeyUp, 0},
      {"\033[5~", KeyPgUp, 0},
      {"\033[D", KeyLeft, 0},
      {"\033[C", KeyRight, 0},
      {"\033[4~", KeyEnd, 0},
      {"\033[F", KeyEnd, 0},
      {"\033[B", KeyDown, 0},
      {"\033[6~", KeyPgDn, 0},
      {"\033[3~", KeyDel, 0},
      {"\033[1;2R", 342, S},
      {"\033[1;2S", 343, S},
      {"\033[15;2~", 344, S},
      {"\033[17;2~", 345, S},
      {"\033[18;2~", 346, S},
      {"\033[19;2~", 347, S},
      {"\033[20;2~", 348, S},
      {"\033[21;2~", 349, S},
      {"\033[1;5R", 352, C},
      {"\033[1;5S", 353, C},
      {"\033[15;5~", 354, C},
      {"\033[17;5~", 355, C},
      {"\033[18;5~", 356, C},
      {"\033[19;5~", 357, C},
      {"\033[20;5~", 358, C},
      {"\033[21;5~", 359, C},
      {"\033[1;5D", KeyCtrlLeft, C},
      {"\033[1;5C", KeyCtrlRight, C},
      {"\033[1;5F", KeyCtrlEnd, C},
      {"\033[6;5~", KeyCtrlPgDn, C},
      {"\033[1;5H", KeyCtrlHome, C},
      {"\033[5;5~", KeyCtrlPgUp, C},
      // Alt-letter is Esc and the letter.
      {"\033p", KeyAltP, 0},
      {"\033d", KeyAltD, 0},
      {"\033f", KeyAltF, 0},
      {"\033x", KeyAltX, 0},
      {"\033P", KeyAltP, 0},
  });
}

TEST(KeyDecoder, OtherTerminalsForms) {
  ExpectComplete({
      // Application cursor mode (VTE, xterm) and the SS3 Home/End.
      {"\033OA", KeyUp, 0},
      {"\033OD", KeyLeft, 0},
      {"\033OH", KeyHome, 0},
      {"\033OF", KeyEnd, 0},
      // Linux console: F1..F5 and Shift-Fn as F(n+10).
      {"\033[[A", KeyF1, 0},
      {"\033[[C", KeyF3, 0},
      {"\033[[E", KeyF5, 0},
      {"\033[25~", KeyShiftF3, S},
      {"\033[34~", KeyShiftF3 + 7, S},
      // rxvt: F1..F4, Home/End, $ ^ @ suffixes, shifted and ctrl'd arrows.
      {"\033[11~", KeyF1, 0},
      {"\033[14~", KeyF4, 0},
      {"\033[7~", KeyHome, 0},
      {"\033[8~", KeyEnd, 0},
      {"\033[7$", KeyHome, S},
      {"\033[7^", KeyCtrlHome, C},
      {"\033[8^", KeyCtrlEnd, C},
      {"\033[5^", KeyCtrlPgUp, C},
      {"\033[6^", KeyCtrlPgDn, C},
      {"\033[6@", KeyCtrlPgDn, C | S},
      {"\033[13^", KeyCtrlF3, C},
      {"\033[21^", KeyCtrlF3 + 7, C},
      {"\033[25^", KeyCtrlF3, C | S},
      {"\033Od", KeyCtrlLeft, C},
      {"\033Oc", KeyCtrlRight, C},
      {"\033[a", KeyUp, S},
      // Older xterm/konsole modifier form after SS3.
      {"\033O5R", KeyCtrlF3, C},
  });
}

TEST(KeyDecoder, ModifiersFollowThePcCodes) {
  ExpectComplete({
      {"\033[1;6C", KeyCtrlRight, C | S},  // Ctrl-Shift-Right keeps both flags
      {"\033[1;2H", KeyHome, S},           // shifted grey keys keep their code
      {"\033[1;2D", KeyLeft, S},
      {"\033[6;2~", KeyPgDn, S},
      {"\033[1;3A", 408, A},  // Alt wins over Ctrl and Shift
      {"\033[1;7P", 360, A | C},
      {"\033[1;6R", KeyCtrlF3, C | S},  // Ctrl wins over Shift
      {"\033[1;2P", 340, S},
      {"\033[1;5A", 397, C},
      {"\033[3;5~", 403, C},
      {"\033[Z", 271, S},               // Shift-Tab
      {"\033[1;13C", KeyCtrlRight, C},  // Meta on top of Ctrl (parameter 13)
      {"\033[15;10~", 344, S},          // Meta on top of Shift
  });
}

TEST(KeyDecoder, CharacterAndControlKeys) {
  ExpectComplete({
      {"\r", KeyEnter, 0},
      {"\n", KeyEnter, 0},
      {"\t", KeyTab, 0},
      {"\x7f", KeyBackspace, 0},
      {"\x08", KeyCtrlBackspace, 0},
      {"\x02", 2, 0},
      {"\x06", 6, 0},
      {"\x13", 19, 0},  // Ctrl-S reaches the program (no flow control)
      {"", 259, 0},     // the NUL byte of Ctrl-Space
      {"a", 'a', 0},
      {"Z", 'Z', 0},
      {"*", '*', 0},
      {"+", '+', 0},
      {"-", '-', 0},
      {"/", '/', 0},
      {"?", '?', 0},
      {"\0331", 376, 0},  // Alt-digit
      {"\033\x7f", 270, 0},
      {"\033\r", 284, 0},
  });
}

TEST(KeyDecoder, Utf8CharactersBecomeCodePage437) {
  ExpectComplete({
      {"\xc3\xbc", 0x81, 0},      // ü
      {"\xc3\x9c", 0x9A, 0},      // Ü
      {"\xc3\xa0", 0x85, 0},      // à
      {"\xc2\xbd", 0xAB, 0},      // ½
      {"\xc3\x9f", 0xE1, 0},      // ß
      {"\xe2\x96\x91", 0xB0, 0},  // ░
      {"\xe2\x94\x82", 0xB3, 0},  // │
      {"\xce\xb1", 0xE0, 0},      // α
      {"\xc2\xa0", 0xFF, 0},      // no-break space
      // Latin letters whose bytes are also xterm's eight-bit Alt-letter: typed, they are letters.
      {"\xc3\xa9", 0x82, 0},  // é, not Alt-I
      {"\xc3\xa4", 0x84, 0},  // ä, not Alt-D
      {"\xc3\xa6", 0x91, 0},  // æ, not Alt-F
      {"\xc3\x89", 0x90, 0},  // É, not Alt-I
      {"\xc3\x96", 0x99, 0},  // Ö, not Alt-V
      {"\xc3\xb1", 0xA4, 0},  // ñ, not Alt-Q
      {"\xc3\xba", 0xA3, 0},  // ú, not Alt-Z
  });
}

// Bytes that must be dropped, never delivered: how many go at once.
struct DropCase {
  const char* bytes;
  size_t dropped;
};

TEST(KeyDecoder, UndecodableInputIsDropped) {
  const DropCase cases[] = {
      {"\xe2\x82\xac", 3},      // € has no code page 437 glyph
      {"\xe2\x98\xba", 3},      // ☺ would come in as Ctrl-A
      {"\xc3\xb0", 2},          // ð (also xterm's eight-bit Alt-P) has no glyph
      {"\xc3\xb8", 2},          // ø likewise (Alt-X)
      {"\xf0\x9f\x98\x80", 4},  // an emoji
      {"\x80", 1},              // a stray continuation byte
      {"\xc3"
       "a",
       1},                      // a broken character: the 'a' is read next
      {"\xc0\x80", 1},          // overlong
      {"\xe0\x80\x80", 1},      // overlong
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf5\x80\x80\x80", 1},  // beyond U+10FFFF
      {"\xff", 1},
      {"\033[99~", 5},  // an unknown CSI
      {"\033[1;5Y", 6},
      {"\033[200~", 6},  // bracketed paste start (never asked for)
      {"\033[E", 3},     // keypad 5: known, no key
      {"\033[1\r", 3},   // cut off by a control byte, which is read next
      {"\033[\033", 2},
      {"\033!", 2},  // Alt with a key the PC gives no code
      {"\033\x02", 2},
      {"\033\xc3\xbc", 3},  // Alt with a non-ASCII character
      {"\033Ox", 3},
      {"\033O!", 2},
      {"\033[[\r", 3},
  };
  for (const DropCase& c : cases) {
    DecodedKey out{};
    EXPECT_EQ(Decode(c.bytes, out), DecodeResult::Invalid) << Describe(c.bytes);
    EXPECT_EQ(out.length, c.dropped) << Describe(c.bytes);
    EXPECT_EQ(out.key.code, 0) << Describe(c.bytes);
  }
}

// In a locale that is not UTF-8, a byte with bit 7 set is a key of its own: Alt with the letter
// of its low seven bits (xterm's eight-bit meta), or nothing.
TEST(KeyDecoder, EightBitMetaOutsideUtf8) {
  ExpectComplete(
      {
          {"\xf0", KeyAltP, 0},
          {"\xd0", KeyAltP, 0},
          {"\xe4", KeyAltD, 0},
          {"\xe6", KeyAltF, 0},
          {"\xf8", KeyAltX, 0},
          {"\xe9", 279, 0},
          {"\xc3", 302, 0},  // the first byte of a UTF-8 é is Alt-C here
          {"\033p", KeyAltP, 0},
          {"\033OP", KeyF1, 0},
          {"a", 'a', 0},
      },
      HighBytes::EightBitMeta);
  const DropCase drops[] = {
      {"\xb1", 1},  // Alt-1: only letters come this way
      {"\xa9", 1}, {"\x80", 1}, {"\xff", 1}, {"\033\xe9", 2},
  };
  for (const DropCase& c : drops) {
    DecodedKey out{};
    EXPECT_EQ(Decode(c.bytes, out, HighBytes::EightBitMeta), DecodeResult::Invalid)
        << Describe(c.bytes);
    EXPECT_EQ(out.length, c.dropped) << Describe(c.bytes);
  }
  std::vector<KeyCode> codes;
  for (const KeyEvent& key : DecodeStream("x\xc3\xa9\xf0", HighBytes::EightBitMeta))
    codes.push_back(key.code);
  EXPECT_EQ(codes, (std::vector<KeyCode>{'x', 302, KeyAltP}));
}

// Mouse reports, in the SGR form the program asks for and in the older form of terminals that
// know no other (GNU screen 4: ESC [ M, then 32 + button, column and row as bytes).
TEST(KeyDecoder, MouseReportsBecomeMouseEvents) {
  struct MouseCase {
    std::string bytes;
    KeyCode code;
    uint8_t shift;
    int column, row;
  };
  const MouseCase cases[] = {
      {"\033[<64;10;5M", KeyWheelUp, 0, 10, 5},
      {"\033[<65;1;1M", KeyWheelDown, 0, 1, 1},
      {"\033[<0;80;25M", KeyLeftClick, 0, 80, 25},
      // Beyond the 223 cells the older form can tell.
      {"\033[<0;2015;300M", KeyLeftClick, 0, 2015, 300},
      // Modifier bits: 4 Shift, 8 Alt (Meta), 16 Ctrl.
      {"\033[<68;3;4M", KeyWheelUp, S, 3, 4},
      {"\033[<81;3;4M", KeyWheelDown, C, 3, 4},
      {"\033[<24;7;12M", KeyLeftClick, A | C, 7, 12},
      {"\033[M`*%", KeyWheelUp, 0, 10, 5},
      {"\033[Ma!!", KeyWheelDown, 0, 1, 1},
      {"\033[M \x70\x39", KeyLeftClick, 0, 80, 25},
      // A cell past column 95 is a byte with bit 7 set: no UTF-8 character.
      {"\033[M \xc8!", KeyLeftClick, 0, 168, 1},
  };
  for (const MouseCase& c : cases) {
    DecodedKey out{};
    EXPECT_EQ(Decode(c.bytes, out), DecodeResult::Complete) << Describe(c.bytes);
    EXPECT_EQ(out.length, c.bytes.size()) << Describe(c.bytes);
    EXPECT_EQ(out.key.code, c.code) << Describe(c.bytes);
    EXPECT_EQ(out.key.shift, c.shift) << Describe(c.bytes);
    EXPECT_EQ(out.key.column, c.column) << Describe(c.bytes);
    EXPECT_EQ(out.key.row, c.row) << Describe(c.bytes);
  }
}

// Reports of what the program has no use for, and broken ones, are dropped whole: no part of
// them may arrive as typed characters.
TEST(KeyDecoder, OtherMouseReportsAreDroppedWhole) {
  const std::string cases[] = {
      "\033[<0;10;5m",     // a release
      "\033[<64;10;5m",    // a wheel never sends one, but it is a release all the same
      "\033[<1;10;5M",     // the middle button
      "\033[<2;10;5M",     // the right button
      "\033[<32;10;5M",    // a motion with the left button held
      "\033[<35;10;5M",    // a motion with no button
      "\033[<66;10;5M",    // the wheel tilted
      "\033[<128;10;5M",   // the extra buttons
      "\033[<0;0;5M",      // no column 0
      "\033[<0;10;0M",     // no row 0
      "\033[<0;10M",       // too few numbers
      "\033[<0;10;5;1M",   // too many
      "\033[<;10;5M",      // an empty one
      "\033[<0;99999;5M",  // beyond any screen
      "\033[<0:10;5M",     // not the separator
      "\033[<0;10;5~",     // another final byte
      "\033[M#!!",         // a release in the older form
      "\033[M  !",         // column 0
      "\033[M\x1f!!",      // below the offset of 32
  };
  for (const std::string& bytes : cases) {
    DecodedKey out{};
    EXPECT_EQ(Decode(bytes, out), DecodeResult::Invalid) << Describe(bytes);
    EXPECT_EQ(out.length, bytes.size()) << Describe(bytes);
    EXPECT_EQ(out.key.code, 0) << Describe(bytes);
  }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedNotAwaited) {
  const std::string longest = "\033[" + std::string(LongestKeySequence + 8, '1');
  for (size_t n = LongestKeySequence; n <= longest.size(); ++n) {
    DecodedKey out{};
    EXPECT_EQ(Decode(longest.substr(0, n), out), DecodeResult::Invalid) << n;
    EXPECT_GT(out.length, 0u);
    EXPECT_LE(out.length, LongestKeySequence);
  }
}

// Incomplete input: Partial now; after the Esc timeout, the key it stands for (0: dropped).
struct PartialCase {
  const char* bytes;
  KeyCode afterTimeout;
};

TEST(KeyDecoder, IncompleteInputWaitsThenResolves) {
  const PartialCase cases[] = {
      {"\033", KeyEsc},
      {"\033[", 282},
      {"\033O", 280},
      {"\033[1", 0},
      {"\033[1;", 0},
      {"\033[1;5", 0},
      {"\033[15;5", 0},
      {"\033[[", 0},
      {"\033O5", 0},
      {"\xc3", 0},
      {"\xe2\x96", 0},
      {"\xf0\x9f\x98", 0},
      {"\033\xc3", 0},
      // A mouse report cut short is dropped.
      {"\033[<", 0},
      {"\033[<64;10", 0},
      {"\033[M", 0},
      {"\033[M`*", 0},
  };
  for (const PartialCase& c : cases) {
    const std::string bytes = c.bytes;
    DecodedKey out{};
    EXPECT_EQ(Decode(bytes, out), DecodeResult::Partial) << Describe(bytes);
    const DecodedKey late =
        DecodeAfterTimeout(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(late.key.code, c.afterTimeout) << Describe(bytes);
    EXPECT_EQ(late.length, bytes.size()) << Describe(bytes);
  }
}

TEST(KeyDecoder, BurstsSplitIntoTheirKeys) {
  struct StreamCase {
    std::string input;
    std::vector<KeyCode> codes;
  };
  const StreamCase cases[] = {
      {"\033[A\033[1;5Hq", {KeyUp, KeyCtrlHome, 'q'}},
      {"\033\033", {KeyEsc, KeyEsc}},
      {"\033\033[B", {KeyEsc, KeyDown}},
      {"ab\r\n", {'a', 'b', KeyEnter, KeyEnter}},
      {"\033[99~x", {'x'}},
      {"\033[12\rz", {KeyEnter, 'z'}},
      {"\xc3\xbc\033OP\033p", {0x81, KeyF1, KeyAltP}},
      {"x\xc3\xa9.txt", {'x', 0x82, '.', 't', 'x', 't'}},
      {"\xc3\xc3\xa9", {0x82}},  // a character cut short is dropped, the next one read
      {"\xe2\x82\xac*", {'*'}},
      {"\033", {KeyEsc}},
      {"\033[<64;10;5Mq\033[<65;1;1M\033[<0;3;3m", {KeyWheelUp, 'q', KeyWheelDown}},
      {"\033[M`!!\033[M#!!x", {KeyWheelUp, 'x'}},
  };
  for (const StreamCase& c : cases) {
    std::vector<KeyCode> codes;
    for (const KeyEvent& key : DecodeStream(c.input)) codes.push_back(key.code);
    EXPECT_EQ(codes, c.codes) << Describe(c.input);
  }
}

}  // namespace
