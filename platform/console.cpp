#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/lineeditor.h"
#include "platform/processend.h"
#include "platform/terminal.h"
#include "platform/wholefile.h"

namespace platform {

namespace {

volatile std::sig_atomic_t readingLine = 0;
bool keysFromTerminal = false;  // the run mode is set: keys are read and echoed one by one
int echoFd = -1;                // the terminal the keys are typed on, for their echo
ScreenCursor cursor;            // followed through everything written to that terminal

// The signals that stop the run from outside (see console.h): the output so far written,
// then the break's exit code for SIGINT, the end by the signal itself for the others:
// every catchable signal whose default action ends the process and that tells of no
// fault of the program's own (the real-time signals too, see installStopHandlers).
// SIGXFSZ stays ignored: the file size limit then makes a write report "disk full".
constexpr int kStopSignals[] = {
    SIGINT,    SIGTERM, SIGHUP,    SIGPIPE, SIGQUIT, SIGALRM,
    SIGUSR1,   SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// The signals of a fault of the program itself: the unfinished whole files are removed and
// the terminal put back, then the signal takes its default action (a core dump where
// asked for); nothing more is written, as the program's state cannot be trusted.
constexpr int kCrashSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};

// Writes all of `data`; 0, or the errno of the write that failed.
int writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

int writeScreen(std::string_view text) { return writeAll(STDOUT_FILENO, text.data(), text.size()); }

bool screenIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

bool sameTerminal(int fd1, int fd2) {
  struct stat st1 {
  }, st2{};
  return ::isatty(fd1) && ::isatty(fd2) && ::fstat(fd1, &st1) == 0 && ::fstat(fd2, &st2) == 0 &&
         st1.st_rdev == st2.st_rdev;
}

// Where the echo of the keys goes: standard output when it is the terminal being typed
// on; otherwise that terminal itself, so that the user sees what is typed while the
// dialogue goes elsewhere.
int findEchoTerminal() {
  if (sameTerminal(STDIN_FILENO, STDOUT_FILENO)) return STDOUT_FILENO;
  const char* name = ::ttyname(STDIN_FILENO);
  if (name != nullptr) {
    const int fd = ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return fd;
  }
  const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
  if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return STDIN_FILENO;
  return -1;  // the keys are not echoed
}

void writeEcho(std::string_view text) {
  if (echoFd >= 0) writeAll(echoFd, text.data(), text.size());
}

// Whether a byte arrives on standard input within `ms` milliseconds.
bool inputWithin(int ms) {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  int ready;
  while ((ready = ::poll(&input, 1, ms)) < 0 && errno == EINTR) {
  }
  return ready != 0;
}

}  // namespace

void holdAllSignals() {
  sigset_t all;
  sigfillset(&all);
  ::sigprocmask(SIG_BLOCK, &all, nullptr);
}

void writeScreenText(std::string_view text) { writeScreen(text); }

void restoreConsole() { restoreTerminal(); }

void stopBySignal(int signal) {
  if (signal != SIGINT) endProcess(0, {}, signal);
  // Ctrl-C, or the break signal sent from elsewhere: "^C" and a line break where a key
  // line is being read or on a terminal screen (the one typed on, when keys come from a
  // terminal), then the end of the run as a break.
  const int fd = keysFromTerminal ? echoFd : STDOUT_FILENO;
  if (fd >= 0 && (readingLine || ::isatty(fd))) writeAll(fd, "^C\r\n", 4);
  breakExit();
}

void endBySignal(int signal) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);  // pending while every signal is held off
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, signal);
  ::sigprocmask(SIG_UNBLOCK, &just, nullptr);  // the default action ends the process here
}

namespace {

// `holdOthers`: every other signal waits while the handler runs.
void install(int signal, void (*handler)(int), int flags, bool holdOthers = false) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  if (holdOthers) {
    sigfillset(&action.sa_mask);
  } else {
    sigemptyset(&action.sa_mask);
  }
  ::sigaction(signal, &action, nullptr);
}

extern "C" void onStopSignal(int signal) { takeStopSignal(signal); }

extern "C" void onCrashSignal(int signal) {
  removeUnfinishedFiles();
  restoreTerminal();
  // The handler is reset to the default action and the signal is blocked while it runs:
  // raised again, it takes that action as soon as the handler returns (a fault of the
  // code itself happens again there).
  ::raise(signal);
}

