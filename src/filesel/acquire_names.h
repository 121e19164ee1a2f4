// Obtaining two usable file names from the command line's entries.
#pragma once
#include <string>

// Checks both names (file 2 is not needed in single-file mode); on return either both are usable
// (file 1 as an absolute path) or `cancelled` is set.
void AcquireFileNames(std::string& fileOne, std::string& fileTwo, bool& cancelled);
