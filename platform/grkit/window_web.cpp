// The canvas of the page (the "site" WebAssembly build): the page draws the kit's
// framebuffer on its canvas with the standard palette (Module.vibShowScreen), at a
// whole-number scale of its own choosing.
#include <emscripten.h>

#include "platform/grkit/window.h"

namespace platform::grkit {

namespace {

bool open = false;
const std::uint8_t* frame = nullptr;
int frameWidth = 0;
int frameHeight = 0;

// Module.vibShowScreen(pixels, width, height): a colour number a byte, row after row.
EM_JS(void, pageShowScreen, (const std::uint8_t* pixels, int width, int height), {
  Module['vibShowScreen'](HEAPU8.subarray(pixels, pixels + width * height), width, height);
});

}  // namespace

bool openWindow(int width, int height, const std::uint8_t* pixels, std::string&) {
  open = true;
  frame = pixels;
  frameWidth = width;
  frameHeight = height;
  return true;
}

void closeWindow() { open = false; }

bool windowIsOpen() { return open; }

void showWindow() {
  if (open) pageShowScreen(frame, frameWidth, frameHeight);
}

WindowEvent pumpWindow(int) { return WindowEvent::none; }

}  // namespace platform::grkit
