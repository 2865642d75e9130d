// The graphics kit: a screen of 4-bit colour numbers (640 x 480 with the standard
// 16-colour palette) and the drawing operations that curveplot uses. Everything is drawn
// into the kit's framebuffer; a backend shows it: a window on the desktop, or nothing at
// all (offscreen, for tests, which read the framebuffer back).
//
// All coordinates are 16-bit signed pixels, x from 0 (left), y from 0 (top). Whatever
// falls outside the screen is cut off; no operation faults on a coordinate. Every
// operation except initGraph and closeGraph needs graphics to be on: called without it,
// it writes "Graphics Error: Graphics not initialized (use InitGraph)" and ends the
// process with exit code 1.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::grkit {

inline constexpr int kScreenWidth = 640;
inline constexpr int kScreenHeight = 480;

// The standard 16-colour palette, by colour number.
enum Colour : std::int16_t {
  black,
  blue,
  green,
  cyan,
  red,
  magenta,
  brown,
  lightGray,
  darkGray,
  lightBlue,
  lightGreen,
  lightCyan,
  lightRed,
  lightMagenta,
  yellow,
  white
};

struct Rgb {
  std::uint8_t r, g, b;
};
extern const std::array<Rgb, 16> kPalette;

// Line styles of setLineStyle. Any other style draws solid lines.
inline constexpr std::int16_t kSolidLine = 0;
inline constexpr std::int16_t kDashedLine = 3;
inline constexpr std::int16_t kUserLine = 4;  // the pattern given to setLineStyle

// The dashed style: bit 15 is the first pixel of a line, bit 0 the sixteenth; the
// pattern repeats along the whole line from its first point: 10 pixels on, 6 off.
inline constexpr std::uint16_t kDashedPattern = 0xFFC0;

// Fonts of setTextStyle: the built-in 8 x 8 bitmap font, and the stroked script font read
// from its glyph file. Any other font number selects the built-in font.
inline constexpr std::int16_t kBitmapFont = 0;
inline constexpr std::int16_t kScriptFont = 7;

// The name of the script font's glyph file, looked up in the directories of the lookup.
inline constexpr std::string_view kScriptFontFile = "scriptc.jhf";

// initGraph's driver numbers: 0 asks the kit to detect the display; afterwards it holds
// the framebuffer driver, or kNoDisplay when graphics could not start.
inline constexpr std::int16_t kDetect = 0;
inline constexpr std::int16_t kFramebufferDriver = 1;
inline constexpr std::int16_t kNoDisplay = -2;
inline constexpr std::int16_t kMode640x480 = 0;  // the one mode: 640 x 480, 16 colours

// --- Backend and lookup choices, for the next initGraph (tests; the program uses the
// defaults: the window, and the font lookup below).

// The window backend (the default): a window titled "curveplot" on the desktop.
void useWindow();
// An offscreen screen of the given size. With `pixels` (at least width * height bytes,
// one colour number per pixel, row after row) the kit draws into that memory, which the
// caller owns and may read at any time, also after the process that drew has ended.
void useOffscreen(int width = kScreenWidth, int height = kScreenHeight,
                  std::span<std::uint8_t> pixels = {});
// The directories searched for the font file, in order. By default: the font directory
// found when the kit was built, then the current directory.
void setFontDirectories(std::vector<std::string> directories);
std::vector<std::string> defaultFontDirectories();

// --- The operations.

// Starts graphics: opens the display, clears the screen; then the whole screen is the
// drawing area, the colour is 15 (white), lines are solid and 1 pixel thick, and text is
// the built-in font at size 1, placed by its top-left corner. `path`, when not empty, is
// searched for the font file before the usual lookup. When no display can be opened,
// `driver` becomes kNoDisplay, one line on standard error tells why, and graphics stay off.
void initGraph(std::int16_t& driver, std::int16_t& mode, const std::string& path);

// The colour number (its low 4 bits) of later lines, rectangles and text.
void setColor(std::int16_t colour);

// A straight line from (x1, y1) to (x2, y2), both ends included, in the current colour and
// line style; the pattern runs on from the first point.
void line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// The outline of the rectangle with these corners, in the current colour and line style.
void rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// Line style and pattern (the pattern counts only for kUserLine). Lines are always 1 pixel
// thick, whatever the thickness.
void setLineStyle(std::int16_t style, std::uint16_t pattern, std::int16_t thickness);

// Font, direction and size of later text. Text is always written left to right. Size 1 is
// the normal size; sizes above 1 magnify, up to 10. When the script font's file cannot be
// loaded (missing, or damaged), the built-in font at size 1 stays in use.
void setTextStyle(std::int16_t font, std::int16_t direction, std::int16_t size);

// `text` in the current colour and text style, with its top-left corner at (x, y).
void outTextXY(std::int16_t x, std::int16_t y, std::string_view text);

// Width and height in pixels that `text` takes in the current text style.
int textWidth(std::string_view text);
int textHeight(std::string_view text);

// The font in use: kScriptFont, or kBitmapFont (also when the script font failed to load).
std::int16_t textFont();

// Saved blocks. A saved block is two 16-bit words (little-endian): width - 1 and
// height - 1, then the rows from the top, each ceil(width / 2) bytes, two pixels to a
// byte, the left one in the high half.

// The bytes that a saved copy of the block with these corners takes; 0 if more than 65535.
std::uint16_t imageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);

// Saves the block with these corners into `buffer`. Pixels off the screen are saved as 0.
// Nothing is written unless the buffer holds the whole block (imageSize bytes, not 0).
void getImage(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::span<std::uint8_t> buffer);

// Draws a saved block with its top-left corner at (x, y). Nothing is drawn when x or y is
// negative, when y is below the screen, or when the block's rightmost column lies past the
// right edge; rows below the bottom edge are cut off. Only mode 0, the plain copy, draws;
// the block is read only as far as `buffer` goes.
void putImage(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> buffer,
              std::int16_t mode);

// The colour number of a pixel, 0 off the screen.
std::int16_t getPixel(std::int16_t x, std::int16_t y);

// Ends graphics: closes the display and releases the fonts.
void closeGraph();

// --- Waiting for the user.

// Waits for one line on standard input (read and discarded). While the window is shown it
// is kept drawn, and Enter pressed in it or closing it ends the wait too; once standard
// input has ended or cannot be read, only the window can end the wait. Without a window,
// the end of standard input ends the wait. Ctrl-C at a terminal ends the run (exit 255).
void waitForLine();

}  // namespace platform::grkit
