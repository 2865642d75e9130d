// The graphics kit on its offscreen backend: lines and their clipping, line styles,
// rectangles, saved blocks, text and the font fallback, and the error stop.
#include "platform/grkit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/messages.h"
#include "tests/support/program_run.h"

namespace {

using namespace platform::grkit;
using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Starts an offscreen screen and checks that detection chose the framebuffer driver. The backend
// must be chosen before initGraph. A failed ASSERT here returns from this function alone; the
// calling test goes on.
void startScreen(int width = kScreenWidth, int height = kScreenHeight) {
  useOffscreen(width, height);
  std::int16_t driver = kDetect, mode = 0;
  initGraph(driver, mode, "");
  ASSERT_EQ(driver, kFramebufferDriver);
}

// The pixels of a colour in the rectangle [left, left + width) x [top, top + height),
// relative to (left, top).
PixelSet pixelsOf(int colour, int left = 0, int top = 0, int width = kScreenWidth,
                  int height = kScreenHeight) {
  // Coordinates are stored relative to the corner, so that sets taken from screens of different
  // sizes can be compared directly.
  PixelSet set;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (getPixel(static_cast<std::int16_t>(left + x), static_cast<std::int16_t>(top + y)) ==
          colour) {
        set.insert({x, y});
      }
    }
  }
  return set;
}

// Row by row: pixel (x, y) is at index y * kScreenWidth + x, which the short-block test relies on.
std::vector<std::int16_t> screenPixels() {
  std::vector<std::int16_t> all;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) all.push_back(getPixel(x, y));
  }
  return all;
}

// Gives each test a fresh screen of the normal size. The font folders are set back at both ends,
// because ScriptFontTest points the kit at folders of its own.
class KitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setFontDirectories(defaultFontDirectories());
    startScreen();
  }
  void TearDown() override {
    closeGraph();
    setFontDirectories(defaultFontDirectories());
  }
};

// --- Lines and clipping.

struct ExactLine {
  const char* what;
  std::int16_t x1, y1, x2, y2;
  // Tells for any screen pixel whether the line must light it, so that a missing pixel and a stray
  // one both fail.
  std::function<bool(int x, int y)> lit;
};
void PrintTo(const ExactLine& c, std::ostream* os) { *os << c.what; }

class ExactLineTest : public KitTest, public ::testing::WithParamInterface<ExactLine> {};

TEST_P(ExactLineTest, SetsExactlyItsPixels) {
  const ExactLine& c = GetParam();
  setColor(yellow);
  line(c.x1, c.y1, c.x2, c.y2);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(getPixel(x, y) == yellow, c.lit(x, y)) << c.what << " at " << x << "," << y;
    }
  }
}

// The last case runs along x + y = -5. Its bounding box overlaps the screen, but no pixel with x
// and y both at least 0 lies on it, so nothing may light up. The diagonal from far below to far
// above has x + y = 0 and lights (0, 0) alone.
INSTANTIATE_TEST_SUITE_P(
    Kit, ExactLineTest,
    ::testing::Values(
        ExactLine{"row past both side edges", -100, 10, 700, 10,
                  [](int, int y) { return y == 10; }},
        ExactLine{"column past top and bottom", 5, -32768, 5, 32767,
                  [](int x, int) { return x == 5; }},
        ExactLine{"the axis row to x 640", 0, 240, 640, 240, [](int, int y) { return y == 240; }},
        // Differences of 65535 would wrap in 16 bits.
        ExactLine{"diagonal from corner to corner of the coordinate range", -32768, -32768, 32767,
                  32767, [](int x, int y) { return x == y; }},
        ExactLine{"diagonal from far below to far above", 32767, -32767, -32767, 32767,
                  [](int x, int y) { return x + y == 0; }},
        ExactLine{"single point", 17, 33, 17, 33, [](int x, int y) { return x == 17 && y == 33; }},
        ExactLine{"left of the screen", -1, 0, -1, 479, [](int, int) { return false; }},
        ExactLine{"right of the screen", 640, 0, 700, 479, [](int, int) { return false; }},
        ExactLine{"above the screen", 0, -1, 639, -300, [](int, int) { return false; }},
        ExactLine{"below the screen", 0, 480, 639, 25776, [](int, int) { return false; }},
        ExactLine{"crossing only the corner outside", -10, 5, 5, -10,
                  [](int x, int y) { return x + y == -5; }}));

// A line cut at an edge keeps the pixels it has on a screen large enough to hold it whole.
struct CutLine {
  const char* edge;
  std::int16_t x1, y1, x2, y2;
};
void PrintTo(const CutLine& c, std::ostream* os) { *os << c.edge; }

