// curveplot on the offscreen screen: what the plot shows, pixel by pixel, and how the
// plot files are read, checked on whole runs of the program's sequence.
#include "plot/plot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "numtext/runstop.h"
#include "platform/grkit.h"
#include "tests/plot/shared_screen.h"
#include "tests/support/open_watch.h"
#include "tests/support/program_run.h"

// The heap refuses array requests without exceptions while this is set (in a child run).
bool refuseArrays = false;

// Replacing this operator affects the whole test program, so it must stand outside any namespace.
// Only nothrow array requests are refused; strings and vectors take the ordinary forms and go on
// working while the flag is set.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  if (refuseArrays) return nullptr;
  try {
    // The throwing form does the real work. Its exception has to be caught here, because letting
    // it leave a noexcept function would end the process.
    return ::operator new[](size);
  } catch (...) {
    return nullptr;
  }
}

namespace {

using namespace platform::grkit;

constexpr int kGridRows[] = {180, 90, 300, 120, 360};

// Dashes are 10 pixels on and 6 off, counted from the start of the line: steps 0 to 9 are lit, 10
// to 15 are a gap, and step 16 is lit again.
bool dashOn(int step) { return step % 16 < 10; }

// Points count from 1 and stand 6 pixels apart: point 1 at x 5, point 99 at 593, point 100 at 599.
int pointX(int k) { return 5 + 6 * (k - 1); }

// The columns are x 65, 125, and so on to 545, nine in all.
bool isGridColumn(int x) { return x >= 65 && x <= 545 && (x - 5) % 60 == 0; }

// Whether the dashed red grid, drawn over the curves, covers (x, y).
bool gridCovers(int x, int y) {
  // A column's dashes count from its top at y 50, not from the top of the screen. Its last lit
  // pixel is y 395 (step 345, 345 % 16 = 9), as y 396 to 400 fall in a gap.
  if (isGridColumn(x) && y >= 50 && y <= 400 && dashOn(y - 50)) return true;
  for (int row : kGridRows) {
    // Rows run over the whole width, so their dashes count from x 0. Both directions must be
    // tried: (65, 300) lies in a gap of its column (250 % 16 = 10) but on a dash of its row (65 %
    // 16 = 1).
    if (y == row && dashOn(x)) return true;
  }
  return false;
}

// Plot file text: one line "time value" per entry, with CR LF.
std::string plotFile(const std::vector<int>& values, const std::function<std::string(int)>& time,
                     const std::string& lineEnd = "\r\n") {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    // `time` gets the line's number from 1, while `values` is indexed from 0. With no values the
    // text is empty.
    text += time(static_cast<int>(i) + 1) + " " + std::to_string(values[i]) + lineEnd;
  }
  return text;
}

std::string timeOf(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", i * 0.0125);
  return text;
}

std::vector<int> constant(int value, int count = 100) { return std::vector<int>(count, value); }

// What one run left behind: its exit code and output, and a copy of the screen, row after row, one
// colour number a pixel.
struct PlotRun {
  testsupport::RunResult result;
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;

  // There is no bounds check, so callers must keep x and y on the screen of this run.
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  // All four edges belong to the area. The positions are those of the screen, not of the area, so
  // the set compares directly with one from textInk.
  std::set<std::pair<int, int>> pixelsOf(int colour, int left, int top, int right,
                                         int bottom) const {
    std::set<std::pair<int, int>> found;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        if (at(x, y) == colour) found.insert({x, y});
      }
    }
    return found;
  }
  int count(int colour) const {
    return static_cast<int>(pixelsOf(colour, 0, 0, width - 1, height - 1).size());
  }
};

