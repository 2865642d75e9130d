#include "platform/console.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/lineeditor.h"
#include "platform/terminal.h"

namespace platform {

namespace {

ExitHook exitHook = nullptr;
volatile std::sig_atomic_t exiting = 0;
volatile std::sig_atomic_t readingLine = 0;
bool keysFromTerminal = false;  // the run mode is set: keys are read and echoed one by one
ScreenCursor cursor;            // followed through everything written to a terminal screen

// The signals whose default action ends (or dumps) the process: each puts the terminal's
// mode back first, then takes its default action.
constexpr int kEndingSignals[] = {SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,   SIGALRM,
                                  SIGUSR1, SIGUSR2, SIGABRT, SIGSEGV,   SIGBUS,
                                  SIGFPE,  SIGILL,  SIGXCPU, SIGVTALRM, SIGPROF};

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void writeScreen(std::string_view text) { writeAll(STDOUT_FILENO, text.data(), text.size()); }

bool screenIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

void runExitHookOnce() {
  if (exiting) return;
  exiting = 1;
  if (exitHook != nullptr) exitHook();
}

// The ends of the process are not to be cut short by a signal arriving meanwhile.
void blockSignals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, nullptr);
}

ExitTrap exitTrap = nullptr;

[[noreturn]] void endProcess(int code) {
  if (exitTrap != nullptr) {  // a harness that runs the program again in this process
    if (exitHook != nullptr) exitHook();
    exitTrap(code & 0xFF);
  }
  blockSignals();
  runExitHookOnce();
  restoreTerminal();
  ::_exit(code & 0xFF);
}

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
}

// Ctrl-C, or the break signal sent from elsewhere: "^C" and a line break where a key
// line is being read or the screen is a terminal, then the end of the run as a break.
extern "C" void onBreakSignal(int) {
  if (readingLine || screenIsTerminal()) writeScreen("^C\r\n");
  breakExit();
}

extern "C" void onEndingSignal(int signal) {
  restoreTerminal();
  // The handler is reset to the default action and the signal is blocked while it runs:
  // raised again, it takes that action as soon as the handler returns.
  ::raise(signal);
}

// A stop from elsewhere (the suspend key itself is off): the terminal's own mode while
// stopped, the run mode again when continued.
extern "C" void onStopSignal(int) {
  restoreTerminal();
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  install(SIGTSTP, onStopSignal, 0);
  resumeRunMode();
}

}  // namespace

void startConsole() {
  install(SIGINT, onBreakSignal, 0);
  // A file size limit makes write report "disk full" instead of killing the process.
  ::signal(SIGXFSZ, SIG_IGN);
  if (!::isatty(STDIN_FILENO)) return;
  for (const int signal : kEndingSignals) install(signal, onEndingSignal, SA_RESETHAND);
  install(SIGTSTP, onStopSignal, 0);
  std::atexit(restoreTerminal);
  keysFromTerminal = enterRunMode();
}

void consoleWrite(std::string_view text) {
  writeScreen(text);
  if (keysFromTerminal) followCursor(cursor, text, terminalWidth());
}

bool consoleReadLine(std::string& line) {
  line.clear();
  readingLine = 1;
  const unsigned char lineEnd = keysFromTerminal ? kEnterKey : kStreamLineEnd;
  bool gotAny = false;
  for (;;) {
    unsigned char key;
    const ssize_t n = ::read(STDIN_FILENO, &key, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // input has ended; a line begun is still delivered
    gotAny = true;
    const KeyEffect effect = applyKey(line, key, lineEnd);
    if (keysFromTerminal) writeScreen(echoText(effect, key, cursor, terminalWidth()));
    if (effect == KeyEffect::ended) break;
  }
  readingLine = 0;
  return gotAny;
}

void clearScreen() {
  if (!screenIsTerminal()) return;
  writeScreen("\x1b[2J\x1b[H");
  cursor = ScreenCursor{};
}

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

void setExitHook(ExitHook hook) { exitHook = hook; }

void setExitTrap(ExitTrap trap) { exitTrap = trap; }

void breakExit() { endProcess(exitCode(Fault::breakSignal)); }

void exitProcess(Fault code) { endProcess(exitCode(code)); }

}  // namespace platform