// Not a KitTest, because the test starts two screens of different sizes by itself.
class CutLineTest : public ::testing::TestWithParam<CutLine> {
 protected:
  void TearDown() override { closeGraph(); }
};

TEST_P(CutLineTest, KeepsTheVisiblePixelsOfTheWholeLine) {
  const CutLine& c = GetParam();
  // Wide enough for all the cases below: their smallest coordinate, -900, becomes 100 and their
  // largest, 1000, becomes 2000, inside the screen with margins on both sides. The line is
  // therefore drawn there without any cut.
  constexpr int kMargin = 1000;
  // The solid pattern checks which pixels the cut line passes through. The dashed one also checks
  // the phase: dashes must be counted from the line's real first point, not from where it enters
  // the screen.
  for (std::uint16_t pattern : {std::uint16_t{0xFFFF}, kDashedPattern}) {
    startScreen(kScreenWidth + 2 * kMargin, kScreenHeight + 2 * kMargin);
    setLineStyle(kUserLine, pattern, 1);
    setColor(white);
    line(c.x1 + kMargin, c.y1 + kMargin, c.x2 + kMargin, c.y2 + kMargin);
    // The window starts at the margin, so it shows the same part of the line as the normal screen
    // does below.
    const PixelSet whole = pixelsOf(white, kMargin, kMargin);
    closeGraph();

    startScreen();
    setLineStyle(kUserLine, pattern, 1);
    setColor(white);
    line(c.x1, c.y1, c.x2, c.y2);
    // Without this, two empty sets would compare equal and a line that draws nothing would pass.
    EXPECT_FALSE(whole.empty());
    EXPECT_EQ(pixelsOf(white), whole) << c.edge << " pattern " << pattern;
    closeGraph();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, CutLineTest,
    ::testing::Values(CutLine{"left", -300, 100, 200, 333}, CutLine{"right", 500, 50, 900, 401},
                      CutLine{"top", 100, -200, 413, 300}, CutLine{"bottom", 50, 300, 301, 700},
                      CutLine{"left and bottom", -50, 440, 90, 520},
                      CutLine{"steep through top and bottom", 300, -900, 340, 1000}));

// --- Line styles.

struct StyledLine {
  const char* what;
  std::int16_t style;
  std::uint16_t pattern;
  std::int16_t x1, y1, x2, y2;
  std::function<bool(int x, int y)> lit;
};
void PrintTo(const StyledLine& c, std::ostream* os) { *os << c.what; }

class LineStyleTest : public KitTest, public ::testing::WithParamInterface<StyledLine> {};

// Dashes of 10 pixels with gaps of 6, counted from a line's first point.
bool dashOn(int step) { return step % 16 < 10; }

TEST_P(LineStyleTest, FollowsThePatternFromTheFirstPoint) {
  const StyledLine& c = GetParam();
  setColor(red);
  setLineStyle(c.style, c.pattern, 1);
  line(c.x1, c.y1, c.x2, c.y2);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      ASSERT_EQ(getPixel(x, y) == red, c.lit(x, y)) << c.what << " at " << x << "," << y;
    }
  }
}

// Each case counts steps from its own first point. The row starting at x -5 has step x + 5: x 0 to
// 4 are steps 5 to 9 and lit, x 5 to 10 are steps 10 to 15 and dark. A diagonal takes one step per
// pixel, whatever its length. Pattern 0xAAAA has its top bit set and lights x 0, so a pattern is
// read from the top bit down.
INSTANTIATE_TEST_SUITE_P(
    Kit, LineStyleTest,
    ::testing::Values(StyledLine{"dashed row", kDashedLine, 0, 0, 100, 639, 100,
                                 [](int x, int y) { return y == 100 && dashOn(x); }},
                      StyledLine{"dashed row drawn leftward", kDashedLine, 0, 639, 300, 0, 300,
                                 [](int x, int y) { return y == 300 && dashOn(639 - x); }},
                      StyledLine{"dashed row starting off the screen", kDashedLine, 0, -5, 200, 700,
                                 200, [](int x, int y) { return y == 200 && dashOn(x + 5); }},
                      StyledLine{"dashed grid column", kDashedLine, 0, 65, 50, 65, 400,
                                 [](int x, int y) {
                                   // The range test is needed besides dashOn: above the line y -
                                   // 50 is negative, and so is its remainder. At y 49 it is -1,
                                   // which is less than 10 and would count as lit.
                                   return x == 65 && y >= 50 && y <= 400 && dashOn(y - 50);
                                 }},
                      StyledLine{"dashed diagonal", kDashedLine, 0, 0, 0, 300, 300,
                                 [](int x, int y) { return x == y && x <= 300 && dashOn(x); }},
                      StyledLine{"the pattern counts only for the user style", kDashedLine, 0xAAAA,
                                 0, 10, 639, 10, [](int x, int y) { return y == 10 && dashOn(x); }},
                      StyledLine{"user pattern", kUserLine, 0xAAAA, 0, 10, 639, 10,
                                 [](int x, int y) { return y == 10 && x % 2 == 0; }},
                      StyledLine{"solid again", kSolidLine, 0, 0, 10, 639, 10,
                                 [](int, int y) { return y == 10; }}));