// A test fills its scratch folder with writeAll, overwrites or removes single files, then calls
// run. The folder stays between runs, so one test can change a file and compare two pictures.
class PlotTest : public ::testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) { dir_.write(name, text); }

  // The values of V1 and V2 are fixed, as tests here look only at the times of V2. All the files
  // get the same times, so a test that must tell them apart writes V2.txt again afterwards.
  void writeAll(const std::vector<int>& y1, const std::vector<int>& y2,
                const std::function<std::string(int)>& times = timeOf) {
    write("D.txt", plotFile(y1, times));
    write("D2.txt", plotFile(y2, times));
    write("V1.txt", plotFile(constant(7), times));
    write("V2.txt", plotFile(constant(-3), times));
  }

  // The plot runs in a child because it ends its process, also on a fault. The screen lies in
  // shared memory, so what was drawn before a stop can still be examined.
  PlotRun run(int width = kScreenWidth, int height = kScreenHeight, const std::string& input = "\n",
              bool heapRefuses = false) {
    plottest::SharedScreen screen(width, height);
    testsupport::RunOptions options;
    options.input = input;
    PlotRun run;
    run.result = testsupport::runInChild(
        dir_.path(),
        [&] {
          numtext::startRun();
          useOffscreen(width, height, {screen.data(), screen.size()});
          // Set last, so that preparing the screen is not refused its memory, and set in the
          // child, so that the parent's heap is unaffected.
          refuseArrays = heapRefuses;
          plot::runPlot();
        },
        options);
    run.width = width;
    run.height = height;
    // Copied while `screen` still exists; its memory goes when this function returns.
    run.pixels.assign(screen.data(), screen.data() + screen.size());
    return run;
  }

  testsupport::ScratchDir dir_;
};

// The pixels that `text` in the plot's text style, at (x, y), sets on an empty screen.
std::set<std::pair<int, int>> textInk(int x, int y, const std::string& text) {
  // The expected letters are drawn by the kit itself, with the plot's font and size, so the
  // comparison holds whichever font is in use. White is only a marker: positions are compared, not
  // colours. This draws in the test's own process, so the graphics are closed again before
  // returning.
  useOffscreen();
  std::int16_t driver = kDetect, mode = 0;
  initGraph(driver, mode, "");
  setTextStyle(kScriptFont, 0, 1);
  setColor(white);
  outTextXY(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), text);
  std::set<std::pair<int, int>> ink;
  for (int py = 0; py < kScreenHeight; ++py) {
    for (int px = 0; px < kScreenWidth; ++px) {
      if (getPixel(static_cast<std::int16_t>(px), static_cast<std::int16_t>(py)) == white) {
        ink.insert({px, py});
      }
    }
  }
  closeGraph();
  return ink;
}

bool scriptFontInstalled() {
  useOffscreen();
  std::int16_t driver = kDetect, mode = 0;
  initGraph(driver, mode, "");
  setTextStyle(kScriptFont, 0, 1);
  // The font is asked for and then read back; a different answer means that the kit fell back to
  // another one.
  const bool installed = textFont() == kScriptFont;
  closeGraph();
  return installed;
}

// --- What the plot shows.

TEST_F(PlotTest, AxesAreBrownWhereNothingCoversThem) {
  // The curves lie flat at rows 140 (240 - 100) and 340 (240 + 100), away from the axis.
  writeAll(constant(100), constant(-100));
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  EXPECT_EQ(plot.result.output, "");
  // The whole row can be brown although nine grid columns cross it: at y 240 each is at step 190,
  // and 190 % 16 = 14 is in a gap.
  for (int x = 0; x < kScreenWidth; ++x) EXPECT_EQ(plot.at(x, 240), brown) << x;
  for (int y = 0; y < kScreenHeight; ++y) {
    // The later assignment wins, in the order of drawing: axis, curves, grid. At x 5 the five grid
    // rows are on a dash, so those pixels are red.
    int expected = brown;
    if (y == 140) expected = blue;
    if (y == 340) expected = green;
    if (gridCovers(5, y)) expected = red;
    EXPECT_EQ(plot.at(5, y), expected) << y;
  }
  // The axis labels " Y" at (7, 5) and "t" at (630, 220), in brown.
  EXPECT_FALSE(plot.pixelsOf(brown, 7, 5, 60, 40).empty());
  EXPECT_FALSE(plot.pixelsOf(brown, 630, 220, 639, 239).empty());
}

