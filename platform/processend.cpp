#include "platform/processend.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "platform/console.h"
#include "platform/wholefile.h"

namespace platform {

namespace {

ExitHook exitHook = nullptr;
ExitTrap exitTrap = nullptr;
MessageTrap messageTrap = nullptr;
volatile std::sig_atomic_t exiting = 0;
volatile std::sig_atomic_t holds = 0;          // StopHolds under way
volatile std::sig_atomic_t waitingSignal = 0;  // a stop signal taken during a hold

}  // namespace

void setExitHook(ExitHook hook) { exitHook = hook; }

void setExitTrap(ExitTrap trap) { exitTrap = trap; }

void setMessageTrap(MessageTrap trap) { messageTrap = trap; }

bool trapMessage(MessageKind kind, std::string_view text) {
  if (messageTrap == nullptr) return false;
  messageTrap(kind, text);
  return true;
}

StopHold::StopHold() {
  holds = holds + 1;
  // The update that follows is not moved before the hold by the compiler.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

StopHold::~StopHold() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  holds = holds - 1;
  if (holds == 0 && waitingSignal != 0 && !exiting) {
    const int signal = waitingSignal;
    waitingSignal = 0;
    stopBySignal(signal);
  }
}

void takeStopSignal(int signal) {
  if (holds > 0) {
    waitingSignal = signal;
    return;
  }
  stopBySignal(signal);
}

bool processEnding() { return exiting != 0; }

void endProcess(int code, std::string_view lastLine, int signal) {
  // A harness that runs the program again in this process; a stop by a signal ends the
  // process all the same.
  if (exitTrap != nullptr && signal == 0) {
    if (exitHook != nullptr) exitHook();
    removeUnfinishedFiles();
    if (!trapMessage(MessageKind::lastLine, lastLine)) writeScreenText(lastLine);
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
  if (signal != 0) endBySignal(signal);
  ::_exit(code & 0xFF);
}

void breakExit() { endProcess(exitCode(Fault::breakSignal)); }

void exitProcess(Fault code, std::string_view lastLine) { endProcess(exitCode(code), lastLine); }

}  // namespace platform
