// The presenter: the only code that sends the screen to the terminal.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Sends what changed in video memory since the last frame, and the cursor, in one write.
void PresentFrame();
// Presents a frame when the last one is older than ~30 ms (called from the key-waiting test).
void PresentIfDue();
// Forgets the frame last sent so that the next frame repaints every cell (resize, SIGCONT).
void InvalidateFrame();

// Builds the bytes that turn the `previous` frame into the `next` one (both VideoBytes long;
// previous nullptr: every cell is sent), drawing the top-left `cols` x `rows` cells, with the
// cursor left at (cursorX, cursorY), 1-based screen coordinates (hidden when outside), starting
// from an unknown terminal cursor and attribute. Pure: used by PresentFrame and by tests that
// measure the bytes sent.
std::string BuildFrameUpdate(const unsigned char* previous, const unsigned char* next, int rows,
                             int cursorX, int cursorY, bool blinkPhaseOn, int cols = 80);

// The terminal's size now: the presenter draws what fits (the top-left 80 x rows at most).
void SetPresentArea(int rows, int cols);
// Milliseconds until blinking cells of the frame last sent change phase; -1 when it has none.
int MsUntilBlinkToggle();
// The SGR sequence that changes the terminal's attribute from `from` (-1 unknown) to the PC
// attribute `to`.
std::string AttributeChange(int from, uint8_t to);

// The bytes written for one frame update: inside the synchronized-output mode (terminals that do
// not know it ignore it), with the cursor hidden while the cells are written and shown after them
// when `cursorShownAfter`.
std::string FrameEnvelope(const std::string& update, bool cursorShownAfter);

// UTF-8 for a code page 437 byte as the terminal shows it (0 and 255 as a space).
const char* Cp437ToUtf8(unsigned char code);
// For a terminal whose character set is not UTF-8: glyphs outside ASCII go out as ASCII stand-ins
// (box lines as "-", "|", "+", "=", any other as ".") so that the screen stays readable.
void UseAsciiGlyphs(bool asciiOnly);
