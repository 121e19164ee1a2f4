/*
 * Answers the command with a beep in every view; the pair goes unread.
 */
#include "commands/data_inspector.h"

#include "ui/keyboard.h"

void DataInspectorCommand(const PairContext&) {
  Beep();
}
