// The commands that change what is shown: zoom, shell, text/hex, hex width, top, align, rows.
#pragma once
#include <string>

#include "windows/file_window.h"

void ZoomCommand(const std::string& name1, const std::string& name2);
void ShellCommand(const std::string& name1, const std::string& name2);
void ToggleViewCommand();
void HexWidthCommand();
void TopCommand();
// Moves mover's current row forward to leader's; moverNumber names the mover in the message.
void AlignFiles(FileWindow& mover, FileWindow& leader, int moverNumber, const std::string& name1,
                const std::string& name2);
void ScreenRowsCommand(const std::string& name1, const std::string& name2);
