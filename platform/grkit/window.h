// The window backend: shows the kit's framebuffer in a desktop window titled "curveplot",
// at the largest whole-number scale that fits, letterboxed in black when resized.
#pragma once

#include <cstdint>
#include <string>

namespace platform::grkit {

// Opens the window for a framebuffer of width x height colour numbers at `pixels`, which
// must stay valid until closeWindow. False, with the reason in `why`, when no display
// can be opened.
bool openWindow(int width, int height, const std::uint8_t* pixels, std::string& why);
void closeWindow();
bool windowIsOpen();

// Draws the framebuffer into the window.
void showWindow();

enum class WindowEvent { none, enter, closed };

// Handles the window's events, waiting up to `timeoutMs` (-1: without limit) for the
// first one; the window is redrawn when it was exposed or resized. Tells whether Enter
// was pressed in the window or the window was closed.
WindowEvent pumpWindow(int timeoutMs);

}  // namespace platform::grkit
