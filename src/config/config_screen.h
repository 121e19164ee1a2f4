// The configuration screen: colours and modes changed in place, W writes them.
#pragma once

// Runs the screen until W (which writes the file) or Esc; the caller sets ConfigActive.
void ConfigScreen();
