#include "config/config_file.h"

// Placeholders until the configuration file lands.
int LoadConfig(const std::string&) {
  return 0;
}
void WriteConfig() {}