// Whether the run was started with `signal` ignored (nohup's SIGHUP), or another part
// (a sanitizer) has taken it already.
bool takenElsewhere(int signal) {
  struct sigaction before {};
  return ::sigaction(signal, nullptr, &before) == 0 && before.sa_handler != SIG_DFL &&
         before.sa_handler != onStopSignal && before.sa_handler != onCrashSignal;
}

// A stack of its own for the crash handler, so that a stack overflow is seen too.
void giveCrashesAStack() {
#ifndef __EMSCRIPTEN__  // WebAssembly (the node build) has no stack of its own for a signal
  static char stack[64 * 1024];
  stack_t alternate{};
  alternate.ss_sp = stack;
  alternate.ss_size = sizeof stack;
  ::sigaltstack(&alternate, nullptr);
#endif
}

}  // namespace

void installStopHandlers() {
  for (const int signal : kStopSignals) {
    // A signal the run was started to ignore stays ignored; Ctrl-C is the break whatever
    // the start.
    if (signal != SIGINT && takenElsewhere(signal)) continue;
    install(signal, onStopSignal, 0, true);
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (!takenElsewhere(signal)) install(signal, onStopSignal, 0, true);
  }
  // A file size limit makes write report "disk full" instead of killing the process.
  ::signal(SIGXFSZ, SIG_IGN);
  giveCrashesAStack();
  for (const int signal : kCrashSignals) {
    if (!takenElsewhere(signal)) install(signal, onCrashSignal, SA_RESETHAND | SA_ONSTACK);
  }
}

namespace {

// A stop from elsewhere (the suspend key itself is off): the terminal's own mode while
// stopped, the run mode again when continued.
extern "C" void onSuspendSignal(int) {
  restoreTerminal();
  install(SIGTSTP, SIG_DFL, 0);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  ::raise(SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &stop, nullptr);  // stops here until continued
  install(SIGTSTP, onSuspendSignal, 0);
  resumeRunMode();
}

}  // namespace

void startConsole() {
  installStopHandlers();  // again, for a harness that ran the program before
  if (!::isatty(STDIN_FILENO)) return;
  install(SIGTSTP, onSuspendSignal, 0);
  std::atexit(restoreTerminal);
  keysFromTerminal = enterRunMode();
  if (keysFromTerminal) echoFd = findEchoTerminal();
}

int consoleWrite(std::string_view text) {
  const int err = writeScreen(text);
  // At the end of the process the cursor no longer counts (and following it may allocate).
  if (keysFromTerminal && echoFd == STDOUT_FILENO && !processEnding()) {
    followCursor(cursor, text, terminalWidth());
  }
  return err;
}

int standardOutputWrite(std::string_view text) { return writeScreen(text); }

void errorWrite(std::string_view text) {
  if (trapMessage(MessageKind::errorText, text)) return;
  writeAll(STDERR_FILENO, text.data(), text.size());
}

bool consoleReadLine(std::string& line, bool* inputEnded) {
  line.clear();
  readingLine = 1;
  KeyReader keys;
  bool gotAny = false;
  for (;;) {
    // A key begun and no further byte in time: a lone Escape, or a key cut short.
    if (keysFromTerminal && keyPending(keys) && !inputWithin(kKeyPauseMs)) keyPause(keys);
    unsigned char byte;
    const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // input has ended; a line begun is still delivered
    gotAny = true;
    KeyEffect effect;
    if (keysFromTerminal) {
      const Edit edit = applyKey(line, readKeyByte(keys, byte));
      writeEcho(echoText(edit, cursor, terminalWidth()));
      effect = edit.effect;
    } else {
      effect = applyStreamByte(line, byte, kStreamLineEnd);
    }
    if (effect == KeyEffect::textEnded) {  // a stream's Ctrl-Z: nothing after it is read
      if (inputEnded != nullptr) *inputEnded = true;
      gotAny = !line.empty();
      break;
    }
    if (effect == KeyEffect::ended) break;
  }
  readingLine = 0;
  return gotAny;
}

void clearScreen() {
  // Only in a dialogue at a terminal: answers from a pipe or a file leave the screen be.
  if (!::isatty(STDIN_FILENO) || !screenIsTerminal()) return;
  writeScreen("\x1b[2J\x1b[H");
  cursor = ScreenCursor{};
}

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

namespace {
BreakLook breakLook = nullptr;
}  // namespace

void setBreakLook(BreakLook look) { breakLook = look; }

void pollBreak() {
  if (breakLook != nullptr) breakLook();
}

}  // namespace platform
