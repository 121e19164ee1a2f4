#include "filesel/acquire_names.h"

#include "config/geometry.h"
#include "platform/files.h"
#include "ui/file_check.h"
#include "ui/keyboard.h"
#include "ui/message.h"

namespace {

constexpr const char* SyntaxTitle = "[ Too few Filenames entered ]";
constexpr const char* SyntaxText = "Syntax is:  MP Filename.1 [Filename.2] [/w][/x][/1][/4]";

// Shows an error box and waits for a key, so that it is read before the program ends.
void RefuseNames(const std::string& title, const std::string& text) {
  ErrorBox(title, text);
  GetKey();
}

}  // namespace

// Until the prompts exist, both names must come from the command line: a missing or unusable
// name is reported and the acquisition is cancelled.
void AcquireFileNames(std::string& fileOne, std::string& fileTwo, bool& cancelled) {
  cancelled = true;
  if (!fileOne.empty()) fileOne = ExpandPath(fileOne);
  if (fileOne.empty() || (!SingleFile && fileTwo.empty())) {
    RefuseNames(SyntaxTitle, SyntaxText);
    return;
  }
  if (!FileExists(fileOne)) {
    RefuseNames("[ File/Disk Error ]", "File " + fileOne + " not found . . .");
    return;
  }
  if (!SingleFile) {
    if (fileTwo == fileOne) {
      RefuseNames("[ Duplicate Filename entered ]", fileTwo + " is same as File 1 . . .");
      return;
    }
    if (!FileExists(fileTwo)) {
      RefuseNames("[ File/Disk Error ]", "File " + fileTwo + " does not exist . . .");
      return;
    }
  }
  cancelled = false;
}
