// The program's version, as every screen and --version show it.
#pragma once

constexpr const char* ProgramVersion = "1.2";
