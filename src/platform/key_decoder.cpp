// The key decoder: terminal input bytes to PC key codes. Pure: it keeps no state between calls,
// reads nothing and knows no terminal; ReadKeyEvent feeds it and owns the Esc timer.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace {

constexpr uint8_t Esc = 0x1B;

// Keys a terminal sends that the program has no name for, as the PC numbers them.
constexpr KeyCode KeyInsert = 338;
constexpr KeyCode KeyF11 = 389;
constexpr KeyCode KeyF12 = 390;
constexpr KeyCode KeyCtrlAt = 259;  // Ctrl-@ / Ctrl-Space: the PC gives no character for it
constexpr KeyCode NoKey = 0;        // a sequence that is recognised and dropped

// One row of the sequence table. '_' stands for the xterm modifier digit (1 + Shift 1 + Alt 2 +
// Ctrl 4); `shift` holds the modifiers that a fixed form (rxvt's suffixes, the console's
// shifted function keys) stands for.
struct SequenceRow {
  const char* sequence;
  KeyCode key;
  uint8_t shift;
};

constexpr uint8_t S = ShiftLeft;
constexpr uint8_t C = ShiftCtrl;
constexpr uint8_t CS = ShiftCtrl | ShiftLeft;

// Every sequence form the supported terminals send: xterm and VTE (normal and application
// cursor mode), tmux and screen, the Linux console (ESC [ [ A.., Shift-Fn as F(n+10)) and rxvt
// ($ Shift, ^ Ctrl, @ Ctrl+Shift; ESC [ a.. and ESC O a.. for shifted and ctrl'd arrows).
constexpr SequenceRow SequenceRows[] = {
    {"\033[A", KeyUp, 0},        {"\033OA", KeyUp, 0},      {"\033[1;_A", KeyUp, 0},
    {"\033O_A", KeyUp, 0},       {"\033[a", KeyUp, S},      {"\033Oa", KeyUp, C},
    {"\033[B", KeyDown, 0},      {"\033OB", KeyDown, 0},    {"\033[1;_B", KeyDown, 0},
    {"\033O_B", KeyDown, 0},     {"\033[b", KeyDown, S},    {"\033Ob", KeyDown, C},
    {"\033[C", KeyRight, 0},     {"\033OC", KeyRight, 0},   {"\033[1;_C", KeyRight, 0},
    {"\033O_C", KeyRight, 0},    {"\033[c", KeyRight, S},   {"\033Oc", KeyRight, C},
    {"\033[D", KeyLeft, 0},      {"\033OD", KeyLeft, 0},    {"\033[1;_D", KeyLeft, 0},
    {"\033O_D", KeyLeft, 0},     {"\033[d", KeyLeft, S},    {"\033Od", KeyLeft, C},
    {"\033[H", KeyHome, 0},      {"\033OH", KeyHome, 0},    {"\033[1;_H", KeyHome, 0},
    {"\033[1~", KeyHome, 0},     {"\033[1;_~", KeyHome, 0}, {"\033[7~", KeyHome, 0},
    {"\033[7;_~", KeyHome, 0},   {"\033[7$", KeyHome, S},   {"\033[7^", KeyHome, C},
    {"\033[7@", KeyHome, CS},    {"\033[F", KeyEnd, 0},     {"\033OF", KeyEnd, 0},
    {"\033[1;_F", KeyEnd, 0},    {"\033[4~", KeyEnd, 0},    {"\033[4;_~", KeyEnd, 0},
    {"\033[8~", KeyEnd, 0},      {"\033[8;_~", KeyEnd, 0},  {"\033[8$", KeyEnd, S},
    {"\033[8^", KeyEnd, C},      {"\033[8@", KeyEnd, CS},   {"\033[2~", KeyInsert, 0},
    {"\033[2;_~", KeyInsert, 0}, {"\033[2$", KeyInsert, S}, {"\033[2^", KeyInsert, C},
    {"\033[2@", KeyInsert, CS},  {"\033[3~", KeyDel, 0},    {"\033[3;_~", KeyDel, 0},
    {"\033[3$", KeyDel, S},      {"\033[3^", KeyDel, C},    {"\033[3@", KeyDel, CS},
    {"\033[5~", KeyPgUp, 0},     {"\033[5;_~", KeyPgUp, 0}, {"\033[5$", KeyPgUp, S},
    {"\033[5^", KeyPgUp, C},     {"\033[5@", KeyPgUp, CS},  {"\033[6~", KeyPgDn, 0},
    {"\033[6;_~", KeyPgDn, 0},   {"\033[6$", KeyPgDn, S},   {"\033[6^", KeyPgDn, C},
    {"\033[6@", KeyPgDn, CS},    {"\033[Z", KeyTab, S},     {"\033[E", NoKey, 0},
    {"\033OE", NoKey, 0},        {"\033[1;_E", NoKey, 0},   {"\033[G", NoKey, 0},
    {"\033OP", KeyF1, 0},        {"\033[1;_P", KeyF1, 0},   {"\033O_P", KeyF1, 0},
    {"\033[11~", KeyF1, 0},      {"\033[11;_~", KeyF1, 0},  {"\033[11^", KeyF1, C},
    {"\033[[A", KeyF1, 0},       {"\033OQ", KeyF2, 0},      {"\033[1;_Q", KeyF2, 0},
    {"\033O_Q", KeyF2, 0},       {"\033[12~", KeyF2, 0},    {"\033[12;_~", KeyF2, 0},
    {"\033[12^", KeyF2, C},      {"\033[[B", KeyF2, 0},     {"\033OR", KeyF3, 0},
    {"\033[1;_R", KeyF3, 0},     {"\033O_R", KeyF3, 0},     {"\033[13~", KeyF3, 0},
    {"\033[13;_~", KeyF3, 0},    {"\033[13^", KeyF3, C},    {"\033[[C", KeyF3, 0},
    {"\033[25~", KeyF3, S},      {"\033[25^", KeyF3, CS},   {"\033OS", KeyF4, 0},
    {"\033[1;_S", KeyF4, 0},     {"\033O_S", KeyF4, 0},     {"\033[14~", KeyF4, 0},
    {"\033[14;_~", KeyF4, 0},    {"\033[14^", KeyF4, C},    {"\033[[D", KeyF4, 0},
    {"\033[26~", KeyF4, S},      {"\033[26^", KeyF4, CS},   {"\033[15~", KeyF5, 0},
    {"\033[15;_~", KeyF5, 0},    {"\033[15^", KeyF5, C},    {"\033[[E", KeyF5, 0},
    {"\033[28~", KeyF5, S},      {"\033[28^", KeyF5, CS},   {"\033[17~", KeyF6, 0},
    {"\033[17;_~", KeyF6, 0},    {"\033[17^", KeyF6, C},    {"\033[29~", KeyF6, S},
    {"\033[29^", KeyF6, CS},     {"\033[18~", KeyF7, 0},    {"\033[18;_~", KeyF7, 0},
    {"\033[18^", KeyF7, C},      {"\033[31~", KeyF7, S},    {"\033[31^", KeyF7, CS},
    {"\033[19~", KeyF8, 0},      {"\033[19;_~", KeyF8, 0},  {"\033[19^", KeyF8, C},
    {"\033[32~", KeyF8, S},      {"\033[32^", KeyF8, CS},   {"\033[20~", KeyF9, 0},
    {"\033[20;_~", KeyF9, 0},    {"\033[20^", KeyF9, C},    {"\033[33~", KeyF9, S},
    {"\033[33^", KeyF9, CS},     {"\033[21~", KeyF10, 0},   {"\033[21;_~", KeyF10, 0},
    {"\033[21^", KeyF10, C},     {"\033[34~", KeyF10, S},   {"\033[34^", KeyF10, CS},
    {"\033[23~", KeyF11, 0},     {"\033[23;_~", KeyF11, 0}, {"\033[23^", KeyF11, C},
    {"\033[23$", KeyF11, S},     {"\033[24~", KeyF12, 0},   {"\033[24;_~", KeyF12, 0},
    {"\033[24^", KeyF12, C},     {"\033[24$", KeyF12, S},
};

