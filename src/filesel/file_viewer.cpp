#include "filesel/file_viewer.h"

// Placeholder until the viewer lands.
void ViewTextFile(const std::string&, int) {}