TEST_F(KitTest, DashesReadAsDashesAlongALongLine) {
  setColor(red);
  setLineStyle(kDashedLine, 0, 1);
  line(0, 5, 639, 5);
  // Runs of lit and dark pixels along the row.
  std::vector<int> runs;
  // Length of the run being counted; it is stored when the colour changes and starts again at 0.
  int run = 0;
  for (int x = 0; x < kScreenWidth; ++x) {
    const bool lit = getPixel(x, 5) == red;
    const bool previous = x > 0 && getPixel(x - 1, 5) == red;
    // At x 10 the first dash of 10 is stored, and the pixel at x 10 then counts as the first of
    // the gap.
    if (x > 0 && lit != previous) {
      runs.push_back(run);
      run = 0;
    }
    ++run;
  }
  // No colour change follows the last run, so it is stored here. The row of 640 pixels is 40 whole
  // periods of 16, so this run is a full gap of 6.
  runs.push_back(run);
  ASSERT_EQ(runs.size(), 80u);  // 40 dashes and their gaps
  // Even entries are the dashes, because the row begins with a lit pixel.
  for (std::size_t i = 0; i < runs.size(); ++i) EXPECT_EQ(runs[i], i % 2 == 0 ? 10 : 6) << i;
}

// --- Rectangles.

TEST_F(KitTest, RectangleIsItsOutlineWhicheverCornersComeFirst) {
  // The box test keeps the sides from being taken as endless lines: (250, 435) has the x of the
  // left side but lies above the rectangle.
  auto onOutline = [](int x, int y) {
    const bool insideBox = x >= 250 && x <= 375 && y >= 440 && y <= 465;
    return insideBox && (x == 250 || x == 375 || y == 440 || y == 465);
  };
  // The same rectangle from its top left corner, from its bottom right corner and from its bottom
  // left corner.
  for (auto corners : {std::vector<std::int16_t>{250, 440, 375, 465},
                       {375, 465, 250, 440},
                       {250, 465, 375, 440}}) {
    setColor(magenta);
    rectangle(corners[0], corners[1], corners[2], corners[3]);
    // Looks about ten pixels beyond each side, so that sides drawn too long are noticed as well.
    for (int y = 430; y < 475; ++y) {
      for (int x = 240; x < 385; ++x) {
        ASSERT_EQ(getPixel(x, y) == magenta, onOutline(x, y)) << x << "," << y;
      }
    }
    // Drawing the outline in black removes it. Otherwise the next order of corners would pass on
    // the pixels left by this one.
    setColor(black);
    rectangle(corners[0], corners[1], corners[2], corners[3]);
  }
}

TEST_F(KitTest, RectangleTakesTheLineStyleAndIsCutAtTheEdges) {
  setColor(green);
  setLineStyle(kDashedLine, 0, 1);
  // The left side at x -20 and the bottom side at y 600 lie off the screen, which leaves parts of
  // the top and right sides.
  rectangle(-20, 100, 200, 600);
  // Stops before x 200, because the corner belongs to both sides: it is step 220 of the top side
  // and dark there (220 % 16 is 12), but step 0 of the right side and lit.
  for (int x = 0; x < 200; ++x) {
    EXPECT_EQ(getPixel(x, 100) == green, dashOn(x + 20)) << x;  // top side, from (-20, 100)
  }
  for (int y = 100; y < kScreenHeight; ++y) {
    EXPECT_EQ(getPixel(200, y) == green, dashOn(y - 100)) << y;  // right side, downward
  }
  // The area above the top side stays empty, so no part of the cut rectangle is moved onto the
  // screen.
  EXPECT_EQ(pixelsOf(green, 0, 0, 200, 100).size(), 0u);
}

// --- Saved blocks.

struct SizeCase {
  std::int16_t x1, y1, x2, y2;
  // The expected number of bytes, 0 when the block is too large to be saved.
  std::uint16_t size;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2;
}

