#include "platform/grkit/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/grkit.h"

namespace platform::grkit {

namespace {

SDL_Window* window = nullptr;
int frameWidth = 0;
int frameHeight = 0;
const std::uint8_t* frame = nullptr;

int fittingScale(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / frameWidth, areaHeight / frameHeight));
}

bool isSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool openWindow(int width, int height, const std::uint8_t* pixels, std::string& why) {
  // Only the desktops that announce a display are tried (unless SDL_VIDEODRIVER names
  // one): nothing else may take over the screen, and nothing prints its own complaints.
  std::string drivers;
  if (isSet("DISPLAY")) drivers = "x11";
  if (isSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  if (drivers.empty() && !isSet("SDL_VIDEODRIVER")) {
    why = "no display available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // Ctrl-C belongs to the console
  // A busy display server may refuse a connection for a moment: try again for about two
  // seconds before giving up.
  constexpr int kTries = 20;
  for (int tries = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++tries) {
    if (tries == kTries) {
      why = std::string("no display available (") + SDL_GetError() + ")";
      return false;
    }
    SDL_Delay(100);
  }
  frameWidth = width;
  frameHeight = height;
  frame = pixels;
  int scale = 1;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = fittingScale(usable.w, usable.h);
  window = SDL_CreateWindow("curveplot", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            width * scale, height * scale, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) {
    why = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  showWindow();
  return true;
}

void closeWindow() {
  if (window == nullptr) return;
  SDL_DestroyWindow(window);
  window = nullptr;
  frame = nullptr;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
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
}

WindowEvent pumpWindow(int timeoutMs) {
  if (window == nullptr) return WindowEvent::none;
  SDL_Event event;
  const int got = timeoutMs < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, timeoutMs);
  if (!got) return WindowEvent::none;
  bool redraw = false;
  do {
    switch (event.type) {
      case SDL_QUIT:
        return WindowEvent::closed;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            return WindowEvent::closed;
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESIZED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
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
  if (redraw) showWindow();
  return WindowEvent::none;
}

}  // namespace platform::grkit
