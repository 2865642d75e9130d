#include "platform/grkit/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <utility>

#include "platform/console.h"
#include "platform/grkit.h"
#include "platform/grkit/display.h"
#include "platform/messages.h"

namespace platform::grkit {

namespace {

SDL_Window* window = nullptr;
Window xWindow = 0;       // the window on an X display, 0 on another desktop
bool shown = false;       // the window has been opened and drawn
bool gone = false;        // destroyed from outside: it can only be given up
std::string displayName;  // the display the window is on, for messages
int frameWidth = 0;
int frameHeight = 0;
const std::uint8_t* frame = nullptr;

int fittingScale(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / frameWidth, areaHeight / frameHeight));
}

std::string setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// The display libraries write their complaints to standard error: while they are asked
// to connect, standard error goes nowhere, and the reason is told in one line instead.
int savedStandardError = -1;

void quietStandardError() {
  savedStandardError = ::dup(STDERR_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    ::dup2(null, STDERR_FILENO);
    ::close(null);
  }
}

void restoreStandardError() {
  if (savedStandardError < 0) return;
  ::dup2(savedStandardError, STDERR_FILENO);
  ::close(savedStandardError);
  savedStandardError = -1;
}

extern "C" void ignoreLogLine(void*, int, SDL_LogPriority, const char*) {}

// A display server that closes the connection while it is written to would end the run
// with the broken-pipe signal: while the window is open, such a write fails instead, and
// the failure is a lost connection like any other.
struct sigaction brokenPipeBefore {};

void ignoreBrokenPipe() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &brokenPipeBefore);
}

void restoreBrokenPipe() { ::sigaction(SIGPIPE, &brokenPipeBefore, nullptr); }

// An error of a request: one on the window (it was destroyed from outside) ends the
// wait; the others are the library's own to mind. No error ends the process.
extern "C" int onXError(Display*, XErrorEvent* error) {
  if (shown && xWindow != 0 && error->resourceid == xWindow &&
      (error->error_code == BadWindow || error->error_code == BadDrawable)) {
    gone = true;
  }
  return 0;
}

// The connection to the X server is lost (the window killed from outside, the server
// ended). Once the picture was shown this ends the wait as closing the window does, and
// nothing is left of the run but its end; before, graphics could not start.
extern "C" int onXConnectionLost(Display*) {
  restoreStandardError();
  if (shown) exitProcess(Fault::none);
  errorLine("the connection to the X display " + displayName +
            " was lost before the window was shown");
  graphicsNotStarted();
}

// Which desktops announce a display that is there: the drivers to ask for ("x11",
// "wayland"), or the reasons why there is none.
std::string findDrivers(std::string& why) {
  const std::string x = setting("DISPLAY");
  const std::string wayland = setting("WAYLAND_DISPLAY");
  if (x.empty() && wayland.empty()) {
    why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "";
  }
  std::string drivers;
  std::string reasons;
  if (!x.empty()) {
    const DisplayCheck check = checkXDisplay(x);
    if (check.serverThere) {
      drivers = "x11";
      displayName = x;
    }
    reasons = check.why;
  }
  if (!wayland.empty()) {
    const DisplayCheck check = checkWaylandDisplay(wayland, setting("XDG_RUNTIME_DIR"));
    if (check.serverThere) {
      drivers += drivers.empty() ? "wayland" : ",wayland";
      if (displayName.empty()) displayName = wayland;
    }
    if (!check.why.empty()) reasons += (reasons.empty() ? "" : "; ") + check.why;
  }
  why = reasons;
  return drivers;
}

// Never smaller than one whole scale of the picture, in the window's size hints, which a
// window manager follows; set before the window is first shown, and again after the first
// drawing, since the library may then put a new window of the desktop in place of the
// first one.
void keepMinimumSizeHint() {
  SDL_SetWindowMinimumSize(window, frameWidth, frameHeight);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  XSizeHints* hints = XAllocSizeHints();
  if (hints == nullptr) return;
  long given = 0;
  if (XGetWMNormalHints(display, info.info.x11.window, hints, &given) == 0) hints->flags = 0;
  hints->flags |= PMinSize;
  hints->min_width = frameWidth;
  hints->min_height = frameHeight;
  XSetWMNormalHints(display, info.info.x11.window, hints);
  XFree(hints);
  XFlush(display);
}

// Runs its undo at the end of the scope, unless told to keep what was done.
class UndoUnlessKept {
 public:
  explicit UndoUnlessKept(std::function<void()> undo) : undo_(std::move(undo)) {}
  ~UndoUnlessKept() {
    if (undo_) undo_();
  }
  UndoUnlessKept(const UndoUnlessKept&) = delete;
  UndoUnlessKept& operator=(const UndoUnlessKept&) = delete;
  void keep() { undo_ = nullptr; }

 private:
  std::function<void()> undo_;
};

}  // namespace