class ImageSizeTest : public KitTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ImageSizeTest, IsHeaderAndRowsOfPixelPairsUpTo65535) {
  const SizeCase& c = GetParam();
  EXPECT_EQ(imageSize(c.x1, c.y1, c.x2, c.y2), c.size);
}

// The size is 4 bytes of header plus, for each row, one byte for two pixels, rounded up. Columns 5
// to 9 and rows 7 to 9 make 3 rows of 3 bytes, 13 in all. Rows -32768 to 32762 at one byte each
// give 65531 + 4 = 65535; one more row passes the 16-bit limit and gives 0. The corners may come
// in either order.
INSTANTIATE_TEST_SUITE_P(
    Kit, ImageSizeTest,
    ::testing::Values(SizeCase{0, 0, 380, 320, 4 + 191 * 321},
                      SizeCase{380, 320, 0, 0, 4 + 191 * 321}, SizeCase{0, 0, 0, 0, 5},
                      SizeCase{0, 0, 1, 0, 5}, SizeCase{0, 0, 2, 0, 6}, SizeCase{5, 7, 9, 9, 13},
                      // 65531 rows of one byte: the largest block.
                      SizeCase{0, -32768, 1, 32762, 65535}, SizeCase{0, -32768, 1, 32763, 0},
                      SizeCase{0, 0, 639, 479, 0}, SizeCase{-32768, -32768, 32767, 32767, 0}));

// Fills the screen with a pattern of all 16 colours.
void paintScreen(int width, int height) {
  for (int y = 0; y < height; ++y) {
    // 7 and 16 have no common factor, so 16 rows in succession have 16 different colours, and a
    // block copied one row off shows.
    setColor(static_cast<std::int16_t>((y * 7) % 16));
    line(0, y, width - 1, y);
    setColor(static_cast<std::int16_t>((y + 3) % 16));
    // One-point lines set a dot in every fifth column, moved by one column from row to row, so
    // that a sideways shift shows too. A dot never has its row's colour: y * 7 and y + 3 differ by
    // 6y - 3, which is odd and so no multiple of 16.
    for (int x = y % 5; x < width; x += 5) line(x, y, x, y);
  }
}

TEST_F(KitTest, SavedBlockStartsWithWidthAndHeightLessOne) {
  std::vector<std::uint8_t> buffer(imageSize(0, 0, 380, 320), 0xEE);
  getImage(0, 0, 380, 320, buffer);
  // Both numbers are stored low byte first: 380 is 0x7C, 0x01 and 320 is 0x40, 0x01. The filler
  // 0xEE makes bytes that were never written give a wrong number.
  EXPECT_EQ(buffer[0] | buffer[1] << 8, 380);
  EXPECT_EQ(buffer[2] | buffer[3] << 8, 320);
}

TEST_F(KitTest, GetImageWritesNothingIntoATooSmallBuffer) {
  paintScreen(kScreenWidth, kScreenHeight);
  // One byte less than needed. The filler must survive in the whole buffer, so getImage has to
  // check the size before it writes even the header.
  std::vector<std::uint8_t> buffer(imageSize(0, 0, 380, 320) - 1, 0xEE);
  getImage(0, 0, 380, 320, buffer);
  EXPECT_EQ(buffer, std::vector<std::uint8_t>(buffer.size(), 0xEE));
  // imageSize gives 0 for the full screen, so a caller that trusts it ends up with an empty
  // buffer. The test here is that the call returns.
  std::vector<std::uint8_t> none;
  getImage(0, 0, 639, 479, none);  // too large to save at all
}

TEST_F(KitTest, BlockOffTheScreenIsSavedAsColourZero) {
  setColor(white);
  line(0, 0, 0, 0);
  // Two rows of two pixels: 4 bytes of header, then one byte for each row. The left pixel is in
  // the high half of the byte, so white at (0, 0) is the low half of the last one.
  std::vector<std::uint8_t> buffer(imageSize(-1, -1, 0, 0));
  getImage(-1, -1, 0, 0, buffer);
  EXPECT_EQ(buffer[4], 0x00);  // (-1, -1), (0, -1)
  EXPECT_EQ(buffer[5], 0x0F);  // (-1, 0), (0, 0)
}

struct PutCase {
  const char* what;
  int screenWidth, screenHeight;
  std::int16_t x, y;
  int rowsDrawn;  // rows of the 381 x 321 block that appear
};
void PrintTo(const PutCase& c, std::ostream* os) { *os << c.what; }

