/*
 * Holds one process-wide exit text, empty until set; each set replaces it.
 */
#include "platform/terminal.h"

namespace {

std::string PendingExitMessage;

}  // namespace

void SetExitMessage(const std::string& text) {
  PendingExitMessage = text;
}

const std::string& ExitMessage() {
  return PendingExitMessage;
}
