// The figures through PLplot: one stream per figure, the cairo device of the format
// writing to the temporary file, one subpage per panel.
#include "study/figure.h"

#include <plplot.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "numtext/place.h"
#include "numtext/runstop.h"
#include "platform/osfile.h"
#include "study/outputfile.h"

namespace study {

using platform::Fault;

namespace {

// Colour map 0 entries: 0 the background, 1 the axes and text, from 2 on the curves.
constexpr PLINT kFirstCurveColour = 2;

struct Range {
  double low = std::numeric_limits<double>::infinity();
  double high = -std::numeric_limits<double>::infinity();
  bool empty() const { return !(low <= high); }
};

// The plotted coordinate of a value: log10 on a logarithmic axis; nothing when the value
// cannot be shown there (not above 0, or not finite).
std::optional<double> plotted(double value, AxisScale scale) {
  if (!std::isfinite(value)) return std::nullopt;
  if (scale == AxisScale::linear) return value;
  if (value <= 0) return std::nullopt;
  return std::log10(value);
}

// The window of one axis over every curve's plotted values: a margin of 4 % on a linear y
// axis, of 2 % of the decades on a logarithmic one (widened to hold one whole decade, so
// that a label stands on it); a single value gets room around it. The axes end at the data.
Range axisRange(const Panel& panel, bool isX) {
  const AxisScale scale = isX ? panel.x.scale : panel.y.scale;
  Range range;
  for (const Curve& curve : panel.curves) {
    const std::size_t count = std::min(curve.x.size(), curve.y.size());
    for (std::size_t i = 0; i < count; ++i) {
      const auto x = plotted(curve.x[i], panel.x.scale);
      const auto y = plotted(curve.y[i], panel.y.scale);
      if (!x || !y) continue;
      const double v = isX ? *x : *y;
      range.low = std::min(range.low, v);
      range.high = std::max(range.high, v);
    }
  }
  if (range.empty()) return Range{0, 1};
  if (scale == AxisScale::logarithmic) {
    const double margin = range.high > range.low ? (range.high - range.low) * 0.02 : 0.5;
    range.low -= margin;
    range.high += margin;
    if (std::floor(range.high) < range.low) {
      // No decade inside: out to the nearer one.
      if (range.low - std::floor(range.low) < std::ceil(range.high) - range.high) {
        range.low = std::floor(range.low);
      } else {
        range.high = std::ceil(range.high);
      }
    }
    return range;
  }
  if (range.high == range.low) {
    const double room = range.low == 0 ? 1 : std::abs(range.low) * 0.1;
    return Range{range.low - room, range.high + room};
  }
  // Room for the marks of points at the ends, so that the frame cuts none of them.
  const bool marks = std::any_of(panel.curves.begin(), panel.curves.end(),
                                 [](const Curve& c) { return c.style == LineStyle::points; });
  if (!isX || marks) {
    const double margin = (range.high - range.low) * (isX ? 0.02 : 0.04);
    range.low -= margin;
    range.high += margin;
  }
  return range;
}

PLINT plotLineStyle(LineStyle style) {
  switch (style) {
    case LineStyle::dashed:
      return 3;
    case LineStyle::dotted:
      return 2;
    case LineStyle::solid:
    case LineStyle::points:
      break;
  }
  return 1;
}

// The mark of a curve drawn as points, in the plot and in the legend: a filled circle of
// PLplot's own symbol font.
constexpr const char* kPointMark = "#(850)";

// One curve: its runs of points that the axes can show, each as one polyline.
void drawCurve(const Curve& curve, const Panel& panel, PLINT colour) {
  plcol0(colour);
  pllsty(plotLineStyle(curve.style));
  std::vector<PLFLT> xs, ys;
  const auto drawRun = [&] {
    if (curve.style == LineStyle::points) {
      if (!xs.empty()) plstring(static_cast<PLINT>(xs.size()), xs.data(), ys.data(), kPointMark);
      xs.clear();
      ys.clear();
      return;
    }
    if (xs.size() >= 2) plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
    if (xs.size() == 1) plpoin(1, xs.data(), ys.data(), 1);
    xs.clear();
    ys.clear();
  };
  const std::size_t count = std::min(curve.x.size(), curve.y.size());
  for (std::size_t i = 0; i < count; ++i) {
    const auto x = plotted(curve.x[i], panel.x.scale);
    const auto y = plotted(curve.y[i], panel.y.scale);
    if (!x || !y) {
      drawRun();
      continue;
    }
    xs.push_back(*x);
    ys.push_back(*y);
  }
  drawRun();
  pllsty(1);
}

void drawLegend(const Panel& panel, PLINT firstColour) {
  std::vector<PLINT> options, colours, styles, textColours, symbolNumbers;
  std::vector<PLFLT> widths, symbolScales;
  std::vector<const char*> texts, symbols;
  for (std::size_t k = 0; k < panel.curves.size(); ++k) {
    const Curve& curve = panel.curves[k];
    if (curve.label.empty()) continue;
    const bool points = curve.style == LineStyle::points;
    options.push_back(points ? PL_LEGEND_SYMBOL : PL_LEGEND_LINE);
    colours.push_back(firstColour + static_cast<PLINT>(k));
    styles.push_back(plotLineStyle(curve.style));
    widths.push_back(1.5);
    textColours.push_back(1);
    texts.push_back(curve.label.c_str());
    symbolNumbers.push_back(3);
    symbolScales.push_back(1.0);
    symbols.push_back(kPointMark);
  }
  if (texts.empty()) return;
  PLFLT width = 0, height = 0;
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_RIGHT | PL_POSITION_OUTSIDE, 0.015, 0.0, 0.06, 0, 1, 1, 0, 0,
           static_cast<PLINT>(texts.size()), options.data(), 0.8, 0.72, 1.8, 0.0,
           textColours.data(), texts.data(), nullptr, nullptr, nullptr, nullptr, colours.data(),
           styles.data(), widths.data(), colours.data(), symbolScales.data(), symbolNumbers.data(),
           symbols.data());
}

// The labels of a linear axis as plain numbers ("0.002", "-1.5", "1e-05"), without the
// common factor that PLplot would write above the axis ("x10^-3"), where the panel above
// can cut it; a value within rounding of 0 is 0.
struct LabelScale {
  double x = 1, y = 1;  // the widths of the windows
};

void plainLabel(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer data) {
  const auto* scale = static_cast<const LabelScale*>(data);
  const double width = axis == PL_X_AXIS ? scale->x : scale->y;
  if (std::abs(value) < 1e-9 * width) value = 0;
  std::snprintf(label, static_cast<std::size_t>(length), "%.6g", value);
}

void drawPanel(const Panel& panel, PLINT firstColour) {
  pladv(0);
  plvpor(0.1, 0.68, 0.14, 0.9);
  const Range x = axisRange(panel, true);
  const Range y = axisRange(panel, false);
  plwind(x.low, x.high, y.low, y.high);
  plcol0(1);
  pllsty(1);
  plwidth(1.0);
  LabelScale widths{x.high - x.low, y.high - y.low};
  plslabelfunc(plainLabel, &widths);
  const std::string xBox = panel.x.scale == AxisScale::logarithmic ? "bcnstl" : "bcnsto";
  const std::string yBox = panel.y.scale == AxisScale::logarithmic ? "bcnstvl" : "bcnstvo";
  plbox(xBox.c_str(), 0, 0, yBox.c_str(), 0, 0);
  plslabelfunc(nullptr, nullptr);
  if (panel.y.scale == AxisScale::logarithmic) {
    pllab(panel.x.label.c_str(), panel.y.label.c_str(), panel.title.c_str());
  } else {
    // The y label clear of the widest tick label (about half a character height each).
    pllab(panel.x.label.c_str(), "", panel.title.c_str());
    std::size_t widest = 0;
    for (double v : {y.low, y.high, (y.low + y.high) / 2}) {
      char text[32];
      plainLabel(PL_Y_AXIS, v, text, sizeof text, &widths);
      widest = std::max(widest, std::strlen(text));
    }
    plmtex("l", 1.2 + 0.6 * static_cast<double>(widest), 0.5, 0.5, panel.y.label.c_str());
  }
  plwidth(1.5);
  for (std::size_t k = 0; k < panel.curves.size(); ++k) {
    drawCurve(panel.curves[k], panel, firstColour + static_cast<PLINT>(k));
  }
  plwidth(1.0);
  drawLegend(panel, firstColour);
}

// The stream the device writes to: every block goes to the temporary file, and the first
// fault is kept (PLplot closes the stream itself and does not look at the result; the run
// stops once PLplot is done).
struct Sink {
  OutputFile* file = nullptr;
  Fault fault = Fault::none;
};

ssize_t sinkWrite(void* cookie, const char* data, std::size_t size) {
  auto* sink = static_cast<Sink*>(cookie);
  if (sink->fault == Fault::none) sink->fault = sink->file->tryWrite({data, size});
  if (sink->fault != Fault::none) return -1;
  return static_cast<ssize_t>(size);
}

int sinkClose(void* /*cookie*/) { return 0; }

// While a figure is drawn: its file, for a stop inside PLplot.
OutputFile* current = nullptr;

// PLplot ends the process on an error of its own; this stops the run as the suite does.
int stopInsidePlotting(const char* message) {
  if (current == nullptr) return 1;
  current->abandon();
  // @stop study.figureLibraryStop
  numtext::refuseRun(current->program(),
                     "cannot write " + current->name() +
                         ": the plotting library stops: " + std::string(message ? message : ""),
                     Fault::generalFailure);
}

// Where a fault of a figure's file stops the run: the place its stop line names.
// @stop study.figureWrite
constexpr numtext::SourcePlace kFigureStop = numtext::SourcePlace::current();

const char* deviceOf(FigureFormat format) {
  switch (format) {
    case FigureFormat::svg:
      return "svgcairo";
    case FigureFormat::pdf:
      return "pdfcairo";
    case FigureFormat::png:
      break;
  }
  return "pngcairo";
}

}  // namespace