class PutImageTest : public ::testing::TestWithParam<PutCase> {
 protected:
  void TearDown() override { closeGraph(); }
};

TEST_P(PutImageTest, DrawsWholeWidthOrNothingAndCutsBelow) {
  const PutCase& c = GetParam();
  startScreen(c.screenWidth, c.screenHeight);
  paintScreen(c.screenWidth, c.screenHeight);
  std::vector<std::uint8_t> block(imageSize(0, 0, 380, 320));
  getImage(0, 0, 380, 320, block);
  // The screen has to be kept before putImage, because the copy may overlap its source: at x 259
  // it covers columns 259 to 380 of the saved area.
  std::vector<std::vector<int>> before(c.screenHeight, std::vector<int>(c.screenWidth));
  for (int y = 0; y < c.screenHeight; ++y) {
    for (int x = 0; x < c.screenWidth; ++x) before[y][x] = getPixel(x, y);
  }

  putImage(c.x, c.y, block, 0);

  for (int y = 0; y < c.screenHeight; ++y) {
    for (int x = 0; x < c.screenWidth; ++x) {
      // A row past rowsDrawn must keep its old pixels, as must everything outside the block's 381
      // columns.
      const bool inCopy = x >= c.x && x <= c.x + 380 && y >= c.y && y < c.y + c.rowsDrawn;
      // The block was taken at (0, 0), so its pixel at (x - c.x, y - c.y) is the old screen pixel
      // with those same coordinates.
      const int expected = inCopy ? before[y - c.y][x - c.x] : before[y][x];
      ASSERT_EQ(getPixel(x, y), expected) << c.what << " at " << x << "," << y;
    }
  }
}

// The last column is x + 380: from 259 it is 639 and fits, from 260 it is 640 and nothing is
// drawn. Too many rows merely shorten the picture: from y 320 on a screen of 480 rows, 160 are
// left. A negative x or y draws nothing, even though most of the block would be visible.
INSTANTIATE_TEST_SUITE_P(
    Kit, PutImageTest,
    ::testing::Values(PutCase{"past the right edge of 640", 640, 480, 380, 320, 0},
                      PutCase{"rightmost column on the edge", 640, 480, 259, 0, 321},
                      PutCase{"rightmost column one past the edge", 640, 480, 260, 0, 0},
                      PutCase{"761 wide: cut at the bottom", 761, 480, 380, 320, 160},
                      PutCase{"760 wide: one column short", 760, 480, 380, 320, 0},
                      PutCase{"761 x 641: whole", 761, 641, 380, 320, 321},
                      PutCase{"negative x", 640, 480, -1, 10, 0},
                      PutCase{"negative y", 640, 480, 10, -1, 0},
                      PutCase{"y below the screen", 640, 480, 10, 480, 0},
                      PutCase{"y on the last row", 640, 480, 10, 479, 1}));

TEST_F(KitTest, PutImageReadsOnlyTheRowsTheBufferHolds) {
  paintScreen(kScreenWidth, kScreenHeight);
  std::vector<std::uint8_t> block(imageSize(0, 0, 380, 320));
  getImage(0, 0, 380, 320, block);
  const std::vector<std::int16_t> before = screenPixels();
  // The header, two whole rows of 191 bytes and 100 bytes of a third.
  std::vector<std::uint8_t> shortBlock(block.begin(), block.begin() + 4 + 2 * 191 + 100);
  putImage(100, 200, shortBlock, 0);
  for (int y = 190; y < 210; ++y) {
    for (int x = 100; x <= 480; ++x) {
      // The third row is incomplete and must not appear in part, so the copy ends after rows 200
      // and 201.
      const bool copied = y == 200 || y == 201;
      const int expected =
          copied ? before[(y - 200) * kScreenWidth + (x - 100)] : before[y * kScreenWidth + x];
      ASSERT_EQ(getPixel(x, y), expected) << x << "," << y;
    }
  }
  // Three bytes cannot hold the 4-byte header, so the call must leave the screen as it is.
  putImage(0, 0, std::span<const std::uint8_t>(block.data(), 3), 0);  // not even a header
  EXPECT_EQ(getPixel(0, 0), before[0]);
}

// --- Text.

