// Shows a text file in screenfuls inside the pick list's box.
#pragma once
#include <string>

// Shows `name` `pageHeight` - 1 lines at a time (the pick list passes 16, 15 on the smallest
// screen) until its end or Esc.
void ViewTextFile(const std::string& name, int pageHeight);