// What a key becomes with Shift, Ctrl or Alt held, as the PC BIOS numbers it. Alt wins over
// Ctrl, Ctrl over Shift. The grey cursor keys keep their code with Shift (the shift state
// tells them apart).
struct ModifiedKey {
  KeyCode key, shifted, ctrl, alt;
};

constexpr ModifiedKey ModifiedKeys[] = {
    {KeyF1, 340, 350, 360},
    {KeyF2, KeyShiftF2, 351, 361},
    {KeyF3, KeyShiftF3, KeyCtrlF3, 362},
    {KeyF4, KeyShiftF3 + 1, KeyCtrlF3 + 1, 363},
    {KeyF5, KeyShiftF3 + 2, KeyCtrlF3 + 2, 364},
    {KeyF6, KeyShiftF3 + 3, KeyCtrlF3 + 3, 365},
    {KeyF7, KeyShiftF3 + 4, KeyCtrlF3 + 4, 366},
    {KeyF8, KeyShiftF3 + 5, KeyCtrlF3 + 5, 367},
    {KeyF9, KeyShiftF3 + 6, KeyCtrlF3 + 6, 368},
    {KeyF10, KeyShiftF3 + 7, KeyCtrlF3 + 7, 369},
    {KeyF11, 391, 393, 395},
    {KeyF12, 392, 394, 396},
    {KeyHome, KeyHome, KeyCtrlHome, 407},
    {KeyUp, KeyUp, 397, 408},
    {KeyPgUp, KeyPgUp, KeyCtrlPgUp, 409},
    {KeyLeft, KeyLeft, KeyCtrlLeft, 411},
    {KeyRight, KeyRight, KeyCtrlRight, 413},
    {KeyEnd, KeyEnd, KeyCtrlEnd, 415},
    {KeyDown, KeyDown, 401, 416},
    {KeyPgDn, KeyPgDn, KeyCtrlPgDn, 417},
    {KeyInsert, KeyInsert, 402, 418},
    {KeyDel, KeyDel, 403, 419},
    {KeyTab, 271, 404, 421},
};

