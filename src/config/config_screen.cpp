#include "config/config_screen.h"

// Placeholder until the configuration screen lands.
void ConfigScreen() {}