bool openWindow(int width, int height, const std::uint8_t* pixels, std::string& why) {
  // Only the desktops whose display is there are tried (unless SDL_VIDEODRIVER names
  // one): nothing else may take over the screen.
  shown = false;
  gone = false;
  xWindow = 0;
  displayName.clear();
  if (setting("SDL_VIDEODRIVER").empty()) {
    const std::string drivers = findDrivers(why);
    if (drivers.empty()) return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C belongs to the console
  SDL_LogSetOutputFunction(ignoreLogLine, nullptr);
  // Set before the library connects, so that its own handler passes errors on to these.
  XSetErrorHandler(onXError);
  XSetIOErrorHandler(onXConnectionLost);
  ignoreBrokenPipe();
  quietStandardError();
  // Every way out before the window is open puts back what was set for it.
  bool videoStarted = false;
  UndoUnlessKept undo{[&] {
    restoreStandardError();
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    restoreBrokenPipe();
  }};
  // A busy display server may refuse a connection for a moment: try again for about two
  // seconds before giving up.
  constexpr int kTries = 20;
  for (int tries = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++tries) {
    if (tries == kTries) {
      why = "the display " + displayName + " refused the connection (" + SDL_GetError() + ")";
      return false;
    }
    SDL_Delay(100);
  }
  videoStarted = true;
  frameWidth = width;
  frameHeight = height;
  frame = pixels;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = fittingScale(usable.w, usable.h);
  // Hidden until its minimum size is in its hints, so that the window manager has them
  // when it first places the window.
  window =
      SDL_CreateWindow("curveplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * scale,
                       height * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  restoreStandardError();
  if (window == nullptr) {
    why = "cannot open a window on the display " + displayName + " (" + SDL_GetError() + ")";
    return false;
  }
  undo.keep();
  keepMinimumSizeHint();
  SDL_ShowWindow(window);
  // The window is on the screen (the library waits until it is mapped): from now on a
  // window destroyed or killed from outside ends the wait as closing it does.
  shown = true;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // to learn that the window was destroyed
  showWindow();
  keepMinimumSizeHint();
  return true;
}

void closeWindow() {
  if (window == nullptr) return;
  SDL_DestroyWindow(window);
  window = nullptr;
  frame = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  restoreBrokenPipe();
  shown = false;
}

bool windowIsOpen() { return window != nullptr; }

void showWindow() {
  if (window == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  const int scale = fittingScale(surface->w, surface->h);
  const int left = std::max(0, (surface->w - frameWidth * scale) / 2);
  const int top = std::max(0, (surface->h - frameHeight * scale) / 2);

  Uint32 colours[16];
  for (int i = 0; i < 16; ++i) {
    colours[i] = SDL_MapRGB(surface->format, kPalette[i].r, kPalette[i].g, kPalette[i].b);
  }
  SDL_FillRect(surface, nullptr, colours[black]);
  if (surface->format->BytesPerPixel == 4 && SDL_LockSurface(surface) == 0) {
    for (int y = 0; y < frameHeight * scale && top + y < surface->h; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(surface->pixels) +
                                            static_cast<std::ptrdiff_t>(top + y) * surface->pitch);
      const std::uint8_t* source = frame + static_cast<std::ptrdiff_t>(y / scale) * frameWidth;
      for (int x = 0; x < frameWidth * scale && left + x < surface->w; ++x) {
        row[left + x] = colours[source[x / scale] & 15];
      }
    }
    SDL_UnlockSurface(surface);
  } else {
    for (int y = 0; y < frameHeight; ++y) {
      for (int x = 0; x < frameWidth; ++x) {
        SDL_Rect cell{left + x * scale, top + y * scale, scale, scale};
        SDL_FillRect(surface, &cell, colours[frame[y * frameWidth + x] & 15]);
      }
    }
  }
  SDL_UpdateWindowSurface(window);
  // The library may have put a new window of the desktop in place of the first one to
  // draw into it.
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    xWindow = info.info.x11.window;
  }
}

// A window smaller than the picture (a desktop without a window manager ignores the
// minimum size) is given its minimum size again.
void keepMinimumSize() {
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  if (w < frameWidth || h < frameHeight) {
    SDL_SetWindowSize(window, std::max(w, frameWidth), std::max(h, frameHeight));
  }
}

bool destroysTheWindow(const SDL_SysWMmsg* message) {
  return message != nullptr && message->subsystem == SDL_SYSWM_X11 &&
         message->msg.x11.event.type == DestroyNotify &&
         message->msg.x11.event.xdestroywindow.window == xWindow;
}

WindowEvent pumpWindow(int timeoutMs) {
  if (window == nullptr) return WindowEvent::none;
  if (gone) return WindowEvent::closed;
  SDL_Event event;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  if (gone) return WindowEvent::closed;
  if (!got) return WindowEvent::none;
  bool redraw = false;
  do {
    switch (event.type) {
      case SDL_QUIT:
        return WindowEvent::closed;
      case SDL_SYSWMEVENT:
        if (destroysTheWindow(event.syswm.msg)) return WindowEvent::closed;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return WindowEvent::closed;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            keepMinimumSize();
            redraw = true;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            redraw = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) {
          return WindowEvent::enter;
        }
        break;
      default:
        break;
    }
  } while (SDL_PollEvent(&event));
  if (redraw && !gone) showWindow();
  return gone ? WindowEvent::closed : WindowEvent::none;
}

}  // namespace platform::grkit
