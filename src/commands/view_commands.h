// The commands that change what is shown: zoom, shell, text/hex, hex width, top, align, rows,
// and the configuration screen.
#pragma once
#include "windows/file_window.h"

void ZoomCommand();
void ShellCommand();
void ToggleViewCommand();
// Reopens both files from their start in the view now set, with its note when `announce`.
void ReloadInView(bool announce);
// The configuration screen; afterwards a reload when the view or the hex row width changed.
void ConfigCommand();
void HexWidthCommand();
void TopCommand();
// Moves mover's current row forward to leader's; moverNumber names the mover in the message.
void AlignFiles(FileWindow& mover, FileWindow& leader, int moverNumber);
void ScreenRowsCommand();
