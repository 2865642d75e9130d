// Whether a display server is there, before the window library is asked for it: so that a
// display that does not exist is told at once, by its name and the reason, without the
// library's retries and complaints.
#pragma once

#include <string>

namespace platform::grkit {

struct DisplayCheck {
  bool serverThere = false;  // something accepts connections there (it may still refuse)
  std::string why;           // when not: the display named and the reason
};

// The X display of a DISPLAY value such as ":0", ":1.0", "unix:2", "localhost:10.0":
// its local socket (the abstract one, then the one in /tmp/.X11-unix) or TCP port 6000 + n.
DisplayCheck checkXDisplay(const std::string& display);

// The Wayland display of a WAYLAND_DISPLAY value: an absolute socket path, or a name in
// the folder of XDG_RUNTIME_DIR (`runtimeDir`, empty when not set).
DisplayCheck checkWaylandDisplay(const std::string& display, const std::string& runtimeDir);

}  // namespace platform::grkit
