// curveplot: the displacement curves of the two masses against time, with axes, a legend
// and a dashed grid labelled with times, drawn through the graphics kit from the four plot
// files D.txt, D2.txt, V1.txt and V2.txt of the current folder.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "numtext/real6.h"
#include "numtext/textfile.h"
#include "platform/grkit/picture.h"

namespace plot {

inline constexpr int kPoints = 100;  // lines read from each plot file

// The plot data, entries 1..100 (entry 0 is unused). All 0 until loadPlotData fills them.
struct PlotTables {
  std::array<numtext::Real6, kPoints + 1> t{};  // times: those of the last file read
  std::array<std::int16_t, kPoints + 1> y1{};   // D.txt: mass 1, pixels above the axis
  std::array<std::int16_t, kPoints + 1> y2{};   // D2.txt: mass 2, pixels above the axis
  std::array<std::int16_t, kPoints + 1> V1{};   // V1.txt: read and held, not shown
  std::array<std::int16_t, kPoints + 1> V2{};   // V2.txt: read and held, not shown
};

extern PlotTables plotTables;

using ValueTable = std::array<std::int16_t, kPoints + 1>;

// Opens D.txt and reads it whole, then opens D2.txt, V1.txt and V2.txt and reads them in
// this order. The four files stay open. A fault stops the run.
void loadPlotData();

// Reads lines 1..100 of an open plot file: line i sets t[i] and values[i]. The reading
// keeps its trail in `trail` (the file's from then on).
void readPlotFile(numtext::TextFile& file, numtext::TokenTrail& trail, ValueTable& values);

// Closes D.txt, D2.txt, V1.txt and V2.txt in this order.
void closePlotFiles();

// The plot on the kit's screen: graphics start, axes, the plot files loaded, curves,
// legend, grid and the block copy. The plot files stay open.
void drawPlot();

// The program: draws the plot, waits for Enter, and ends the run with exit code 0.
[[noreturn]] void runPlot();

// The largest scale of a picture of the plot.
using platform::grkit::kLargestPictureScale;

// The plot drawn on an offscreen screen, the plot files closed, then written to `file` as
// a PNG picture, each pixel a scale x scale block. A stop while the plot files are read
// leaves no picture. Gives Fault::none, or the fault of the failed write.
numtext::Fault writePlotPicture(const std::string& file, int scale);

}  // namespace plot
