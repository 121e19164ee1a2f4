// Obtaining two usable file names: the command line's entries checked, and boxed prompts for
// whatever is missing or unusable, with the pick list and the configuration screen at hand.
#pragma once
#include <string>

#include "platform/files.h"

// The text at the File Two prompt that asks for single-file mode.
constexpr const char* SingleFileRequest = "/1";

// Checks both names and prompts until both are usable or the user gives up (`cancelled`). On
// success file 1 is an existing file as an absolute path and file 2, unless SingleFile, an
// existing file other than file 1 (or "/1" when single-file mode was chosen at its prompt).
void AcquireFileNames(std::string& fileOne, std::string& fileTwo, bool& cancelled);

// Asks for file 1 in the box (left, top)-(right, bottom) until an existing name or a cancel.
void PromptFileOne(std::string& name, bool& cancelled, int fore, int back, int left, int top,
                   int right, int bottom, const std::string& title);
// Asks for file 2 below file 1's box until a usable (completed) name, "/1" or a cancel.
void PromptFileTwo(std::string& name, bool& cancelled, const std::string& fileOne);
// One question in the current box interior: Esc, F1 (pick list), F10 (configuration) or a
// typed name. `title` is "[ File One ]" or "[ File Two ]".
void AskForFileName(std::string& name, bool& cancelled, const std::string& title);
// The box that shows an accepted name ("One" or "Two") while the other one is asked for.
void ShowAcceptedFile(const std::string& label, const std::string& name);

// A name split for completion: as SplitPath, except that a name that is all "extension" (a
// hidden name such as ".profile") is a name, not an extension.
PathParts NameParts(const std::string& path);
// The file 2 entry completed from file 1's parts by the completion table (a directory alone,
// "*" and ".*" take file 1's name or extension).
std::string CompletedFileTwoName(const std::string& entry, const PathParts& fileOne);
// Completes `entry` in place (a wildcard name becomes its first matching file) and accepts it
// when it names an existing file other than file 1.
void CompleteFileTwo(std::string& entry, const PathParts& fileOne, bool& accepted);