TEST_F(PlotTest, EveryVertexStandsAt240LessItsValueInItsCurvesColour) {
  // Curve 1 above the axis, curve 2 below, apart from each other; the first points on
  // the top and the bottom row.
  std::vector<int> y1, y2;
  // Value 240 gives row 0 and -239 gives row 479. The other points of curve 1 stay between 60 and
  // 189 (rows 51 to 180), those of curve 2 between -20 and -129 (rows 260 to 369). The multipliers
  // share no factor with the moduli, so the values do not repeat and a shifted point would show.
  for (int k = 1; k <= 100; ++k) {
    y1.push_back(k == 1 ? 240 : 60 + (k * 37) % 130);
    y2.push_back(k == 1 ? -239 : -20 - (k * 53) % 110);
  }
  // If it were drawn it would stand at (599, 440), clear of the legend and the grid, where the
  // check below expects black.
  y2[99] = -200;  // point 100 of curve 2 is never drawn
  writeAll(y1, y2);
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  for (int k = 1; k <= 100; ++k) {
    const int x = pointX(k), y = 240 - y1[k - 1];
    // The grid is drawn over the curves, so a vertex under a dash is red. Point 11 is one: x 65,
    // value 60 + 407 % 130 = 77, row 163, step 113 of the column, and 113 % 16 = 1.
    EXPECT_EQ(plot.at(x, y), gridCovers(x, y) ? red : blue) << "point " << k << " of y1";
  }
  for (int k = 1; k <= 99; ++k) {
    const int x = pointX(k), y = 240 - y2[k - 1];
    EXPECT_EQ(plot.at(x, y), gridCovers(x, y) ? red : green) << "point " << k << " of y2";
  }
  EXPECT_EQ(plot.at(599, 440), black);
  EXPECT_TRUE(plot.pixelsOf(green, 594, 0, 639, 479).empty());  // curve 2 ends at x 593
  EXPECT_TRUE(plot.pixelsOf(blue, 600, 0, 639, 479).empty());   // curve 1 at x 599
}

TEST_F(PlotTest, EmptyD2LaysCurve2OnTheAxisOverCurve1ButItsLastSegment) {
  writeAll(constant(0), {});
  write("D2.txt", "");
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  // Points missing from D2.txt read as 0, so curve 2 runs along row 240 from x 5 to point 99 at
  // 593, over curve 1. Curve 1 shows only in its last segment, up to point 100 at 599, and the
  // axis shows outside both.
  for (int x = 0; x < kScreenWidth; ++x) {
    int expected = brown;
    if (x >= 5 && x <= 593) expected = green;
    if (x >= 594 && x <= 599) expected = blue;
    EXPECT_EQ(plot.at(x, 240), expected) << x;
  }
}

TEST_F(PlotTest, LegendFrameLinesAndTextSitInTheFrame) {
  writeAll(constant(100), constant(-100));
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  for (int x = 250; x <= 375; ++x) {
    EXPECT_EQ(plot.at(x, 440), magenta) << x;
    EXPECT_EQ(plot.at(x, 465), magenta) << x;
  }
  for (int y = 440; y <= 465; ++y) {
    EXPECT_EQ(plot.at(250, y), magenta) << y;
    EXPECT_EQ(plot.at(375, y), magenta) << y;
  }
  for (int x = 255; x <= 275; ++x) EXPECT_EQ(plot.at(x, 450), blue) << x;
  for (int x = 315; x <= 335; ++x) EXPECT_EQ(plot.at(x, 450), green) << x;
  EXPECT_EQ(plot.at(254, 450), black);
  EXPECT_NE(plot.at(276, 450), blue);

  // "Y1" in blue from (280, 437), "Y2" in green from (340, 437).
  EXPECT_EQ(plot.pixelsOf(blue, 277, 425, 339, 479), textInk(280, 437, "Y1"));
  // Both areas begin two pixels after the end of their sample line (x 275 and 335), so the line is
  // not taken for part of the letters.
  EXPECT_EQ(plot.pixelsOf(green, 337, 425, 399, 479), textInk(340, 437, "Y2"));
  // Skipping leaves the test at this point, so the checks above hold for either font and only the
  // fit inside the frame depends on the script font.
  if (!scriptFontInstalled()) GTEST_SKIP() << "the built-in font crosses the frame";
  for (int colour : {blue, green}) {
    // The area is larger than the frame, so that letters sticking out are found. The strict
    // comparison also forbids touching the frame's own lines.
    for (auto [x, y] : plot.pixelsOf(colour, 240, 420, 400, 479)) {
      EXPECT_TRUE(x > 250 && x < 375 && y > 440 && y < 465) << x << "," << y;
    }
  }
}

