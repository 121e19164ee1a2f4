#include "commands/difference_list.h"

#include "ui/keyboard.h"

void DifferenceListCommand(const PairContext&) {
  Beep();
}
