// Waiting for a line on standard input while the window stays drawn.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/grkit.h"
#include "platform/grkit/window.h"
#include "platform/lineeditor.h"
#include "platform/typeahead.h"

namespace platform::grkit {

namespace {

constexpr int kWindowSliceMs = 20;

enum class Input { pending, lineEnded, closed };

// Reads what standard input holds now and tells whether a line has ended (Enter at a
// terminal in the run mode gives CR) or the input is closed.
Input readInput() {
  char chunk[256];
  const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
  if (got < 0) return errno == EINTR || errno == EAGAIN ? Input::pending : Input::closed;
  if (got == 0) return Input::closed;
  const std::string_view text(chunk, static_cast<std::size_t>(got));
  if (inputIsTerminal() && text.find(static_cast<char>(kBreakKey)) != std::string_view::npos)
    breakExit();
  if (text.find_first_of("\r\n") != std::string_view::npos) return Input::lineEnded;
  return Input::pending;
}

// Whether standard input has something to read, or its end.
bool inputReady() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0) return false;
  return (input.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0;
}

}  // namespace

void waitForLine() {
  noteKeysAwaited();
  if (!grkit::windowIsOpen()) {
    std::string line;
    consoleReadLine(line);
    return;
  }
  grkit::showWindow();
  bool inputOpen = true;
  for (;;) {
    if (inputOpen && inputReady()) {
      const Input input = readInput();
      if (input == Input::lineEnded) return;
      if (input == Input::closed) inputOpen = false;
    }
    const grkit::WindowEvent event = grkit::pumpWindow(inputOpen ? kWindowSliceMs : -1);
    if (event != grkit::WindowEvent::none) return;
  }
}

}  // namespace platform::grkit
