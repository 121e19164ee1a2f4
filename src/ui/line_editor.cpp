#include "ui/line_editor.h"

// Placeholder until the editor lands: gives the text back unchanged, as if Enter was pressed.
void EditLine(std::string& text, int fieldWidth, bool& escaped) {
  (void)text;
  (void)fieldWidth;
  escaped = false;
}
