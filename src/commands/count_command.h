// "#": the count and map of the differences of the pair as it stands aligned.
#pragma once
#include "windows/block_scan.h"

void CountCommand(const ScanKnobs& knobs = ScanKnobs{});
