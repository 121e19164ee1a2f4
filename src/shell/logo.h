// The banner shown at start ("Welcome") and at the end ("Goodbye").
#pragma once
#include <string>

void ShowLogo(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title);
