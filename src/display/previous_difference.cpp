#include "display/previous_difference.h"

#include "ui/keyboard.h"

void PreviousMismatch(const PairContext&) {
  Beep();
}