// Alt with a character key: the PC scan code of that key, by the character it types.
struct AltRow {
  const char* characters;
  uint8_t firstScanCode;  // scan code of the first character; the others follow in order
};

constexpr AltRow AltRows[] = {
    {"qwertyuiop", 0x10}, {"asdfghjkl", 0x1E}, {"zxcvbnm", 0x2C}, {"1234567890-=", 0x78},
    {"[]", 0x1A},         {";'`", 0x27},       {"\\", 0x2B},      {",./", 0x33},
    {"\x7f", 0x0E},       {"\x08", 0x0E},      {"\r", 0x1C},      {"\t", 0xA5},
};

// Scan codes of Alt + each ASCII character, 0 where the PC has none.
std::array<uint8_t, 128> BuildAltScanCodes() {
  std::array<uint8_t, 128> codes{};
  for (const AltRow& row : AltRows) {
    for (int i = 0; row.characters[i] != 0; ++i) {
      const auto c = static_cast<unsigned char>(row.characters[i]);
      codes[c] = static_cast<uint8_t>(row.firstScanCode + i);
      if (c >= 'a' && c <= 'z') codes[c - 32] = codes[c];
    }
  }
  return codes;
}

// The Alt key code for ASCII character c, or NoKey.
KeyCode AltKeyFor(uint8_t c) {
  static const std::array<uint8_t, 128> AltScanCodes = BuildAltScanCodes();
  if (c >= 128 || AltScanCodes[c] == 0) return NoKey;
  return static_cast<KeyCode>(256 + AltScanCodes[c]);
}

// Single bytes whose key code is not the byte itself.
struct ByteKey {
  uint8_t byte;
  KeyCode key;
};

constexpr ByteKey ByteKeys[] = {
    {0x00, KeyCtrlAt},
    {0x08, KeyCtrlBackspace},  // terminals that send ^H for Backspace send it for Ctrl-Backspace
    {0x0A, KeyEnter},
    {0x7F, KeyBackspace},
};

KeyCode KeyForByte(uint8_t b) {
  for (const ByteKey& row : ByteKeys)
    if (row.byte == b) return row.key;
  return b;
}

// The PC's code for key with the shift state `shift`.
KeyCode ModifiedCode(KeyCode key, uint8_t shift) {
  for (const ModifiedKey& row : ModifiedKeys) {
    if (row.key != key) continue;
    if (shift & ShiftAlt) return row.alt;
    if (shift & ShiftCtrl) return row.ctrl;
    if (shift & (ShiftLeft | ShiftRight)) return row.shifted;
    return key;
  }
  return key;
}

// The shift state an xterm modifier parameter stands for.
uint8_t ModifierShift(int parameter) {
  const int bits = parameter - 1;
  uint8_t shift = 0;
  if (bits & 1) shift |= ShiftLeft;
  if (bits & 2) shift |= ShiftAlt;
  if (bits & 4) shift |= ShiftCtrl;
  return shift;
}

// One sequence of the expanded table.
struct SequenceEntry {
  std::string sequence;
  KeyEvent key;
};

