// The kit's operations on its framebuffer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/console.h"
#include "platform/grkit.h"
#include "platform/grkit/bitmapfont.h"
#include "platform/grkit/strokefont.h"
#include "platform/grkit/window.h"
#include "platform/messages.h"

#ifndef GRKIT_FONT_DIR
#define GRKIT_FONT_DIR ""
#endif

namespace platform::grkit {

// The position in this table is the colour number that the framebuffer stores, so the order must
// match the Colour enum.
const std::array<Rgb, 16> kPalette = {{
    {0x00, 0x00, 0x00},  // black
    {0x00, 0x00, 0xAA},  // blue
    {0x00, 0xAA, 0x00},  // green
    {0x00, 0xAA, 0xAA},  // cyan
    {0xAA, 0x00, 0x00},  // red
    {0xAA, 0x00, 0xAA},  // magenta
    {0xAA, 0x55, 0x00},  // brown
    {0xAA, 0xAA, 0xAA},  // light gray
    {0x55, 0x55, 0x55},  // dark gray
    {0x55, 0x55, 0xFF},  // light blue
    {0x55, 0xFF, 0x55},  // light green
    {0x55, 0xFF, 0xFF},  // light cyan
    {0xFF, 0x55, 0x55},  // light red
    {0xFF, 0x55, 0xFF},  // light magenta
    {0xFF, 0xFF, 0x55},  // yellow
    {0xFF, 0xFF, 0xFF},  // white
}};

void graphicsNotStarted() {
  consoleWrite("Graphics Error: Graphics not initialized (use InitGraph)\r\n");
  exitProcess(Fault::graphicsNotStarted);
}

namespace {

// The script font's metrics, in glyph units. At size 1 one unit is 3/5 of a pixel; the
// text cell starts 19 units above the glyphs' origin (7 above the capitals, 3 above the
// tallest glyph) and ends at the lowest descender, 40 units (24 pixels) in all. Capitals
// then stand from 4 to 17 pixels below the top of the text, so that a text placed 3 pixels
// above a frame's top line stands inside the frame; and a time such as "-0.25" is about 56
// pixels wide, less than the 60 between the plot's grid lines.
constexpr int kUnitsNumerator = 3;
constexpr int kUnitsDenominator = 5;
constexpr int kCellTop = -19;
constexpr int kCellBottom = 21;

constexpr int kMaxTextSize = 10;
// The largest size that imageSize's 16-bit result can hold. The whole 640 x 480 screen would need
// 4 + 320 * 480 = 153604 bytes and so cannot be saved as one block; at full width 204 rows fit.
constexpr std::size_t kImageSizeLimit = 65535;

enum class Backend { window, offscreen };

// The choices for the next initGraph.
struct Setup {
  Backend backend = Backend::window;
  int width = kScreenWidth;
  int height = kScreenHeight;
  // Empty means that the kit allocates its own framebuffer.
  std::span<std::uint8_t> pixels;
  std::vector<std::string> fontDirectories = defaultFontDirectories();
};

// The state of graphics from initGraph to closeGraph.
struct Kit {
  bool on = false;
  int width = 0;
  int height = 0;
  // Used when the caller gave no memory. `pixels` then points into this vector, so it must not be
  // resized while graphics are on.
  std::vector<std::uint8_t> ownPixels;
  std::uint8_t* pixels = nullptr;
  std::string path;
  std::uint8_t colour = white;
  std::uint16_t linePattern = 0xFFFF;
  std::int16_t font = kBitmapFont;
  int textSize = 1;
  // Set by the first attempt, whether it worked or not, so the font file is looked for at most
  // once between one initGraph and the next.
  bool scriptFontTried = false;
  std::optional<StrokeFont> scriptFont;
};

// Outlives closeGraph: a backend or font choice holds for each later initGraph until it is
// changed. `kit` is instead reset as a whole.
Setup setup;
Kit kit;

// The operations use kit.pixels right after this check, so they rely on graphicsNotStarted not
// returning.
void requireGraphics() {
  if (!kit.on) graphicsNotStarted();
}

// The one place where lines and text are clipped, so the drawing code above it may pass any
// coordinates.
void plot(std::int64_t x, std::int64_t y) {
  if (x < 0 || y < 0 || x >= kit.width || y >= kit.height) return;
  kit.pixels[y * kit.width + x] = kit.colour;
}

// With kDashedPattern, steps 0 to 9 read the set bits 15 to 6, steps 10 to 15 the clear bits 5 to
// 0, and step 16 starts again at bit 15.
bool patternBit(std::uint16_t pattern, std::int64_t step) {
  return (pattern >> (15 - step % 16)) & 1;
}

// Bresenham's line from (x1, y1) to (x2, y2), pixel by pixel along the whole line so that
// the pattern runs on from the first point; only the pixels on the screen are set.
// Coordinates are wide, so lines from far outside the screen never wrap.
void drawLine(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              std::uint16_t pattern) {
  // Nothing of a line wholly beyond one edge is on the screen.
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= kit.width && x2 >= kit.width) ||
      (y1 >= kit.height && y2 >= kit.height)) {
    // This only saves time: a line that passes outside a corner of the screen is still walked, and
    // plot drops its pixels.
    return;
  }
  const std::int64_t dx = std::abs(x2 - x1);
  const std::int64_t dy = -std::abs(y2 - y1);
  const std::int64_t sx = x1 < x2 ? 1 : -1;
  const std::int64_t sy = y1 < y2 ? 1 : -1;
  // dy is held negative, so one error term serves all slopes. From (0, 0) to (3, 1) it starts at 3
  // - 1 = 2, and the pixels are (0, 0), (1, 0), (2, 1), (3, 1).
  std::int64_t error = dx + dy;
  std::int64_t x = x1, y = y1;
  for (std::int64_t step = 0;; ++step) {
    if (patternBit(pattern, step)) plot(x, y);
    // Tested after plotting, so the last point is included and a line of zero length still sets
    // one pixel.
    if (x == x2 && y == y2) break;
    // Taken once for both tests: the x step changes `error`, and the y test must still see the
    // value from before it.
    const std::int64_t twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x += sx;
    }
    if (twice <= dx) {
      error += dx;
      y += sy;
    }
  }
}