bool figuresBuilt() { return true; }

void writeFigure(std::string_view program, const Figure& figure, FigureFormat format,
                 const std::string& name) {
  OutputFile file(program, name, kFigureStop);
  Sink sink{&file};
  cookie_io_functions_t functions{};
  functions.write = sinkWrite;
  functions.close = sinkClose;
  std::FILE* stream = ::fopencookie(&sink, "wb", functions);
  if (stream == nullptr) file.stop(platform::faultForErrno(errno));

  current = &file;
  plsexit(stopInsidePlotting);
  PLINT previous = 0;
  plgstrm(&previous);
  PLINT figureStream = 0;
  plmkstrm(&figureStream);
  plsdev(deviceOf(format));
  plsfile(stream);
  const int panels = std::max<int>(1, static_cast<int>(figure.panels.size()));
  plspage(0, 0, figure.width, figure.panelHeight * panels, 0, 0);
  plscolbg(255, 255, 255);
  plscol0(1, 0, 0, 0);
  plssub(1, panels);
  plinit();
  plschr(0, 0.85);
  for (const Panel& panel : figure.panels) {
    // Each panel's curves take the colours from kFirstCurveColour on.
    plscmap0n(kFirstCurveColour + static_cast<PLINT>(panel.curves.size()));
    plscol0(0, 255, 255, 255);
    plscol0(1, 0, 0, 0);
    for (std::size_t k = 0; k < panel.curves.size(); ++k) {
      const Colour& c = panel.curves[k].colour;
      plscol0(kFirstCurveColour + static_cast<PLINT>(k), c.r, c.g, c.b);
    }
    drawPanel(panel, kFirstCurveColour);
  }
  plend1();
  plsstrm(previous);
  current = nullptr;

  // The device has closed the stream, so every byte has been passed on or has failed.
  if (sink.fault != Fault::none) file.stop(sink.fault);
  file.finish();
}

}  // namespace study