// Adds one concrete sequence with the code the PC gives for its key and shift state.
void AddEntry(std::vector<SequenceEntry>& entries, std::string sequence, KeyCode key,
              uint8_t shift) {
  const KeyCode code = key == NoKey ? NoKey : ModifiedCode(key, shift);
  entries.push_back({std::move(sequence), {code, shift}});
}

// The table with every '_' replaced by the modifier digits 1..8, sorted for lookup.
std::vector<SequenceEntry> ExpandSequenceRows() {
  std::vector<SequenceEntry> entries;
  for (const SequenceRow& row : SequenceRows) {
    const std::string pattern = row.sequence;
    const size_t hole = pattern.find('_');
    if (hole == std::string::npos) {
      AddEntry(entries, pattern, row.key, row.shift);
      continue;
    }
    for (int modifier = 1; modifier <= 8; ++modifier) {
      std::string sequence = pattern;
      sequence[hole] = static_cast<char>('0' + modifier);
      AddEntry(entries, sequence, row.key, row.shift | ModifierShift(modifier));
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const SequenceEntry& a, const SequenceEntry& b) { return a.sequence < b.sequence; });
  return entries;
}

// The expanded table entry for exactly `sequence`, or nullptr.
const SequenceEntry* FindSequence(std::string_view sequence) {
  static const std::vector<SequenceEntry> Entries = ExpandSequenceRows();
  const auto it = std::lower_bound(
      Entries.begin(), Entries.end(), sequence,
      [](const SequenceEntry& entry, std::string_view s) { return entry.sequence < s; });
  return (it != Entries.end() && it->sequence == sequence) ? &*it : nullptr;
}

// Terminals that report Meta (or more) in the modifier send parameters above 8; the key is the
// same as with the modifier's Shift/Alt/Ctrl bits alone.
const SequenceEntry* FindWithoutExtraModifiers(std::string_view sequence) {
  const size_t finalAt = sequence.size() - 1;
  size_t start = sequence.find_last_of(";O", finalAt - 1);
  if (start == std::string_view::npos || start < 1) return nullptr;
  ++start;
  int parameter = 0;
  for (size_t i = start; i < finalAt; ++i) {
    const char c = sequence[i];
    if (c < '0' || c > '9' || parameter > 255) return nullptr;
    parameter = parameter * 10 + (c - '0');
  }
  if (parameter < 9) return nullptr;
  std::string reduced(sequence.substr(0, start));
  reduced += static_cast<char>('1' + ((parameter - 1) & 7));
  reduced += sequence[finalAt];
  return FindSequence(reduced);
}

DecodeResult Complete(DecodedKey& out, KeyCode code, uint8_t shift, size_t length) {
  out = {{code, shift}, length};
  return DecodeResult::Complete;
}

DecodeResult Drop(DecodedKey& out, size_t length) {
  out = {{NoKey, 0}, length};
  return DecodeResult::Invalid;
}

DecodeResult Partial(DecodedKey& out) {
  out = {{NoKey, 0}, 0};
  return DecodeResult::Partial;
}

// The extent of an escape sequence: Complete with its length, Partial, or Invalid with the
// bytes to drop.
struct Extent {
  DecodeResult result;
  size_t length;
};

bool IsFinalByte(uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}

// ESC [ parameters intermediates final, the console's ESC [ [ letter, and rxvt's '$' ending.
// A byte that cannot occur inside ends the broken sequence before it, so that it is read anew.
Extent ScanCsi(const uint8_t* bytes, size_t n) {
  if (n > 2 && bytes[2] == '[') {
    if (n < 4) return {DecodeResult::Partial, 0};
    return IsFinalByte(bytes[3]) ? Extent{DecodeResult::Complete, 4}
                                 : Extent{DecodeResult::Invalid, 3};
  }
  size_t i = 2;
  for (; i < n && i < LongestKeySequence; ++i) {
    const uint8_t b = bytes[i];
    if (b == '$' || IsFinalByte(b)) return {DecodeResult::Complete, i + 1};
    if (b < 0x20 || b > 0x3F) return {DecodeResult::Invalid, i};
  }
  if (i >= LongestKeySequence) return {DecodeResult::Invalid, i};
  return {DecodeResult::Partial, 0};
}

// ESC O final, and the older ESC O modifier final.
Extent ScanSs3(const uint8_t* bytes, size_t n) {
  if (n < 3) return {DecodeResult::Partial, 0};
  if (IsFinalByte(bytes[2])) return {DecodeResult::Complete, 3};
  if (bytes[2] < '0' || bytes[2] > '9') return {DecodeResult::Invalid, 2};
  if (n < 4) return {DecodeResult::Partial, 0};
  return IsFinalByte(bytes[3]) ? Extent{DecodeResult::Complete, 4}
                               : Extent{DecodeResult::Invalid, 3};
}