TEST_F(PlotTest, GridIsNineDashedRedColumnsAndFiveDashedRows) {
  writeAll(constant(100), constant(-100));
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  for (int i = 10; i <= 90; i += 10) {
    const int x = 6 * i + 5;
    // The range starts 10 rows above the columns and stops at 404, as the labels, red too, begin
    // at row 405. Comparing both ways checks the gaps as well as the dashes.
    for (int y = 40; y <= 404; ++y) {
      EXPECT_EQ(plot.at(x, y) == red, gridCovers(x, y)) << x << "," << y;
    }
  }
  for (int row : kGridRows) {
    for (int x = 0; x < kScreenWidth; ++x) {
      EXPECT_EQ(plot.at(x, row) == red, gridCovers(x, row)) << x << "," << row;
    }
  }
  // Nothing red above the grid; between two columns, only the dashes of the five rows.
  EXPECT_TRUE(plot.pixelsOf(red, 0, 0, 639, 49).empty());
  // Built from the rows alone, for the strip between the columns at 65 and 125, so a sixth row or
  // a stray red pixel there makes the sets differ.
  std::set<std::pair<int, int>> rowDashes;
  for (int row : kGridRows) {
    for (int x = 66; x <= 124; ++x) {
      if (dashOn(x)) rowDashes.insert({x, row});
    }
  }
  EXPECT_EQ(plot.pixelsOf(red, 66, 0, 124, 404), rowDashes);
}

TEST_F(PlotTest, GridLabelsShowTheTimesOfV2WithTwoDecimals) {
  // D.txt, D2.txt and V1.txt hold other times: only those of V2.txt reach the screen.
  writeAll(constant(100), constant(-100), [](int) { return std::string("99"); });
  // 101 entries, so that the index is the line number; entry 0 is unused. The label at column 6 *
  // i + 5 shows the time of line i.
  std::vector<std::string> v2Times(101, "0");
  v2Times[10] = "0.125";  // rounds half up on its digits
  v2Times[20] = "1.5";
  v2Times[30] = "-0.25";
  v2Times[40] = "0";
  v2Times[50] = "2.5";
  v2Times[60] = "0.004";
  v2Times[70] = "-0.004";  // negative, shown as zero
  v2Times[80] = "9.999";
  // A time with an exponent is accepted and reads as 10.
  v2Times[90] = "1E1";
  write("V2.txt", plotFile(constant(5), [&](int i) { return v2Times[i]; }));
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  const std::vector<std::string> labels = {"0.13", "1.50",  "-0.25", "0.00", "2.50",
                                           "0.00", "-0.00", "10.00", "10.00"};
  for (int i = 10; i <= 90; i += 10) {
    // A label starts 15 pixels left of its column. The area is 60 wide, the distance between
    // columns, so neighbouring areas do not overlap: label 10 has x 50 to 109, label 20 starts at
    // 110.
    const int left = 6 * i - 10;
    EXPECT_EQ(plot.pixelsOf(red, left, 405, left + 59, 479), textInk(left, 405, labels[i / 10 - 1]))
        << "label " << i;
  }
}