// A length in glyph units as pixels at the current size, rounded to the nearest.
std::int64_t unitsToPixels(std::int64_t units) {
  // Adds half a pixel and then rounds down: 7 units at size 1 give (42 + 5) / 10 = 4. Integer
  // division cuts towards zero, so negative values need their own branch: -1 unit gives -1, not 0.
  const std::int64_t numerator = 2 * units * kUnitsNumerator * kit.textSize + kUnitsDenominator;
  const std::int64_t denominator = 2 * kUnitsDenominator;
  return numerator >= 0 ? numerator / denominator : -((-numerator + denominator - 1) / denominator);
}

// Needs a loaded script font. Callers make sure by testing kit.font, which setTextStyle sets to
// kScriptFont only after a successful load.
const StrokeGlyph& strokeGlyph(unsigned char ch) {
  int index = ch - kFirstStrokeChar;
  if (index < 0 || index >= kStrokeGlyphCount) index = 0;  // shown as a blank
  return kit.scriptFont->glyphs[index];
}

void drawStrokeText(std::int64_t x, std::int64_t y, std::string_view text) {
  // Kept in units and rounded only per point, so rounding errors do not add up. Three glyphs 16
  // units wide end at 48 units, 29 pixels, where rounding each one would give 30. textWidth sums
  // the same way.
  std::int64_t pen = 0;  // glyph units from x
  for (unsigned char ch : text) {
    const StrokeGlyph& glyph = strokeGlyph(ch);
    for (const auto& stroke : glyph.strokes) {
      auto px = [&](const StrokePoint& p) { return x + unitsToPixels(pen + p.x - glyph.left); };
      auto py = [&](const StrokePoint& p) { return y + unitsToPixels(p.y - kCellTop); };
      // A stroke of a single point has no segment for the loop below, so it is set as a dot.
      if (stroke.size() == 1) plot(px(stroke[0]), py(stroke[0]));
      for (std::size_t i = 1; i < stroke.size(); ++i) {
        // Text is drawn solid whatever the current line style.
        drawLine(px(stroke[i - 1]), py(stroke[i - 1]), px(stroke[i]), py(stroke[i]), 0xFFFF);
      }
    }
    pen += glyph.right - glyph.left;
  }
}

void drawBitmapText(std::int64_t x, std::int64_t y, std::string_view text) {
  const int size = kit.textSize;
  for (unsigned char ch : text) {
    const auto rows = bitmapGlyph(ch);
    for (int row = 0; row < kBitmapCell; ++row) {
      for (int col = 0; col < kBitmapCell; ++col) {
        if (!((rows[row] << col) & 0x80)) continue;
        // Each font pixel becomes a square of size * size pixels; at size 2, i = 3 is its lower
        // right one.
        for (int i = 0; i < size * size; ++i) {
          plot(x + col * size + i % size, y + row * size + i / size);
        }
      }
    }
    // Characters with an empty cell advance too, which keeps the drawn text in step with
    // textWidth.
    x += kBitmapCell * size;
  }
}

