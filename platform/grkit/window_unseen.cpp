// The unseen screen of the node build: the framebuffer lives in memory only and nothing
// shows it, as if the window were on a display nobody looks at. Graphics always start;
// with no window to keep drawn, the wait is for a line on standard input alone.
#include "platform/grkit/window.h"

namespace platform::grkit {

bool openWindow(int, int, const std::uint8_t*, std::string&) { return true; }

void closeWindow() {}

bool windowIsOpen() { return false; }

void showWindow() {}

WindowEvent pumpWindow(int) { return WindowEvent::none; }

}  // namespace platform::grkit