// A byte xterm sends for Alt-letter when it sets bit 7 of the letter (Alt-p is 0xF0), in a
// locale that is not UTF-8; any other byte with bit 7 set is no key.
DecodeResult DecodeMetaByte(uint8_t b, DecodedKey& out) {
  const uint8_t letter = b & 0x7F;
  const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  return isLetter ? Complete(out, AltKeyFor(letter), 0, 1) : Drop(out, 1);
}

// A UTF-8 character: a character of code page 437's upper half, or dropped. Alt-letter never
// comes this way: xterm's eight-bit meta in a UTF-8 locale is the same bytes as a typed Latin-1
// letter (Alt-i and é are both C3 A9), and the letter is what a person types far more often.
DecodeResult DecodeUtf8(const uint8_t* bytes, size_t n, DecodedKey& out) {
  if (bytes[0] < 0x80) return Drop(out, 1);
  const Utf8Char c = DecodeUtf8Char(bytes, n);
  if (c.result == Utf8Char::Invalid) return Drop(out, c.length);
  if (c.result == Utf8Char::Partial) return Partial(out);
  // Characters the screen shows as 1..31 or 127 would arrive as control keys; they are dropped.
  const int code = UnicodeToCp437(c.codePoint);
  if (code < 128) return Drop(out, c.length);
  return Complete(out, static_cast<KeyCode>(code), 0, c.length);
}

// The mouse reports the program asks for (xterm's reports of button presses): the event each
// button number stands for once its modifier bits are taken off. A release, a motion and every
// other button are no event.
struct MouseButtonRow {
  int button;
  KeyCode event;
};

constexpr MouseButtonRow MouseButtons[] = {
    {0, KeyLeftClick},
    {64, KeyWheelUp},
    {65, KeyWheelDown},
};

// The modifier bits of a report's button number, and the shift state each stands for.
struct MouseModifierRow {
  int bit;
  uint8_t shift;
};

constexpr MouseModifierRow MouseModifiers[] = {{4, ShiftLeft}, {8, ShiftAlt}, {16, ShiftCtrl}};

constexpr int LargestMouseCell = 32767;  // a cell number beyond it is no report of a real screen

// The SGR form ESC [ < button ; column ; row, ended by M for a press and m for a release.
constexpr std::string_view SgrMouseIntroducer = "\033[<";
// The older form of terminals that know no SGR reports (GNU screen 4): ESC [ M and three bytes,
// each 32 + the button number, the column and the row.
constexpr std::string_view X10MouseIntroducer = "\033[M";
constexpr size_t X10MouseLength = 6;
constexpr int X10Offset = 32;

// The event of a report: button, cell and whether it is a press; dropped when it stands for none.
DecodeResult MouseEvent(int button, int column, int row, bool press, size_t length,
                        DecodedKey& out) {
  if (!press || column < 1 || row < 1 || column > LargestMouseCell || row > LargestMouseCell)
    return Drop(out, length);
  uint8_t shift = 0;
  for (const MouseModifierRow& modifier : MouseModifiers) {
    if ((button & modifier.bit) == 0) continue;
    shift |= modifier.shift;
    button &= ~modifier.bit;
  }
  for (const MouseButtonRow& known : MouseButtons) {
    if (known.button != button) continue;
    out = {{known.event, shift, static_cast<int16_t>(column), static_cast<int16_t>(row)}, length};
    return DecodeResult::Complete;
  }
  return Drop(out, length);
}

// The numbers of an SGR report between its introducer and its final byte: three, split by ';'.
bool ReadMouseNumbers(std::string_view text, int (&numbers)[3]) {
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (at >= text.size() || text[at] != ';') return false;
      ++at;
    }
    const size_t start = at;
    long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
      if ((value = value * 10 + (text[at] - '0')) > LargestMouseCell) return false;
    if (at == start) return false;
    numbers[i] = static_cast<int>(value);
  }
  return at == text.size();
}

