// Moving a window's current row by a row or a page, and the hex byte cursor.
#pragma once
#include "windows/file_window.h"

// PageRows: rows - 5 zoomed, PaneRows - 1 in the two-pane view.
int PageRows();

void LineBack(FileWindow& w);
void LineForward(FileWindow& w);
void PageBack(FileWindow& w);
void PageForward(FileWindow& w);
void CursorLeft(FileWindow& w);
void CursorRight(FileWindow& w);
void RedrawCurrentHexRow(FileWindow& w);
