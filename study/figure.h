// Figures of the study programs: stacked panels of curves, drawn by PLplot (its own
// axes, logarithmic axes and legend) and written by its cairo devices as PNG, SVG or PDF.
// The figure is written whole (platform/wholefile.h): it takes its name only when complete,
// and its temporary is removed at every stop.
//
//   Figure figure;
//   figure.panels.resize(1);  // all panels first: a reference dies when the vector grows
//   Panel& panel = figure.panels[0];
//   panel.title = "y1 against t";
//   panel.x = {"t (s)", AxisScale::linear};
//   panel.y = {"y1 (m)", AxisScale::linear};
//   panel.curves.push_back({"Heun, damping x2", ts, y1s, curveColour(0), LineStyle::solid});
//   writeFigure("vibcompare", figure, FigureFormat::png, "compare.png");
//
// On a logarithmic axis the points whose value is not above 0 are left out, and the curve
// is broken there. A build without PLplot (figuresBuilt() false) writes no figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace study {

enum class AxisScale { linear, logarithmic };
// `points`: a mark at each point and no line between them (measured points).
enum class LineStyle { solid, dashed, dotted, points };
enum class FigureFormat { png, svg, pdf };

struct Colour {
  int r = 0, g = 0, b = 0;
};

struct Axis {
  std::string label;  // with the unit: "t (s)"
  AxisScale scale = AxisScale::linear;
};

struct Curve {
  std::string label;  // the legend's text; an empty label keeps the curve out of the legend
  std::vector<double> x, y;
  Colour colour;
  LineStyle style = LineStyle::solid;
};

struct Panel {
  std::string title;
  Axis x, y;
  std::vector<Curve> curves;
};

struct Figure {
  std::vector<Panel> panels;  // from the top down
  int width = 1200;           // pixels (points for SVG and PDF)
  int panelHeight = 420;
};

// The k-th colour of a palette of well distinguishable colours (repeating after 10).
Colour curveColour(int k);

// The format named by a file option: "--png" -> png, "--svg" -> svg, "--pdf" -> pdf.
std::optional<FigureFormat> figureFormatOf(std::string_view option);

// Whether this build draws figures (false where PLplot is not built in).
bool figuresBuilt();

// Draws `figure` and writes it to `name`. A fault stops the run with the line
// "<program>: cannot write NAME: <cause> (<code>)" on standard error, the stop line and
// the fault's exit code, and leaves no file under the name.
void writeFigure(std::string_view program, const Figure& figure, FigureFormat format,
                 const std::string& name);

}  // namespace study
