// I: the bytes under the byte cursors read as numbers, in boxes beside the current rows (hex
// view). The byte-cursor and row keys move the cursors while they are open; Esc closes them.
#pragma once

#include "windows/pair_context.h"

void CursorValuesCommand(const PairContext& pair);
