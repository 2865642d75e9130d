// The window backend: shows the kit's framebuffer in a desktop window titled "curveplot",
// at the largest whole-number scale that fits, letterboxed in black when resized.
#pragma once

#include <cstdint>
#include <string>

namespace platform::grkit {

// Opens the window for a framebuffer of width x height colour numbers at `pixels`, which
// must stay valid until closeWindow; the window is never smaller than that. False, with
// the reason in `why` (the display tried, and why it failed), when no display can be
// opened; a display that is not there is not asked again.
bool openWindow(int width, int height, const std::uint8_t* pixels, std::string& why);
void closeWindow();
bool windowIsOpen();

// Draws the framebuffer into the window.
void showWindow();

enum class WindowEvent { none, enter, closed };

// Handles the window's events, waiting up to `timeoutMs` (-1: without limit) for the
// first one; the window is redrawn when it was exposed or resized. Tells whether Enter
// was pressed in the window or the window was closed (also: destroyed from outside). A
// connection to the display lost once the window was shown ends the process as the end
// of the wait would (exit code 0).
WindowEvent pumpWindow(int timeoutMs);

// Graphics could not start (kit.cpp): the kit's message line, exit code 1.
[[noreturn]] void graphicsNotStarted();

}  // namespace platform::grkit