TEST_F(PlotTest, BlockCopyLeavesNoTraceOn640ButAppearsOnAWiderScreen) {
  writeAll(constant(100), constant(-100));
  const PlotRun plot = run();
  ASSERT_EQ(plot.result.exitCode, 0) << plot.result.output;
  // The copy would put the vertical axis at x 385 and the " Y" label near (387, 325).
  EXPECT_TRUE(plot.pixelsOf(brown, 380, 320, 639, 479).empty());
  EXPECT_EQ(plot.at(385, 400), black);

  // On a screen 761 wide the block is drawn at (380, 320), cut at the bottom edge.
  const PlotRun wide = run(761, 480);
  ASSERT_EQ(wide.result.exitCode, 0) << wide.result.output;
  // Only 480 - 320 = 160 rows fit below row 320. Rows 0 to 159 of the original are not touched by
  // the copy, so the two can be compared on the finished screen.
  for (int dy = 0; dy < 160; ++dy) {
    for (int dx = 0; dx <= 380; ++dx) {
      // ASSERT stops at the first difference; EXPECT could print a message for each of 60960
      // pixels.
      ASSERT_EQ(wide.at(380 + dx, 320 + dy), wide.at(dx, dy)) << dx << "," << dy;
    }
  }
  EXPECT_EQ(wide.at(385, 400), brown);
}

TEST_F(PlotTest, HeapRefusingTheBlockStopsWith203WithThePlotDrawn) {
  writeAll(constant(100), constant(-100));
  const PlotRun plot = run(kScreenWidth, kScreenHeight, "\n", true);
  EXPECT_EQ(plot.result.exitCode, 203);
  // rfind with position 0 can match only at the start, so this tests how the output begins and
  // leaves the address after it open.
  EXPECT_EQ(plot.result.output.rfind("Runtime error 203 at ", 0), 0u) << plot.result.output;
  EXPECT_EQ(plot.at(65, 50), red);  // the grid, drawn last before the block copy
  EXPECT_EQ(plot.at(250, 440), magenta);
}

TEST_F(PlotTest, TypedTextBeforeEnterIsDiscardedAndTheRunEndsWithCode0) {
  writeAll(constant(10), constant(-10));
  // The last case has no Enter at all: the end of the input also ends the wait, with the same exit
  // code.
  for (const std::string input : {"some words\n", "\r\n", ""}) {
    const PlotRun plot = run(kScreenWidth, kScreenHeight, input);
    EXPECT_EQ(plot.result.exitCode, 0);
    EXPECT_EQ(plot.result.output, "");
  }
}

// --- The plot files.

TEST_F(PlotTest, LinesAfterThe100thAreNeverRead) {
  std::vector<int> values;
  for (int k = 1; k <= 100; ++k) values.push_back((k * 29) % 200 - 100);
  writeAll(values, constant(-50));
  const PlotRun first100 = run();
  ASSERT_EQ(first100.result.exitCode, 0) << first100.result.output;

  std::string longer = plotFile(values, timeOf);
  for (int k = 101; k <= 150; ++k) longer += "not-a-number 12.5 " + std::to_string(k) + "\r\n";
  write("D.txt", longer);
  // V2.txt goes on with valid lines of 11 characters, cut after 400: 36 whole lines and the first
  // 4 characters of another.
  write("V2.txt", plotFile(constant(-3), timeOf) + plotFile(constant(77), timeOf).substr(0, 400));
  const PlotRun of150 = run();
  ASSERT_EQ(of150.result.exitCode, 0) << of150.result.output;
  EXPECT_EQ(of150.pixels, first100.pixels);
}

TEST_F(PlotTest, V2Of45LinesChangesOnlyTheLaterLabels) {
  writeAll(constant(100), constant(-100), [](int i) { return std::to_string(i) + ".5"; });
  const PlotRun full = run();
  ASSERT_EQ(full.result.exitCode, 0) << full.result.output;
  write("V2.txt", plotFile(constant(-3, 45), [](int i) { return std::to_string(i) + ".5"; }));
  const PlotRun short45 = run();
  ASSERT_EQ(short45.result.exitCode, 0) << short45.result.output;

  // The area takes in labels 50 to 90 with a little room to the left, x 285 to 594. Outside it the
  // pictures must agree, as V2.txt gives the plot nothing but its label times.
  auto inLaterLabel = [](int x, int y) { return y >= 405 && x >= 6 * 50 - 15 && x < 6 * 90 + 55; };
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!inLaterLabel(x, y)) {
        ASSERT_EQ(short45.at(x, y), full.at(x, y)) << x << "," << y;
      }
    }
  }
  for (int i = 50; i <= 90; i += 10) {
    const int left = 6 * i - 10;
    EXPECT_EQ(short45.pixelsOf(red, left, 405, left + 59, 479), textInk(left, 405, "0.00"))
        << "label " << i;
  }
}