void loadScriptFont() {
  kit.scriptFontTried = true;
  // A copy, so that this initGraph's path does not stay in the setup for later ones.
  std::vector<std::string> directories = setup.fontDirectories;
  if (!kit.path.empty()) directories.insert(directories.begin(), kit.path);
  for (const std::string& directory : directories) {
    const std::string file = (std::filesystem::path(directory) / kScriptFontFile).string();
    std::error_code error;
    // With the error code, a directory that cannot be examined is skipped instead of throwing.
    if (!std::filesystem::exists(file, error)) continue;
    kit.scriptFont = readStrokeFont(file);
    return;  // the first file found decides, damaged or not
  }
}

struct Block {
  std::int64_t left, top, width, height;
};

// The corners may come in any order and both belong to the block: x 10 and x 3 give left 3 and
// width 8. The wide type holds the largest width, 65536.
Block blockOf(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  const std::int64_t left = std::min(x1, x2), right = std::max(x1, x2);
  const std::int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
  return {left, top, right - left + 1, bottom - top + 1};
}

// An odd width rounds up, so 5 pixels take 3 bytes and the last low half stays unused.
std::size_t rowBytes(std::int64_t width) { return static_cast<std::size_t>((width + 1) / 2); }

std::size_t savedSize(const Block& block) {
  return 4 + rowBytes(block.width) * static_cast<std::size_t>(block.height);
}

}  // namespace

std::vector<std::string> defaultFontDirectories() {
  std::vector<std::string> directories;
  // Compared as a string_view to test the characters; comparing two literals directly would
  // compare addresses.
  if (std::string_view(GRKIT_FONT_DIR) != "") directories.push_back(GRKIT_FONT_DIR);
  directories.push_back(".");
  return directories;
}

void useWindow() { setup.backend = Backend::window; }

void useOffscreen(int width, int height, std::span<std::uint8_t> pixels) {
  setup.backend = Backend::offscreen;
  setup.width = std::max(1, width);
  setup.height = std::max(1, height);
  const std::size_t needed = static_cast<std::size_t>(setup.width) * setup.height;
  // Memory that is too small is not used at all; initGraph then falls back to the kit's own
  // pixels.
  setup.pixels = pixels.size() >= needed ? pixels : std::span<std::uint8_t>();
}

void setFontDirectories(std::vector<std::string> directories) {
  setup.fontDirectories = std::move(directories);
}

void initGraph(std::int16_t& driver, std::int16_t& mode, const std::string& path) {
  // The old window was given a pointer to the old pixels, so it has to be closed before they are
  // released.
  if (kit.on) closeGraph();
  kit = Kit{};
  const bool offscreen = setup.backend == Backend::offscreen;
  kit.width = offscreen ? setup.width : kScreenWidth;
  kit.height = offscreen ? setup.height : kScreenHeight;
  const std::size_t size = static_cast<std::size_t>(kit.width) * kit.height;
  if (offscreen && !setup.pixels.empty()) {
    kit.pixels = setup.pixels.data();
    // The caller's memory is cleared as well, so its earlier contents are lost.
    std::fill_n(kit.pixels, size, std::uint8_t{0});
  } else {
    kit.ownPixels.assign(size, 0);
    kit.pixels = kit.ownPixels.data();
  }
  if (!offscreen) {
    std::string why;
    if (!openWindow(kit.width, kit.height, kit.pixels, why)) {
      errorLine(why);
      // Turns the kit back to its off state and frees the pixels; `mode` keeps the caller's value.
      kit = Kit{};
      driver = kNoDisplay;
      return;
    }
  }
  kit.path = path;
  kit.on = true;
  driver = kFramebufferDriver;
  mode = kMode640x480;
}

void setColor(std::int16_t colour) {
  requireGraphics();
  // Higher bits are dropped, so 17 draws as 1 and -1 as 15.
  kit.colour = static_cast<std::uint8_t>(colour & 15);
}

void line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  requireGraphics();
  drawLine(x1, y1, x2, y2, kit.linePattern);
}

void rectangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  requireGraphics();
  // The sides run round the outline, and each starts the line pattern anew at its first corner.
  drawLine(x1, y1, x2, y1, kit.linePattern);
  drawLine(x2, y1, x2, y2, kit.linePattern);
  drawLine(x2, y2, x1, y2, kit.linePattern);
  drawLine(x1, y2, x1, y1, kit.linePattern);
}

void setLineStyle(std::int16_t style, std::uint16_t pattern, std::int16_t /*thickness*/) {
  requireGraphics();
  switch (style) {
    case kDashedLine:
      kit.linePattern = kDashedPattern;
      break;
    case kUserLine:
      kit.linePattern = pattern;
      break;
    default:
      kit.linePattern = 0xFFFF;
      break;
  }
}

void setTextStyle(std::int16_t font, std::int16_t /*direction*/, std::int16_t size) {
  requireGraphics();
  // The built-in font is set first, so it stays in force when the script font turns out not to be
  // available.
  kit.font = kBitmapFont;
  kit.textSize = std::clamp<int>(size, 1, kMaxTextSize);
  if (font != kScriptFont) return;
  if (!kit.scriptFontTried) loadScriptFont();
  if (kit.scriptFont) {
    kit.font = kScriptFont;
  } else {
    kit.textSize = 1;
  }
}