// ESC [ < ... M or m, a whole CSI sequence.
DecodeResult DecodeSgrMouse(std::string_view sequence, DecodedKey& out) {
  const char finalByte = sequence.back();
  int numbers[3] = {};
  const std::string_view body =
      sequence.substr(SgrMouseIntroducer.size(), sequence.size() - SgrMouseIntroducer.size() - 1);
  if ((finalByte != 'M' && finalByte != 'm') || !ReadMouseNumbers(body, numbers))
    return Drop(out, sequence.size());
  return MouseEvent(numbers[0], numbers[1], numbers[2], finalByte == 'M', sequence.size(), out);
}

// ESC [ M and its three bytes. A release is button 3 there.
DecodeResult DecodeX10Mouse(const uint8_t* bytes, size_t n, DecodedKey& out) {
  if (n < X10MouseLength) return Partial(out);
  const int button = bytes[3] - X10Offset;
  if (button < 0) return Drop(out, X10MouseLength);
  return MouseEvent(button, bytes[4] - X10Offset, bytes[5] - X10Offset, true, X10MouseLength, out);
}

// Whether bytes[0..n) begin with `introducer`.
bool StartsWith(const uint8_t* bytes, size_t n, std::string_view introducer) {
  return n >= introducer.size() &&
         std::string_view(reinterpret_cast<const char*>(bytes), introducer.size()) == introducer;
}

// ESC [ ... and ESC O ...: a key of the table, a mouse report, or dropped.
DecodeResult DecodeSequence(const uint8_t* bytes, size_t n, DecodedKey& out) {
  if (StartsWith(bytes, n, X10MouseIntroducer)) return DecodeX10Mouse(bytes, n, out);
  const Extent extent = bytes[1] == '[' ? ScanCsi(bytes, n) : ScanSs3(bytes, n);
  if (extent.result == DecodeResult::Partial) return Partial(out);
  if (extent.result == DecodeResult::Invalid) return Drop(out, extent.length);
  const std::string_view sequence(reinterpret_cast<const char*>(bytes), extent.length);
  if (StartsWith(bytes, extent.length, SgrMouseIntroducer)) return DecodeSgrMouse(sequence, out);
  const SequenceEntry* entry = FindSequence(sequence);
  if (entry == nullptr) entry = FindWithoutExtraModifiers(sequence);
  if (entry == nullptr || entry->key.code == NoKey) return Drop(out, extent.length);
  return Complete(out, entry->key.code, entry->key.shift, extent.length);
}

// Everything that begins with ESC.
DecodeResult DecodeEscape(const uint8_t* bytes, size_t n, DecodedKey& out, HighBytes high) {
  if (n == 1) return Partial(out);
  const uint8_t next = bytes[1];
  if (next == '[' || next == 'O') return DecodeSequence(bytes, n, out);
  // Esc pressed twice: the first is a key of its own.
  if (next == Esc) return Complete(out, KeyEsc, 0, 1);
  // Alt with a character outside ASCII: no PC key; the whole character goes.
  if (next >= 0x80 && high == HighBytes::EightBitMeta) return Drop(out, 2);
  if (next >= 0x80) {
    DecodedKey inner{};
    if (DecodeUtf8(bytes + 1, n - 1, inner) == DecodeResult::Partial) return Partial(out);
    return Drop(out, 1 + inner.length);
  }
  const KeyCode alt = AltKeyFor(next);
  return alt == NoKey ? Drop(out, 2) : Complete(out, alt, 0, 2);
}

}  // namespace

DecodeResult DecodeKey(const uint8_t* bytes, size_t n, DecodedKey& out, HighBytes high) {
  if (bytes[0] == Esc) return DecodeEscape(bytes, n, out, high);
  if (bytes[0] < 0x80) return Complete(out, KeyForByte(bytes[0]), 0, 1);
  if (high == HighBytes::EightBitMeta) return DecodeMetaByte(bytes[0], out);
  return DecodeUtf8(bytes, n, out);
}

DecodedKey DecodeAfterTimeout(const uint8_t* bytes, size_t n, HighBytes high) {
  DecodedKey out{};
  if (DecodeKey(bytes, n, out, high) != DecodeResult::Partial) return out;
  if (bytes[0] == Esc && n == 1) return {{KeyEsc, 0}, 1};
  // Alt-[ and Alt-O send the introducers of the longer sequences alone.
  if (bytes[0] == Esc && n == 2) return {{AltKeyFor(bytes[1]), 0}, 2};
  return {{NoKey, 0}, n};
}

std::vector<std::string> KnownKeySequences() {
  std::vector<std::string> sequences;
  for (const SequenceEntry& entry : ExpandSequenceRows()) sequences.push_back(entry.sequence);
  return sequences;
}
