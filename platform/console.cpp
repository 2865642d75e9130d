#include "platform/console.h"

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace platform {

namespace {

ExitHook exitHook = nullptr;
volatile std::sig_atomic_t exiting = 0;

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

void runExitHookOnce() {
  if (exiting) return;
  exiting = 1;
  if (exitHook != nullptr) exitHook();
}

extern "C" void onBreakSignal(int) { breakExit(); }

}  // namespace

void startConsole() {
  struct sigaction sa {};
  sa.sa_handler = onBreakSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  // A file size limit makes write report "disk full" instead of killing the process.
  ::signal(SIGXFSZ, SIG_IGN);
}

void consoleWrite(std::string_view text) { writeAll(STDOUT_FILENO, text.data(), text.size()); }

bool consoleReadLine(std::string& line) {
  line.clear();
  bool gotAny = false;
  char ch;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &ch, 1);
    if (n < 0) continue;
    if (n == 0) return gotAny;
    gotAny = true;
    if (ch == '\n') break;
    if (line.size() < 126) line.push_back(ch);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

void clearScreen() {
  if (::isatty(STDOUT_FILENO)) consoleWrite("\x1b[2J\x1b[H");
}

bool inputIsTerminal() { return ::isatty(STDIN_FILENO) != 0; }

void setExitHook(ExitHook hook) { exitHook = hook; }

void breakExit() {
  runExitHookOnce();
  ::_exit(255);
}

void exitProcess(int code) {
  runExitHookOnce();
  ::_exit(code & 0xFF);
}

}  // namespace platform
