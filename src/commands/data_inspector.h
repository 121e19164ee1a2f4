// I: a box that reads the bytes under both byte cursors as numbers (hex view).
#pragma once

#include "windows/pair_context.h"

void DataInspectorCommand(const PairContext& pair);
