#include "platform/messages.h"

#include <unistd.h>

#include <string>

#include "platform/console.h"

namespace platform {

namespace {
std::string theProgramName;
}  // namespace

void setProgramName(std::string_view name) { theProgramName = name; }

std::string_view messageName() { return theProgramName; }

void errorLine(std::string_view text) {
  if (theProgramName.empty() || text.empty()) return;
  std::string line = theProgramName + ": " + std::string(text);
  for (char& ch : line) {
    if (ch == '\n' || ch == '\r') ch = ' ';
  }
  // At a terminal in the dialogue's run mode a line break does not return the cursor.
  errorWrite(line + (::isatty(STDERR_FILENO) ? "\r\n" : "\n"));
}

}  // namespace platform
