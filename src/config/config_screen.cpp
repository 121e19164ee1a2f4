#include "config/config_screen.h"

#include <cstdint>
#include <string>

#include "base/geometry.h"
#include "base/settings.h"
#include "config/config_file.h"
#include "config/ignore_list.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "ui/help.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace {

// The title and instructions boxes and every text in them: light grey on black.
constexpr int PlainFore = 7;
constexpr int PlainBack = 0;

const std::string TitleBoxTitle = std::string(7, '\xCD') + "[ Mirrorpane ]";
constexpr const char* TitleText = "    Configuration Function";
const std::string InstructionsTitle =
    "[ Instructions ]" + std::string(28, '\xCD') + "[ F1 for Help ]";

// The instructions box. Every position below is inside it: (x, y) is screen column x + 10, row
// y + 9. The values are written through a window that takes in the box's right and bottom
// borders, so that the last one written can never scroll the box; it ends with the box, on the
// last row of the smallest screen.
constexpr int InstructionsLeft = 10, InstructionsTop = 9;
constexpr int InstructionsRight = 70, InstructionsBottom = 24;
constexpr int ValuesRight = InstructionsRight, ValuesBottom = InstructionsBottom;

// A fixed text or a value and where it stands.
struct PlacedText {
  int x, y;
  const char* text;
};

constexpr PlacedText InstructionTexts[] = {
    {5, 1, "Change text colors:  [F]oreground   [B]ackground"},
    {5, 2, "Change HiLi colors:  [Ctl][F]orgnd [Ctl][B]ckgnd"},
    {5, 4, "  WordStar(tm) (strip Hi bits) mode:  [O]ff"},
    {5, 5, "                   [H]ighlight Mode:"},
    {5, 6, "                Toggle [V]ideo Mode:  "},
    {5, 7, "            Toggle [S]crolling Mode:  "},
    {5, 8, "            Toggle He[x]/ASCII Mode:  "},
    {4, 9, "Toggle 24/80-[C]har Hex Display Mode:  "},
    {5, 10, "[F10-Edit] Set Ignore b[L]anks Mode:  "},
    {2, 11, "Ignore: [                                               ]"},
    {4, 12, "Hex Mode Toggle show s[P]ecial chars:  "},
    {5, 13, "                Toggle [N]oisy beep:  "},
    {5, 14, "[W]rite Configuration file   [Esc] Exit, No Save"},
};

// The visible part of IgnoreText between the brackets of the "Ignore:" line.
constexpr int IgnoreFieldX = 11, IgnoreFieldY = 11;
constexpr size_t IgnoreFieldWidth = 47;

// An on/off setting as the value column shows it.
struct FlagValue {
  int x, y;
  const bool* flag;
  const char* on;
  const char* off;
};

const FlagValue FlagValues[] = {
    {46, 4, &Modes.WordStarMode, "n ", "ff"},  // completes "[O]n" or "[O]ff"
    {43, 6, &Modes.SlowVideo, "Slow", "Fast"},
    {43, 7, &Modes.ParallelScroll, "Parallel", "Opposite"},
    {43, 8, &Modes.AsciiMode, "ASCII", "Hex  "},
    {43, 10, &Modes.IgnoreChars, "Ignore   ", "Recognize"},
    {43, 12, &Modes.ShowSpecialChars, "Show Chars", "Show [.]  "},
    {43, 13, &Modes.BellOn, "Bell sounds    ", "No Bell (Quiet)"},
};

constexpr int HiliteModeX = 43, HiliteModeY = 5;
constexpr int HexWidthX = 43, HexWidthY = 9;
constexpr const char* HexWidthUnit = " Characters";

// HiliteMode values (0 flashing, 1 reversed, 2 normal), the order in which H steps through them,
// and their names on the screen.
constexpr int FlashingMode = 0;
constexpr int HiliteModeCount = 3;
constexpr const char* HiliteModeNames[HiliteModeCount] = {"Flashing", "Reversed", " Normal "};

constexpr int FlashingBit = 16;  // set in a foreground colour, the text blinks
constexpr int ForeMask = 15;     // foreground colours 0..15
constexpr int BackMask = 7;      // background colours 0..7
constexpr int BrightBit = 8;     // the bright half of the foreground colours

constexpr int ShortHexWidth = 24;
constexpr int LongHexWidth = 80;

// One of the two sample windows, whose colours F and B change while it is active.
struct SampleWindow {
  int x1, y1, x2, y2;  // the box; the window is its interior
  const char* title;
  SettingsIndex fore, back;
  const char* hint;  // the way to the other window, at (2, 2) inside
};

enum SampleIndex : int { MainSample = 0, HelpSample = 1 };

