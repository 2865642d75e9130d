#include "plot/plot.h"

#include <new>
#include <span>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "platform/grkit.h"
#include "platform/grkit/picture.h"
#include "plot/stopwords.h"

namespace plot {

using numtext::closeFile;
using numtext::Fault;
using numtext::faultStop;
using numtext::finishRun;
using numtext::formatReal;
using numtext::ioCheck;
using numtext::openRead;
using numtext::readInteger;
using numtext::readReal;
using numtext::skipLine;
using numtext::TextFile;
using numtext::tokenLineCount;
using numtext::TokenTrail;
using platform::grkit::blue;
using platform::grkit::brown;
using platform::grkit::closeGraph;
using platform::grkit::getImage;
using platform::grkit::getPixel;
using platform::grkit::green;
using platform::grkit::imageSize;
using platform::grkit::initGraph;
using platform::grkit::kDashedLine;
using platform::grkit::kDetect;
using platform::grkit::kScreenHeight;
using platform::grkit::kScreenWidth;
using platform::grkit::kScriptFont;
using platform::grkit::line;
using platform::grkit::magenta;
using platform::grkit::outTextXY;
using platform::grkit::putImage;
using platform::grkit::rectangle;
using platform::grkit::red;
using platform::grkit::setColor;
using platform::grkit::setLineStyle;
using platform::grkit::setTextStyle;
using platform::grkit::useOffscreen;
using platform::grkit::waitForLine;
using platform::grkit::writePicture;

PlotTables plotTables;

namespace {

TextFile dFile, d2File, v1File, v2File;
// What the reading of each saw: the line of a bad number, and the lines that held points.
TokenTrail dTrail, d2Trail, v1Trail, v2Trail;

std::int16_t graphDriver = 0;
std::int16_t graphMode = 0;
std::string gridLabel;
std::span<std::uint8_t> blockBuffer;  // the one heap block, held to the end of the run

// Point k of a curve: x = 5 + 6(k - 1); y = 240 - value, in 16-bit arithmetic.
std::int16_t pointX(int k) { return static_cast<std::int16_t>(5 + 6 * (k - 1)); }
// Screen rows count downwards, so a positive value lies above the axis: 100 gives row 140 and -100
// gives row 340.
std::int16_t pointY(std::int16_t value) { return static_cast<std::int16_t>(240 - value); }

// The two lines cross at (5, 240), which is where pointX(1) and pointY(0) place a first point of
// value 0.
void drawAxes() {
  setColor(brown);
  line(0, 240, 640, 240);
  line(5, 0, 5, 480);
  setTextStyle(kScriptFont, 0, 1);  // serves every text of the run
  outTextXY(7, 5, " Y");
  outTextXY(630, 220, "t");
}

// Segment k joins point k to point k + 1, for k = 1..segments.
void drawCurve(const ValueTable& values, std::int16_t colour, int segments) {
  // Each pass reads entry k + 1, so segments may be at most kPoints - 1 = 99.
  for (int k = 1; k <= segments; ++k) {
    setColor(colour);
    line(pointX(k), pointY(values[k]), pointX(k + 1), pointY(values[k + 1]));
  }
}

// The sample lines repeat the colours that drawPlot gives the two curves, so a change of colour
// has to be made in both places.
void drawLegend() {
  setColor(blue);
  outTextXY(280, 437, "Y1");
  line(255, 450, 275, 450);
  setColor(green);
  outTextXY(340, 437, "Y2");
  line(315, 450, 335, 450);
  setColor(magenta);
  rectangle(250, 440, 375, 465);
}

// The labels come from plotTables.t, so the plot files must be loaded first.
void drawGrid() {
  setColor(red);
  setLineStyle(kDashedLine, 0, 1);  // the only change of style: all later lines are dashed
  for (int i = 10; i < 100; i += 10) {
    const auto x = static_cast<std::int16_t>(6 * i + 5);
    line(x, 50, x, 400);
    gridLabel = formatReal(plotTables.t[i], 3, 2);
    outTextXY(static_cast<std::int16_t>(6 * i - 10), 405, gridLabel);
  }
  for (std::int16_t y : {180, 90, 300, 120, 360}) line(0, y, 640, y);
}

// On the 640-wide screen the copy would reach past the right edge, so the kit leaves the
// screen as it is; the heap block is taken all the same.
void copyScreenBlock() {
  const std::uint16_t size = imageSize(0, 0, 380, 320);
  std::uint8_t* block = new (std::nothrow) std::uint8_t[size];
  // The nothrow form gives null instead of throwing, so a lack of memory ends in the same kind of
  // stop, with its own words, as the file faults.
  if (block == nullptr) faultStop(Fault::notEnoughMemory, memoryWords);
  blockBuffer = std::span<std::uint8_t>(block, size);
  getImage(0, 0, 380, 320, blockBuffer);
  putImage(380, 320, blockBuffer, 0);
}

void waitForEnter() {
  waitForLine();
  ioCheck(waitWords);  // @stop plot.wait
}

}  // namespace

void readPlotFile(TextFile& file, TokenTrail& trail, ValueTable& values) {
  file.trail = &trail;
  for (int i = 1; i <= kPoints; ++i) {
    plotTables.t[i] = readReal(file);
    values[i] = static_cast<std::int16_t>(readInteger(file));  // keeps the low 16 bits
    skipLine(file);
    // @stop plot.lineRead
    ioCheck([&](Fault code) { return plotLineWords(code, file.name, i, trail.lastLine); });
  }
}

void loadPlotData() {
  openRead(dFile, "D.txt");
  ioCheck([](Fault code) { return plotFileWords(code, "D.txt"); });  // @stop plot.dOpen
  readPlotFile(dFile, dTrail, plotTables.y1);
  openRead(d2File, "D2.txt");
  ioCheck([](Fault code) { return plotFileWords(code, "D2.txt"); });  // @stop plot.d2Open
  openRead(v1File, "V1.txt");
  ioCheck([](Fault code) { return plotFileWords(code, "V1.txt"); });  // @stop plot.v1Open
  openRead(v2File, "V2.txt");
  ioCheck([](Fault code) { return plotFileWords(code, "V2.txt"); });  // @stop plot.v2Open
  readPlotFile(d2File, d2Trail, plotTables.y2);
  readPlotFile(v1File, v1Trail, plotTables.V1);
  readPlotFile(v2File, v2Trail, plotTables.V2);
}

void closePlotFiles() {
  closeFile(dFile);
  ioCheck([](Fault code) { return plotFileWords(code, "D.txt"); });  // @stop plot.dClose
  closeFile(d2File);
  ioCheck([](Fault code) { return plotFileWords(code, "D2.txt"); });  // @stop plot.d2Close
  closeFile(v1File);
  ioCheck([](Fault code) { return plotFileWords(code, "V1.txt"); });  // @stop plot.v1Close
  closeFile(v2File);
  ioCheck([](Fault code) { return plotFileWords(code, "V2.txt"); });  // @stop plot.v2Close
}

void drawPlot() {
  graphDriver = kDetect;
  initGraph(graphDriver, graphMode, "");  // the kit finds its font by itself
  drawAxes();
  loadPlotData();
  // The points each file gives: the lines its reading took, known without reading further
  // when it gave them all.
  noticeShortPlotFiles({tokenLineCount(dFile, kPoints), tokenLineCount(d2File, kPoints),
                        tokenLineCount(v1File, kPoints), tokenLineCount(v2File, kPoints)});
  drawCurve(plotTables.y1, blue, 99);
  drawCurve(plotTables.y2, green, 98);  // point 100 of curve 2 is never drawn
  drawLegend();
  drawGrid();
  copyScreenBlock();
}

Fault writePlotPicture(const std::string& file, int scale) {
  // Must come before drawPlot, which starts the graphics.
  useOffscreen();
  drawPlot();
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(kScreenWidth) * kScreenHeight);
  // Rows run from top to bottom, one byte per pixel, so pixel (x, y) lands at index y * 640 + x:
  // (5, 240) is entry 153605.
  for (std::int16_t y = 0; y < kScreenHeight; ++y) {
    for (std::int16_t x = 0; x < kScreenWidth; ++x) {
      pixels.push_back(static_cast<std::uint8_t>(getPixel(x, y)));
    }
  }
  // A fault in closing stops the run here, before anything is written under the picture's name.
  closePlotFiles();
  closeGraph();
  return writePicture(file, pixels, kScreenWidth, kScreenHeight, scale);
}

void runPlot() {
  drawPlot();
  waitForEnter();
  closePlotFiles();
  closeGraph();
  finishRun();
}

}  // namespace plot
