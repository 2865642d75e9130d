/*
 * Switches the terminal on standard input between the mode found at start and a run mode.
 * enterRunMode fills both stored modes and then sets modeSaved. Until that flag is set,
 * resumeRunMode and restoreTerminal do nothing, and nothing here clears it.
 */
#include "platform/terminal.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace platform {

namespace {

termios savedMode{};
termios runMode{};
volatile std::sig_atomic_t modeSaved = 0;  // the run mode is ours to set and undo

void setMode(const termios& mode) {
  // A restore that a signal interrupts is tried again.
  while (::tcsetattr(STDIN_FILENO, TCSADRAIN, &mode) != 0 && errno == EINTR) {
  }
}

}  // namespace

bool enterRunMode() {
  if (modeSaved) return true;
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &savedMode) != 0) return false;
  runMode = savedMode;
  runMode.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
  runMode.c_oflag &= ~OPOST;
  runMode.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | IEXTEN);
  runMode.c_lflag |= ISIG | NOFLSH;
  runMode.c_cc[VMIN] = 1;
  runMode.c_cc[VTIME] = 0;
  runMode.c_cc[VINTR] = 3;  // Ctrl-C
  runMode.c_cc[VQUIT] = _POSIX_VDISABLE;
  runMode.c_cc[VSUSP] = _POSIX_VDISABLE;
  // Set before the mode changes, so a signal handler that runs during setMode already finds a
  // complete savedMode to put back.
  modeSaved = 1;
  setMode(runMode);
  return true;
}

void resumeRunMode() {
  if (modeSaved) setMode(runMode);
}

void restoreTerminal() {
  if (!modeSaved) return;
  const int savedErrno = errno;
  setMode(savedMode);
  errno = savedErrno;
}

int terminalWidth() {
  winsize size{};
  for (const int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    // A reported width of 0 or 1 counts as unknown, and the next descriptor is asked.
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col >= 2) return size.ws_col;
  }
  return 80;
}

}  // namespace platform