constexpr SampleWindow Samples[] = {
    {5, 4, 35, 8, "[ Main Screen ]", MainForeEntry, MainBackEntry, "[\x1A] to move to Help window"},
    {45, 4, 75, 8, "[ Help Screen ]", HelpForeEntry, HelpBackEntry,
     "[\x1B] to move to Main window"},
};
constexpr int HintX = 2, HintY = 2;

// What follows a handled key.
enum class Next { Stay, SwitchWindow, Leave };

SampleIndex Active = MainSample;  // the sample window the keys work on
uint8_t ExitKey = 0;              // low byte of the last accepted key

int Colour(SettingsIndex entry) {
  return SettingsBlock[entry].value[0];
}

// Writes text at (x, y) of the current window.
void WriteAt(int x, int y, const std::string& text) {
  GotoXY(x, y);
  WriteText(text);
}

// The first characters of IgnoreText that fit the field, padded with blanks.
std::string IgnoreField() {
  std::string field = Modes.IgnoreText.substr(0, IgnoreFieldWidth);
  field.resize(IgnoreFieldWidth, ' ');
  return field;
}

// The current value of every setting next to its key in the instructions box.
void ShowConfigValues() {
  SaveWindowState();
  SetWindow(InstructionsLeft + 1, InstructionsTop + 1, ValuesRight, ValuesBottom);
  SetTextColor(PlainFore);
  SetTextBackground(PlainBack);
  for (const FlagValue& v : FlagValues) WriteAt(v.x, v.y, *v.flag ? v.on : v.off);
  WriteAt(HexWidthX, HexWidthY, std::to_string(Modes.HexWidth) + HexWidthUnit);
  WriteAt(IgnoreFieldX, IgnoreFieldY, IgnoreField());
  UseHiliteColours();
  WriteAt(HiliteModeX, HiliteModeY, HiliteModeNames[Modes.HiliteMode]);
  RestoreWindowState();
}

// The title box, the empty Help sample, the Main sample and the instructions with their texts.
void DrawConfigScreen() {
  ExplodeBox(24, 1, 55, 3, TitleBoxTitle, PlainFore, PlainBack);
  WriteAt(1, 1, TitleText);
  for (SampleIndex s : {HelpSample, MainSample}) {
    const SampleWindow& w = Samples[s];
    ExplodeBox(w.x1, w.y1, w.x2, w.y2, w.title, Colour(w.fore), Colour(w.back));
  }
  ExplodeBox(InstructionsLeft, InstructionsTop, InstructionsRight, InstructionsBottom,
             InstructionsTitle, PlainFore, PlainBack);
  for (const PlacedText& t : InstructionTexts) WriteAt(t.x, t.y, t.text);
  WriteAt(IgnoreFieldX, IgnoreFieldY, IgnoreField());
}

// Makes the sample window's interior the current window in its colours, cleared.
void OpenSampleInterior(const SampleWindow& w) {
  SetWindow(w.x1 + 1, w.y1 + 1, w.x2 - 1, w.y2 - 1);
  SetTextColor(Colour(w.fore));
  SetTextBackground(Colour(w.back));
  ClrScr();
}

// The active sample opened again in the colours just chosen, the values and the hint.
void DrawActiveSample() {
  const SampleWindow& w = Samples[Active];
  ExplodeBox(w.x1, w.y1, w.x2, w.y2, w.title, Colour(w.fore), Colour(w.back));
  OpenSampleInterior(w);
  ShowConfigValues();
  WriteAt(HintX, HintY, w.hint);
}

// One step of a colour within `mask`, stepping once more to stay apart from `other`.
int StepColour(int colour, int mask, int other) {
  int next = (colour + 1) & mask;
  if (next == other) next = (next + 1) & mask;
  return next;
}

Next StepForeground() {
  const SampleWindow& w = Samples[Active];
  SetColourEntry(w.fore, StepColour(Colour(w.fore), ForeMask, Colour(w.back)));
  return Next::Stay;
}

Next StepBackground() {
  const SampleWindow& w = Samples[Active];
  SetColourEntry(w.back, StepColour(Colour(w.back), BackMask, Colour(w.fore)));
  return Next::Stay;
}

// The highlight foreground keeps blinking while the highlight mode is flashing.
Next StepHiliteForeground() {
  int fore = StepColour(HiliteFore(), ForeMask, HiliteBack());
  if (Modes.HiliteMode == FlashingMode) fore += FlashingBit;
  SetColourEntry(HiliteForeEntry, fore);
  return Next::Stay;
}

// Compared with the whole foreground, so a blinking one never pushes the background on.
Next StepHiliteBackground() {
  SetColourEntry(HiliteBackEntry, StepColour(HiliteBack(), BackMask, HiliteFore()));
  return Next::Stay;
}

