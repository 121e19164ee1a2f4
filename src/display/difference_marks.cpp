#include "display/difference_marks.h"

#include "ui/keyboard.h"

void ToggleDifferenceMarks() {
  Beep();
}