TEST_F(PlotTest, Value40000WrapsToMinus25536AndIsCutAtTheBottom) {
  std::vector<int> y1 = constant(0);
  // Index 49 is point 50, at x 299. The value is kept in 16 bits: 40000 - 65536 = -25536, which
  // puts the point at row 25776, far below the screen.
  y1[49] = 40000;
  writeAll(y1, constant(-100));
  const PlotRun wrapped = run();
  ASSERT_EQ(wrapped.result.exitCode, 0) << wrapped.result.output;
  y1[49] = -25536;
  write("D.txt", plotFile(y1, timeOf));
  const PlotRun direct = run();
  EXPECT_EQ(wrapped.pixels, direct.pixels);
  // The segments to point 50 go down from the axis and leave through the bottom edge.
  EXPECT_EQ(wrapped.at(293, 479), blue);
  EXPECT_EQ(wrapped.at(305, 479), blue);
  // Without the wrap the curve would rise from the axis instead, so no blue may stand above row
  // 240 here.
  EXPECT_TRUE(wrapped.pixelsOf(blue, 290, 0, 308, 239).empty());
}

TEST_F(PlotTest, LfOnlyFilesAndTrailingWordsReadLineByLine) {
  std::vector<int> values;
  for (int k = 1; k <= 100; ++k) values.push_back((k * 17) % 150 - 75);
  writeAll(values, constant(-40));
  const PlotRun crlf = run();
  ASSERT_EQ(crlf.result.exitCode, 0) << crlf.result.output;

  for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
    // The three other files stay LF only for the second run, so it mixes both kinds of line end.
    std::string text = *dir_.read(name), lf;
    for (char ch : text) {
      if (ch != '\r') lf += ch;
    }
    write(name, lf);
  }
  std::string words;
  for (int k = 1; k <= 100; ++k) {
    // A tab separates as a space does, and what follows the value is skipped up to the line end,
    // even when it looks like a number.
    words += timeOf(k) + "\t" + std::to_string(values[k - 1]) + " some words 1,5 x\r\n";
  }
  write("D.txt", words);
  const PlotRun mixed = run();
  ASSERT_EQ(mixed.result.exitCode, 0) << mixed.result.output;
  EXPECT_EQ(mixed.pixels, crlf.pixels);
}

struct BadData {
  const char* what;
  const char* file;
  std::string text;
};
// GoogleTest finds PrintTo through the type's namespace, so it must stay beside BadData; without
// it a failing case is shown as raw bytes.
void PrintTo(const BadData& c, std::ostream* os) { *os << c.what; }

// PlotTest is already a test class, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class BadDataTest : public PlotTest, public ::testing::WithParamInterface<BadData> {};

TEST_P(BadDataTest, StopsWith106WithOnlyTheAxesDrawn) {
  writeAll(constant(100), constant(-100));
  write(GetParam().file, GetParam().text);
  const PlotRun plot = run();
  EXPECT_EQ(plot.result.exitCode, 106);
  EXPECT_EQ(plot.result.output.rfind("Runtime error 106 at ", 0), 0u) << plot.result.output;
  EXPECT_EQ(plot.result.output.substr(plot.result.output.size() - 3), ".\r\n");
  EXPECT_EQ(plot.at(100, 240), brown);
  EXPECT_EQ(plot.at(5, 100), brown);
  // No curve, grid or legend colour may appear whichever file is bad, so all four files must have
  // been read before the first curve is drawn.
  for (int colour : {blue, green, red, magenta}) EXPECT_EQ(plot.count(colour), 0) << colour;
}