// The highlight colours swap; a foreground that was bright or blinking gives a bright one.
void MakeHiliteReversed() {
  const int oldFore = HiliteFore();
  const int oldBack = HiliteBack();
  SetColourEntry(HiliteBackEntry, oldFore & BackMask);
  SetColourEntry(HiliteForeEntry, oldBack + (oldFore > ForeMask / 2 ? BrightBit : 0));
}

void KeepHiliteColours() {}

// What entering each highlight mode does to the highlight colours, by mode.
constexpr void (*EnterHiliteMode[HiliteModeCount])() = {MakeHiliteFlashing, MakeHiliteReversed,
                                                        KeepHiliteColours};

// Normal, flashing, reversed, normal again.
Next CycleHiliteMode() {
  Modes.HiliteMode = (Modes.HiliteMode + 1) % HiliteModeCount;
  EnterHiliteMode[Modes.HiliteMode]();
  return Next::Stay;
}

Next ToggleHexWidth() {
  Modes.HexWidth = Modes.HexWidth == ShortHexWidth ? LongHexWidth : ShortHexWidth;
  return Next::Stay;
}

// The configuration help page over a saved screen.
Next ConfigHelp() {
  SaveScreen();
  ShowHelp(Console.ConfigActive ? 1 : 0);
  RestoreScreen();
  return Next::Stay;
}

Next EditIgnoreSet() {
  SaveScreen();
  EditIgnoreList(Modes.IgnoreSet, Modes.IgnoreText);
  RestoreScreen();
  return Next::Stay;
}

Next MoveRight() {
  if (Active == MainSample) return Next::SwitchWindow;
  Beep();
  return Next::Stay;
}

Next MoveLeft() {
  if (Active == HelpSample) return Next::SwitchWindow;
  Beep();
  return Next::Stay;
}

Next Leave() {
  return Next::Leave;
}

// A key that inverts an on/off setting.
struct ToggleKey {
  KeyCode key;
  bool* flag;
};

const ToggleKey Toggles[] = {
    {'O', &Modes.WordStarMode},     {'X', &Modes.AsciiMode}, {'L', &Modes.IgnoreChars},
    {'P', &Modes.ShowSpecialChars}, {'N', &Modes.BellOn},    {'S', &Modes.ParallelScroll},
    {'V', &Modes.SlowVideo},
};

struct ConfigKey {
  KeyCode key;
  Next (*run)();
};

constexpr KeyCode KeyCtrlB = 2;
constexpr KeyCode KeyCtrlF = 6;

// The other keys of the screen; every key in neither table beeps.
constexpr ConfigKey ConfigKeys[] = {
    {'F', StepForeground},
    {'B', StepBackground},
    {KeyCtrlF, StepHiliteForeground},
    {KeyCtrlB, StepHiliteBackground},
    {'H', CycleHiliteMode},
    {'C', ToggleHexWidth},
    {KeyF1, ConfigHelp},
    {'?', ConfigHelp},
    {'/', ConfigHelp},
    {KeyF10, EditIgnoreSet},
    {KeyRight, MoveRight},
    {KeyLeft, MoveLeft},
    {'W', Leave},
    {KeyEsc, Leave},
};

// Reads keys until one of the screen's keys comes, beeping at the others, and carries it out.
Next HandleKey() {
  for (;;) {
    const KeyCode key = UpcaseKey(GetKey());
    for (const ToggleKey& t : Toggles)
      if (t.key == key) {
        ExitKey = static_cast<uint8_t>(key & 0xFF);
        *t.flag = !*t.flag;
        return Next::Stay;
      }
    for (const ConfigKey& k : ConfigKeys)
      if (k.key == key) {
        ExitKey = static_cast<uint8_t>(key & 0xFF);
        return k.run();
      }
    Beep();
  }
}

// One sample window's loop: a pass per key until the other window is wanted or the screen left.
Next RunSampleLoop() {
  Next next;
  do {
    DrawActiveSample();
    next = HandleKey();
  } while (next == Next::Stay);
  return next;
}

}  // namespace

// The whole screen; on return the colours are the main ones and W has written the file.
void ConfigScreen() {
  Modes.IgnoreText = FormatIgnoreSet(Modes.IgnoreSet);
  DrawConfigScreen();
  Active = MainSample;
  // The inactive sample window stays empty; the Main one keeps its contents when left from.
  for (;;) {
    const Next next = RunSampleLoop();
    if (next == Next::Leave && Active == MainSample) break;
    OpenSampleInterior(Samples[Active]);
    if (next == Next::Leave) break;
    Active = Active == MainSample ? HelpSample : MainSample;
  }
  UseMainColours();
  if (ExitKey == 'W') WriteConfig();
}
