#include "platform/processend.h"

#include <unistd.h>

#include <csignal>

#include "platform/console.h"
#include "platform/wholefile.h"

namespace platform {

namespace {

ExitHook exitHook = nullptr;
ExitTrap exitTrap = nullptr;
volatile std::sig_atomic_t exiting = 0;

}  // namespace

void setExitHook(ExitHook hook) { exitHook = hook; }

void setExitTrap(ExitTrap trap) { exitTrap = trap; }

void endProcess(int code, std::string_view lastLine) {
  if (exitTrap != nullptr) {  // a harness that runs the program again in this process
    if (exitHook != nullptr) exitHook();
    removeUnfinishedFiles();
    writeScreenText(lastLine);
    exitTrap(code & 0xFF);
  }
  holdAllSignals();
  if (!exiting) {
    exiting = 1;
    if (exitHook != nullptr) exitHook();
  }
  removeUnfinishedFiles();
  writeScreenText(lastLine);
  restoreConsole();
  ::_exit(code & 0xFF);
}

void breakExit() { endProcess(exitCode(Fault::breakSignal)); }

void exitProcess(Fault code, std::string_view lastLine) { endProcess(exitCode(code), lastLine); }

}  // namespace platform