// The integer range here is that of 32 bits: 2147483648 is one past its end and stops the run,
// while 40000 in the test above is read and then wraps to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Plot, BadDataTest,
    ::testing::Values(BadData{"value with decimals", "D.txt", "0.01 10\r\n0.02 12.5\r\n"},
                      BadData{"bad time", "D2.txt", "0.01 10\r\n0.0.2 12\r\n"},
                      BadData{"value beyond the integer range", "V2.txt", "0.01 2147483648\r\n"},
                      BadData{"line with the time alone: the next time is the value", "D.txt",
                              "0.25\r\n0.30 12\r\n"},
                      BadData{"V1.txt is read although not shown", "V1.txt", "0.01 seven\r\n"}));

struct MissingFile {
  const char* missing;
  const char* unreadable;  // holds a bad token: reading it would stop with 106
};
void PrintTo(const MissingFile& c, std::ostream* os) { *os << c.missing << " missing"; }

class MissingFileTest : public PlotTest, public ::testing::WithParamInterface<MissingFile> {};

TEST_P(MissingFileTest, StopsWithCode2BeforeTheLaterFilesAreRead) {
  writeAll(constant(100), constant(-100));
  std::remove((dir_.path() / GetParam().missing).c_str());
  // An empty name means that no file is spoiled. Otherwise code 2 rather than 106 shows that the
  // missing file was noticed before the spoiled one was read.
  if (GetParam().unreadable[0] != '\0') write(GetParam().unreadable, "0.01 bad\r\n");
  const PlotRun plot = run();
  EXPECT_EQ(plot.result.exitCode, 2);
  EXPECT_EQ(plot.result.output.rfind("Runtime error 002 at ", 0), 0u) << plot.result.output;
  EXPECT_EQ(plot.at(100, 240), brown);
  EXPECT_EQ(plot.count(blue), 0);
}

// D2.txt, V1.txt and V2.txt are opened together before any of them is read, so a missing V1.txt or
// V2.txt is reported although D2.txt holds a bad token.
INSTANTIATE_TEST_SUITE_P(Plot, MissingFileTest,
                         ::testing::Values(MissingFile{"D.txt", "D2.txt"},
                                           MissingFile{"D2.txt", "V1.txt"},
                                           MissingFile{"V1.txt", "D2.txt"},
                                           MissingFile{"V2.txt", "D2.txt"}));

TEST_F(PlotTest, DIsReadWholeBeforeTheOtherFilesAreOpened) {
  writeAll(constant(100), constant(-100));
  std::remove((dir_.path() / "V2.txt").c_str());
  write("D.txt", plotFile(constant(1, 99), timeOf) + "1.0 bad\r\n");
  const PlotRun plot = run();
  EXPECT_EQ(plot.result.exitCode, 106);
}

// --- The program itself, with no display at all.

