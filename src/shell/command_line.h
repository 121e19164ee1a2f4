// Taking the command line apart, and choosing text or hex view from the files' first bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// --help or --version: the answer on standard output instead of a run.
enum class InformationSwitch : uint8_t { None, Help, Version };
// The view a switch sets whatever the configuration and the toggles say.
enum class ViewSwitch : uint8_t { None, Text, Hex, Hex80 };
// The ignoring (the B key's setting) a switch sets whatever the configuration says.
enum class IgnoreSwitch : uint8_t { None, On, Off };

// The command line read whole before anything else happens. A dash switch is a switch wherever
// it stands before "--", unless it names an existing file or directory; the DOS forms ("/x",
// "name/w") and the names go into the name table, which takes them as the program always has.
struct CommandLine {
  std::string refused;    // why the command line cannot run ("unknown switch: -q"), or ""
  bool helpHint = false;  // a line pointing to --help follows the refusal (a switch was wrong)
  InformationSwitch information = InformationSwitch::None;  // when it comes before a refusal
  bool report = false;                       // --report or --count: differences to stdout
  bool countOnly = false;                    // --count: only their totals
  bool realign = false;                      // --realign
  std::string asked;                         // the switch that asked for the report
  std::string letters;                       // the toggles (x w 1 4), dash forms first
  ViewSwitch view = ViewSwitch::None;        // the last of --text, --hex and --hex80
  IgnoreSwitch ignore = IgnoreSwitch::None;  // the last of --ignore and --no-ignore
  std::string configFile;                    // --config FILE, instead of the one found
  bool noConfig = false;                     // --no-config: the built-in settings only
  bool ignoreCase = false;                   // --ignore-case: letters compare without case
  std::vector<std::string> patterns;         // --ignore-pattern RE, each: left out of rows
  bool stripTrailingCr = false;              // --strip-trailing-cr: the report takes CR LF as LF
  int parameters = 0;  // the arguments, at most six: with fewer than two, "Too few Filenames"
  int names = 0;       // the names left in the name table after the switches
  std::string name1;   // the first two of them; a directory on one side stands for
  std::string name2;   // the file of the other side's name in it
};

// Reads the arguments after the program's name. Besides the DOS forms and the directories, it
// checks that the file of --config can be opened.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);
// The arguments of main() after the program's name.
std::vector<std::string> ArgumentsOf(int argc, char** argv);
// Says on standard error why `line` cannot run, with a pointer to --help after an unknown switch.
void SayRefusal(const CommandLine& line);

// Applies the switches of `line` to the modes, the toggles first and then the switches that set
// a mode outright, and makes its first two names Paths.Name1 and Paths.Name2; returns how many
// names there were.
int ParseCommandLine(const CommandLine& line);
// Clears AsciiMode when an examined file has too many binary bytes, or fewer than five bytes
// (unless `shortMayBeText`: then only a binary byte among them counts).
void DetectTextOrBinary(const std::string& name1, const std::string& name2,
                        bool shortMayBeText = false);