TEST_F(KitTest, BuiltInFontIsEightByEightFromTheTopLeftCorner) {
  setColor(white);
  outTextXY(100, 50, "Hg|");
  const PixelSet ink = pixelsOf(white);
  ASSERT_FALSE(ink.empty());
  std::set<int> cells;
  for (auto [x, y] : ink) {
    EXPECT_GE(x, 100);
    EXPECT_LT(x, 124);
    EXPECT_GE(y, 50);
    EXPECT_LT(y, 58);
    // The number of the character cell the pixel falls in: x 107 is still in cell 0, x 108 in cell
    // 1.
    cells.insert((x - 100) / 8);
  }
  EXPECT_EQ(cells, (std::set<int>{0, 1, 2}));  // every character has ink in its cell
  EXPECT_EQ(textWidth("Hg|"), 24);
  EXPECT_EQ(textHeight("Hg|"), 8);
}

TEST_F(KitTest, EveryPrintableCharacterOfTheBuiltInFontHasInk) {
  setColor(white);
  for (int ch = 33; ch <= 126; ++ch) {
    const std::string text(1, static_cast<char>(ch));
    outTextXY(0, 0, text);
    EXPECT_FALSE(pixelsOf(white, 0, 0, 8, 8).empty()) << text;
    // Drawing the same character in black wipes its ink, so that the next character is judged by
    // its own pixels.
    setColor(black);
    outTextXY(0, 0, text);
    setColor(white);
  }
  // The blank is the one printable character without ink. The empty cell also shows that the
  // wiping above left nothing behind.
  outTextXY(0, 0, " ");
  EXPECT_TRUE(pixelsOf(white, 0, 0, 8, 8).empty());
}

TEST_F(KitTest, TextIsCutAtTheEdgesAndNeverWraps) {
  setColor(white);
  // The first 4 columns and rows of the text fall off the screen.
  outTextXY(-4, -4, "WW");
  const PixelSet cut = pixelsOf(white);
  closeGraph();
  startScreen(kScreenWidth + 100, kScreenHeight + 100);
  setColor(white);
  // The same text on a larger screen, 4 pixels before the window that starts at (100, 100). The
  // window therefore cuts it just as the screen's edge did.
  outTextXY(96, 96, "WW");
  PixelSet whole;
  for (auto [x, y] : pixelsOf(white, 100, 100)) whole.insert({x, y});
  EXPECT_EQ(cut, whole);
  closeGraph();
  startScreen();
  setColor(white);
  // The text starts at the last 16-bit coordinate, so the positions of its further pixels no
  // longer fit in 16 bits.
  outTextXY(32767, 32767, "far away");
  outTextXY(635, 475, "at the corner");
  outTextXY(-32768, 470, "left");
  // The three texts may leave ink in the last 10 columns or rows, but none in the rest of the
  // screen.
  EXPECT_TRUE(pixelsOf(white, 0, 0, 630, 470).empty());
}

// --- The script font and its fallback.

std::string realFontPath() {
  for (const std::string& directory : defaultFontDirectories()) {
    const std::filesystem::path file = std::filesystem::path(directory) / kScriptFontFile;
    // The current folder is passed over, so that a glyph file lying there is not taken for the
    // installed one.
    if (directory != "." && std::filesystem::exists(file)) return file.string();
  }
  return "";
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The glyph file with every record broken into lines of at most 72 columns.
std::string wrappedAt72(const std::string& text) {
  std::string out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A record of 150 characters becomes lines of 72, 72 and 6. An empty line yields nothing and
    // disappears.
    for (std::size_t at = 0; at < line.size(); at += 72) out += line.substr(at, 72) + "\n";
  }
  return out;
}

class ScriptFontTest : public KitTest {
 protected:
  void SetUp() override {
    font_ = realFontPath();
    // The skip returns before KitTest::SetUp, so no screen is started and the test's body does not
    // run.
    if (font_.empty()) GTEST_SKIP() << "the script font's glyph file is not installed";
    KitTest::SetUp();
  }

  // Draws `text` with font 7 from a folder holding `contents` as the glyph file, and
  // returns the font in use and the ink.
  std::pair<std::int16_t, PixelSet> drawWith(const std::string& contents, const std::string& text,
                                             std::int16_t size = 1) {
    // Lives until drawFrom has returned, so the glyph file's folder is there for the whole
    // drawing.
    testsupport::ScratchDir dir;
    dir.write(std::string(kScriptFontFile), contents);
    return drawFrom({dir.path().string()}, text, size);
  }

  std::pair<std::int16_t, PixelSet> drawFrom(std::vector<std::string> directories,
                                             const std::string& text, std::int16_t size = 1) {
    // A new screen for each call keeps earlier ink out of the result. The folders are set before
    // setTextStyle asks for the script font.
    closeGraph();
    setFontDirectories(std::move(directories));
    startScreen();
    setTextStyle(kScriptFont, 0, size);
    setColor(white);
    outTextXY(20, 30, text);
    // textFont tells the font the kit really uses, which after a fallback is not the one asked for
    // above.
    return {textFont(), pixelsOf(white)};
  }