TEST(CurveplotProgram, WithoutADisplayWritesTheMessageAndOpensNoPlotFile) {
  testsupport::ScratchDir dir;
  // A plot file that is a pipe with no writer: opening it would never return.
  ASSERT_EQ(::mkfifo((dir / "D.txt").c_str(), 0600), 0);
  testsupport::RunOptions options;
  options.input = "\n";
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
  // A run that did open the pipe would hang; the limit turns that into a failure.
  options.timeoutSeconds = 20;
  const testsupport::RunResult result =
      testsupport::runProgram(testsupport::programPath("curveplot"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.output, "Graphics Error: Graphics not initialized (use InitGraph)\r\n");
  ASSERT_EQ(result.errors.rfind("curveplot: ", 0), 0u) << result.errors;
  // The first line break is also the last character, so the message is exactly one line. The
  // ASSERT above makes sure that the text is not empty before 1 is taken from its size.
  EXPECT_EQ(result.errors.find('\n'), result.errors.size() - 1) << result.errors;
}

TEST(CurveplotProgram, OptionsAnswerWithoutGraphicsOrFiles) {
  for (const char* option : {"--version", "--help"}) {
    testsupport::ScratchDir dir;
    ASSERT_EQ(::mkfifo((dir / "D.txt").c_str(), 0600), 0);  // never to be opened
    testsupport::RunOptions options;
    options.arguments = {option};
    options.environment = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="};
    options.timeoutSeconds = 20;
    const testsupport::RunResult result =
        testsupport::runProgram(testsupport::programPath("curveplot"), dir.path(), options);
    EXPECT_EQ(result.exitCode, 0) << option;
    // Both options answer on standard output, starting with the program's name, and end with CR
    // LF.
    EXPECT_EQ(result.output.rfind("curveplot ", 0), 0u) << result.output;
    EXPECT_EQ(result.output.substr(result.output.size() - 2), "\r\n");
  }
}

// Each plot file is opened once: the warning of the short files and the line of a bad
// number come from the program's own reading.
struct OnceCase {
  const char* name;
  std::vector<std::pair<const char*, std::string>> files;  // in place of the full ones
  int exitCode;
  const char* errors;
};
void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

// These cases run the real program with --png, which needs no display and does not wait for Enter.
class CurveplotReadsOnce : public ::testing::TestWithParam<OnceCase> {};

TEST_P(CurveplotReadsOnce, WarningsAndStopsFromTheOneReading) {
  const OnceCase& c = GetParam();
  testsupport::ScratchDir dir;
  const char* names[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt"};
  std::vector<std::filesystem::path> paths;
  for (const char* name : names) {
    dir.write(name, plotFile(constant(10), timeOf));
    paths.push_back(dir / name);
  }
  // Full files are written first and then replaced, so a case names only the files that differ.
  for (const auto& [name, text] : c.files) dir.write(name, text);
  // The watch starts after the files are written, so that only the program's own opens count.
  testsupport::OpenWatch watch(paths);
  testsupport::RunOptions options;
  options.arguments = {"--png", "plot.png"};
  const testsupport::RunResult result =
      testsupport::runProgram(testsupport::programPath("curveplot"), dir.path(), options);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
  EXPECT_EQ(result.errors, c.errors);
  if (watch.available()) {
    // One count for each path, in the order of `names`. V2.txt counts 1 even when V1.txt stops the
    // run, as it is opened before V1.txt is read.
    EXPECT_EQ(watch.opens(), (std::vector<int>{1, 1, 1, 1}));
  }
}

// A file with more than 100 lines gives no warning, and a short one still ends with code 0. Ctrl-Z
// ends the text, so 20 lines count although 90 more follow it. Only a short V2.txt adds the words
// about the labels.
INSTANTIATE_TEST_SUITE_P(
    PlotFiles, CurveplotReadsOnce,
    ::testing::Values(
        OnceCase{"Full", {}, 0, ""},
        OnceCase{"MoreThan100Lines", {{"D2.txt", plotFile(constant(10, 150), timeOf)}}, 0, ""},
        OnceCase{"Short",
                 {{"D.txt", plotFile(constant(10, 50), timeOf)},
                  {"V2.txt", plotFile(constant(10, 3), timeOf)}},
                 0,
                 "curveplot: D.txt holds 50, V2.txt holds 3 of the 100 points a plot file "
                 "gives: the missing ones read as 0, and V2.txt's missing times label the grid "
                 "0.00\n"},
        OnceCase{"CtrlZ",
                 {{"D2.txt", plotFile(constant(10, 20), timeOf) + "\x1a" +
                                 plotFile(constant(10, 90), timeOf)}},
                 0,
                 "curveplot: D2.txt holds 20 of the 100 points a plot file gives: the missing "
                 "ones read as 0\n"},
        // The time alone on line 3: the value of point 3 is the time on line 4.
        OnceCase{"BadTokenAfterATimeAlone",
                 {{"V1.txt", plotFile(constant(10, 2), timeOf) + "0.25\r\n0.30 12\r\n"}},
                 106,
                 "curveplot: V1.txt line 4: the value of point 3 is '0.30', not a whole number\n"}),
    [](const ::testing::TestParamInfo<OnceCase>& info) { return std::string(info.param.name); });

}  // namespace
