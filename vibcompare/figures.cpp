// vibcompare's figure: the time panels of the file's n (y1, the error of y1, the energy E)
// and, with two or more step counts, the largest error against n and against the
// evaluations. A run and its exact motion share a colour (the exact dashed, on top); a run
// that blew up is left out and named so in the legend.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "vibcompare/comparison.h"

namespace vibcompare {

namespace {

using study::AxisScale;
using study::Curve;
using study::LineStyle;
using study::Panel;

const study::Colour kGrey{110, 110, 110};

std::string curveName(const RunSpec& asked) {
  return std::string(asked.rule->title) + ", damping x" + asked.dampingText;
}

// The colour of the k-th run given.
study::Colour runColour(const Settings& settings, const RunSpec* asked) {
  return study::curveColour(static_cast<int>(asked - settings.runs.data()));
}

// The exact motion's series of a damping text.
const Series* exactSeries(const Comparison& c, const std::string& damping) {
  for (const Series& s : c.series) {
    if (s.asked == nullptr && s.damping == damping) return &s;
  }
  return nullptr;
}

enum class Quantity { y1, error, E };

const std::vector<double>& valuesOf(const Series& s, Quantity q) {
  return q == Quantity::y1 ? s.y1 : q == Quantity::error ? s.error : s.E;
}

// A vertical line at Tmax / 2 over the values of the panel's curves.
void markSwitch(Panel& panel, double halfTmax) {
  double low = HUGE_VAL, high = -HUGE_VAL;
  for (const Curve& curve : panel.curves) {
    for (double y : curve.y) {
      if (!std::isfinite(y) || (panel.y.scale == AxisScale::logarithmic && !(y > 0))) continue;
      low = std::min(low, y);
      high = std::max(high, y);
    }
  }
  if (!(low <= high)) return;
  panel.curves.push_back(
      Curve{"Tmax / 2", {halfTmax, halfTmax}, {low, high}, kGrey, LineStyle::dotted});
}

// A time panel: each run, then each run's exact motion dashed on top in its colour.
Panel timePanel(const Settings& settings, const Comparison& c, Quantity q, std::string title,
                std::string yLabel, AxisScale scale) {
  Panel panel{std::move(title), {"t (s)", AxisScale::linear}, {std::move(yLabel), scale}, {}};
  for (const Series& s : c.series) {
    if (s.asked == nullptr) continue;
    const study::Colour colour = runColour(settings, s.asked);
    if (s.unstable) {
      panel.curves.push_back(
          Curve{curveName(*s.asked) + ": blew up", {}, {}, colour, LineStyle::points});
      continue;
    }
    panel.curves.push_back(
        Curve{curveName(*s.asked), s.t, valuesOf(s, q), colour, LineStyle::solid});
  }
  if (q != Quantity::error) {
    std::vector<std::string> labelled;
    for (const Series& s : c.series) {
      if (s.asked == nullptr || s.unstable) continue;
      const Series* exact = exactSeries(c, s.damping);
      if (exact == nullptr) continue;
      const bool first = std::find(labelled.begin(), labelled.end(), s.damping) == labelled.end();
      if (first) labelled.push_back(s.damping);
      panel.curves.push_back(Curve{first ? "exact, damping x" + s.damping : "", exact->t,
                                   valuesOf(*exact, q), runColour(settings, s.asked),
                                   LineStyle::dashed});
    }
  }
  markSwitch(panel, c.halfTmax);
  return panel;
}

// The largest |error of y1| of each run against its count or its evaluations, with a line
// of the rule's order through the run's first point.
Panel countPanel(const Settings& settings, const Comparison& c, bool byEvaluations) {
  Panel panel{
      byEvaluations ? "work and precision: largest |error of y1| against the evaluations"
                    : "largest |error of y1| against n",
      {byEvaluations ? "evaluations of the right-hand side" : "n (steps)", AxisScale::logarithmic},
      {"largest |y1 - exact y1| (m)", AxisScale::logarithmic},
      {}};
  std::vector<const Rule*> referenced;
  bool anyBlewUp = false;
  for (const RunSpec& asked : settings.runs) {
    const study::Colour colour = runColour(settings, &asked);
    Curve curve{curveName(asked), {}, {}, colour, LineStyle::solid};
    bool blewUp = false;
    for (const RunSummary& run : c.runs) {
      if (run.asked != &asked || run.n < 1) continue;
      if (run.blowup) {
        blewUp = true;
        continue;
      }
      curve.x.push_back(byEvaluations ? double(run.evaluations) : double(run.n));
      curve.y.push_back(run.errors.largest[0]);
    }
    // Increasing along the axis (the file's n comes first).
    std::vector<std::size_t> order(curve.x.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return curve.x[a] < curve.x[b]; });
    Curve sorted{curve.label + (blewUp ? " *" : ""), {}, {}, colour, LineStyle::solid};
    for (std::size_t i : order) {
      sorted.x.push_back(curve.x[i]);
      sorted.y.push_back(curve.y[i]);
    }
    anyBlewUp = anyBlewUp || blewUp;
    panel.curves.push_back(sorted);
    const bool newRule =
        std::find(referenced.begin(), referenced.end(), asked.rule) == referenced.end();
    if (!byEvaluations && newRule && sorted.x.size() >= 2 && sorted.y.front() > 0) {
      referenced.push_back(asked.rule);
      const double x0 = sorted.x.front(), x1 = sorted.x.back(), y0 = sorted.y.front();
      panel.curves.push_back(Curve{"slope " + std::to_string(asked.rule->order) + " (" +
                                       std::string(asked.rule->title) + ")",
                                   {x0, x1},
                                   {y0, y0 * std::pow(x0 / x1, asked.rule->order)},
                                   colour,
                                   LineStyle::dotted});
    }
  }
  if (anyBlewUp) {
    panel.curves.push_back(
        Curve{"* counts that blew up left out", {}, {}, kGrey, LineStyle::points});
  }
  return panel;
}

}  // namespace

study::Figure figureOf(const Settings& settings, const SimInput& input, const Comparison& c) {
  study::Figure figure;
  const std::string atN = ", n = " + std::to_string(input.n);
  figure.panels.push_back(timePanel(settings, c, Quantity::y1,
                                    "y1 of the runs and of the exact motion (dashed)" + atN,
                                    "y1 (m)", AxisScale::linear));
  figure.panels.push_back(timePanel(settings, c, Quantity::error, "|error of y1| against t" + atN,
                                    "|y1 - exact y1| (m)", AxisScale::logarithmic));
  figure.panels.push_back(
      timePanel(settings, c, Quantity::E,
                "E, kinetic + spring energy, of the runs and of the exact motion (dashed)" + atN,
                "E (J)", AxisScale::linear));
  if (c.counts.size() >= 2) {
    figure.panels.push_back(countPanel(settings, c, false));
    figure.panels.push_back(countPanel(settings, c, true));
  }
  return figure;
}

}  // namespace vibcompare