  std::string font_;
};

TEST_F(ScriptFontTest, RealGlyphFileGivesTheScriptFont) {
  auto [font, ink] = drawWith(readWhole(font_), "Y1 0.25");
  EXPECT_EQ(font, kScriptFont);
  ASSERT_FALSE(ink.empty());
  // Not the 8 x 8 cells of the built-in font: taller than 8 rows.
  int top = 1000, bottom = -1;
  // top and bottom start beyond the screen's rows, so the first pixel replaces both.
  for (auto [x, y] : ink) {
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  EXPECT_GT(bottom - top, 8);
  EXPECT_GE(top, 30);
}

TEST_F(ScriptFontTest, WrappedRecordsAndCarriageReturnsReadTheSame) {
  const std::string original = readWhole(font_);
  const PixelSet expected = drawWith(original, "Y1 t 0.25 -3.50").second;
  std::string crlf;
  for (char ch : original) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  // Broken records, CR LF line ends and blank lines at the end: each must give the same pixels as
  // the unchanged file, not just the same font.
  for (const std::string& variant : {wrappedAt72(original), crlf, original + "\n\n"}) {
    auto [font, ink] = drawWith(variant, "Y1 t 0.25 -3.50");
    EXPECT_EQ(font, kScriptFont);
    EXPECT_EQ(ink, expected);
  }
}

struct DamagedFont {
  const char* what;
  // Takes the contents of the installed glyph file and returns the damaged contents to try.
  std::function<std::string(const std::string& good)> damage;
};
void PrintTo(const DamagedFont& c, std::ostream* os) { *os << c.what; }

class DamagedFontTest : public ScriptFontTest, public ::testing::WithParamInterface<DamagedFont> {};

TEST_P(DamagedFontTest, FallsBackToTheBuiltInFontAtSizeOne) {
  const std::string good = readWhole(font_);
  // Size 4 is asked for, but the fallback must draw at size 1.
  auto [font, ink] = drawWith(GetParam().damage(good), "Y1", 4);
  EXPECT_EQ(font, kBitmapFont) << GetParam().what;
  ASSERT_FALSE(ink.empty());
  for (auto [x, y] : ink) {
    // Two cells of 8 x 8 from (20, 30): columns 20 to 35 and rows 30 to 37. Text enlarged to size
    // 4 would reach beyond them.
    EXPECT_TRUE(x >= 20 && x < 36 && y >= 30 && y < 38) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kit, DamagedFontTest,
    ::testing::Values(DamagedFont{"empty", [](const std::string&) { return std::string(); }},
                      DamagedFont{"truncated after 40 records",
                                  [](const std::string& good) {
                                    std::size_t at = 0;
                                    // Each turn moves just past the next line end, so the text
                                    // stops after a complete line and no line is cut.
                                    for (int i = 0; i < 40; ++i) at = good.find('\n', at) + 1;
                                    return good.substr(0, at);
                                  }},
                      DamagedFont{
                          "cut inside the last record",
                          [](const std::string& good) { return good.substr(0, good.size() - 20); }},
                      DamagedFont{"letters in the glyph number",
                                  [](const std::string& good) { return "abcde" + good.substr(5); }},
                      DamagedFont{"count of pairs larger than the file",
                                  [](const std::string& good) {
                                    // The first five characters are the glyph number and the next
                                    // three the count, so this changes the count alone.
                                    return good.substr(0, 5) + "999" + good.substr(8);
                                  }},
                      DamagedFont{"count of zero",
                                  [](const std::string& good) {
                                    return good.substr(0, 5) + "  0" + good.substr(8);
                                  }},
                      DamagedFont{"a control character among the coordinates",
                                  [](const std::string& good) {
                                    std::string bad = good;
                                    // Position 11 of the second line, behind the number, the count
                                    // and the two edges, so that the first record stays good.
                                    bad[good.find('\n') + 12] = '\x01';
                                    return bad;
                                  }},
                      DamagedFont{"left edge right of the right edge",
                                  [](const std::string& good) {
                                    std::string bad = good;
                                    // Positions 8 and 9 hold the left and right edges as
                                    // characters; Z has a higher code than J, so the edges are the
                                    // wrong way round.
                                    bad[8] = 'Z';
                                    bad[9] = 'J';
                                    return bad;
                                  }},
                      DamagedFont{"binary junk", [](const std::string&) {
                                    std::string junk;
                                    // 131 is odd, so each 256 bytes in succession hold all the
                                    // byte values, zero and line ends among them.
                                    for (int i = 0; i < 5000; ++i)
                                      junk += static_cast<char>((i * 131) % 256);
                                    return junk;
                                  }}));

TEST_F(ScriptFontTest, MissingFileOrFolderInsteadOfFileFallsBack) {
  testsupport::ScratchDir empty;
  EXPECT_EQ(drawFrom({empty.path().string()}, "Y1", 3).first, kBitmapFont);
  // Size 3 was asked for, so a height of 8 shows that the fallback sets the size back to 1.
  EXPECT_EQ(textHeight("Y1"), 8);

  testsupport::ScratchDir dir;
  // A folder with the glyph file's name exists but cannot be read as a file.
  std::filesystem::create_directory(dir / std::string(kScriptFontFile));
  EXPECT_EQ(drawFrom({dir.path().string()}, "Y1").first, kBitmapFont);
}

TEST_F(ScriptFontTest, LookupTakesTheFirstFolderThatHoldsTheFile) {
  testsupport::ScratchDir empty, good, damaged;
  good.write(std::string(kScriptFontFile), readWhole(font_));
  damaged.write(std::string(kScriptFontFile), "damaged");
  // A folder without the file is passed over, but a damaged file ends the search: the kit falls
  // back and does not try the good one behind it.
  EXPECT_EQ(drawFrom({empty.path().string(), good.path().string()}, "Y").first, kScriptFont);
  EXPECT_EQ(drawFrom({damaged.path().string(), good.path().string()}, "Y").first, kBitmapFont);

  // The path given to initGraph comes before the lookup.
  closeGraph();
  // The lookup now offers just the damaged file, so the script font can come from no other place
  // than the path given to initGraph. startScreen would pass an empty path, hence the separate
  // start.
  setFontDirectories({damaged.path().string()});
  useOffscreen();
  std::int16_t driver = kDetect, mode = 0;
  initGraph(driver, mode, good.path().string());
  setTextStyle(kScriptFont, 0, 1);
  EXPECT_EQ(textFont(), kScriptFont);
}

// --- Graphics not started.

TEST(KitStop, OperationWithoutGraphicsWritesTheMessageAndEndsWithCode1) {
  // The error stop ends the process, so it has to happen in a child.
  const testsupport::RunResult result = testsupport::runInChild(".", [] {
    // Makes sure that graphics are off in the child, whatever state it took over from the parent.
    closeGraph();
    setColor(brown);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Graphics Error: Graphics not initialized (use InitGraph)\r\n");
}

TEST(KitStop, NoDisplayLeavesGraphicsOffWithOneLineWhy) {
  const testsupport::RunResult result = testsupport::runInChild(".", [] {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("SDL_VIDEODRIVER");
    // The name is expected at the front of the line on standard error.
    platform::setProgramName("curveplot");
    useWindow();
    std::int16_t driver = kDetect, mode = 0;
    initGraph(driver, mode, "");
    // A code of its own tells a wrong driver number apart from the error stop's 1.
    if (driver != kNoDisplay) ::_exit(50);
    // initGraph itself returns without a display; the first drawing operation after it is what
    // ends the process.
    line(0, 0, 10, 10);
  });
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Graphics Error: Graphics not initialized (use InitGraph)\r\n");
  ASSERT_EQ(result.errors.rfind("curveplot: ", 0), 0u) << result.errors;
  // The first line end is the last character, so there is one line. An empty text would pass here
  // as well, since 0 - 1 equals npos; the ASSERT above rules that out.
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
}

// --- Waiting without a window.

TEST(KitWait, LineOrEndOfInputEndsTheWait) {
  // A bare line end, a line with text, an end of input at once, and an end of input in the middle
  // of a line.
  for (const std::string input : {"\n", "typed text\n", "", "no line end"}) {
    const testsupport::RunResult result = testsupport::runInChild(".",
                                                                  [] {
                                                                    waitForLine();
                                                                    ::_exit(0);
                                                                  },
                                                                  {.input = input});
    EXPECT_EQ(result.exitCode, 0) << input;
  }
  // Text without a line end on a pipe that stays open is neither a line nor the end of input. The
  // wait must then last until the limit of one second, when SIGKILL gives the code 137.
  const testsupport::RunResult waiting = testsupport::runInChild(
      ".",
      [] {
        waitForLine();
        ::_exit(0);
      },
      {.input = "no line end yet", .keepInputOpen = true, .timeoutSeconds = 1});
  EXPECT_EQ(waiting.exitCode, 128 + SIGKILL);
}

}  // namespace