std::int16_t textFont() {
  requireGraphics();
  return kit.font;
}

void outTextXY(std::int16_t x, std::int16_t y, std::string_view text) {
  requireGraphics();
  if (kit.font == kScriptFont) {
    drawStrokeText(x, y, text);
  } else {
    drawBitmapText(x, y, text);
  }
}

int textWidth(std::string_view text) {
  requireGraphics();
  if (kit.font != kScriptFont) {
    return static_cast<int>(text.size()) * kBitmapCell * kit.textSize;
  }
  std::int64_t units = 0;
  for (unsigned char ch : text) units += strokeGlyph(ch).right - strokeGlyph(ch).left;
  return static_cast<int>(unitsToPixels(units));
}

int textHeight(std::string_view /*text*/) {
  requireGraphics();
  if (kit.font != kScriptFont) return kBitmapCell * kit.textSize;
  // 40 units, so 24 pixels at size 1 and 48 at size 2, whatever the text.
  return static_cast<int>(unitsToPixels(kCellBottom - kCellTop));
}

std::uint16_t imageSize(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
  requireGraphics();
  const std::size_t size = savedSize(blockOf(x1, y1, x2, y2));
  return size > kImageSizeLimit ? 0 : static_cast<std::uint16_t>(size);
}

void getImage(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
              std::span<std::uint8_t> buffer) {
  requireGraphics();
  const Block block = blockOf(x1, y1, x2, y2);
  const std::size_t size = savedSize(block);
  if (size > kImageSizeLimit || buffer.size() < size) return;
  const auto word = [&](std::size_t at, std::int64_t value) {
    buffer[at] = static_cast<std::uint8_t>(value & 0xFF);
    buffer[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
  };
  word(0, block.width - 1);
  word(2, block.height - 1);
  // The loop below merges pixels in with |=, so the bytes must start at 0; this is also what
  // leaves off-screen pixels at 0.
  std::fill(buffer.begin() + 4, buffer.begin() + static_cast<std::ptrdiff_t>(size), 0);
  for (std::int64_t row = 0; row < block.height; ++row) {
    const std::int64_t y = block.top + row;
    for (std::int64_t col = 0; col < block.width; ++col) {
      const std::int64_t x = block.left + col;
      if (x < 0 || y < 0 || x >= kit.width || y >= kit.height) continue;
      const std::uint8_t pixel = kit.pixels[y * kit.width + x];
      const std::size_t at = 4 + static_cast<std::size_t>(row) * rowBytes(block.width) +
                             static_cast<std::size_t>(col / 2);
      // Even columns go into the high half: colours 4 and 14 side by side become 0x4E.
      buffer[at] |= static_cast<std::uint8_t>(col % 2 == 0 ? pixel << 4 : pixel);
    }
  }
}

void putImage(std::int16_t x, std::int16_t y, std::span<const std::uint8_t> buffer,
              std::int16_t mode) {
  requireGraphics();
  if (mode != 0 || buffer.size() < 4) return;
  // The header holds each size less 1, so neither can come out as 0 here.
  const std::int64_t width = (buffer[0] | buffer[1] << 8) + 1;
  const std::int64_t height = (buffer[2] | buffer[3] << 8) + 1;
  // Blocks are refused rather than clipped at the sides, which is why the column loop can write
  // without checking x.
  if (x < 0 || y < 0 || y >= kit.height || x + width - 1 >= kit.width) return;
  const std::size_t bytes = rowBytes(width);
  for (std::int64_t row = 0; row < height && y + row < kit.height; ++row) {
    const std::size_t start = 4 + static_cast<std::size_t>(row) * bytes;
    // A row that the buffer holds only in part ends the drawing; the rows before it stay on the
    // screen.
    if (start + bytes > buffer.size()) return;
    std::uint8_t* target = kit.pixels + (y + row) * kit.width + x;
    for (std::int64_t col = 0; col < width; ++col) {
      const std::uint8_t pair = buffer[start + static_cast<std::size_t>(col / 2)];
      target[col] = col % 2 == 0 ? pair >> 4 : pair & 15;
    }
  }
}

std::int16_t getPixel(std::int16_t x, std::int16_t y) {
  requireGraphics();
  if (x < 0 || y < 0 || x >= kit.width || y >= kit.height) return 0;
  return kit.pixels[y * kit.width + x];
}

void closeGraph() {
  if (!kit.on) return;
  // The window goes first, because resetting the kit frees the pixels it was given. The offscreen
  // backend takes this path too, and `setup` is left as it is.
  closeWindow();
  kit = Kit{};
}

}  // namespace platform::grkit
