// vibcompare's standard output: the constants, the errors, the cost, the runs that blew
// up, the orders and the target search, each a section of its own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "study/numbertext.h"
#include "vibcompare/comparison.h"

namespace vibcompare {

namespace {

using numtext::Real6;
using study::numberText;
using study::padded;

// The index q used on largest, peak, rms and final below follows this order. The rms table takes
// its heads from here; the other tables spell the same names out and must be kept in step.
constexpr std::array<const char*, 4> kColumns = {"y1", "y2", "V1", "V2"};

// The format must take exactly one double. snprintf ends the text within the buffer, so a result
// longer than 47 characters is cut short, not written past the end.
std::string printed(const char* format, double x) {
  char text[48];
  std::snprintf(text, sizeof text, format, x);
  return text;
}

std::string scientific(double x) { return printed("%.4e", x); }

// Each line gets its CR LF here. The sections that gather their rows in a string of their own
// append the same ending themselves, so that the output has one kind of line end.
void addLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

// A section: after a blank line, its title.
void startSection(std::string& out, const std::string& title) {
  addLine(out, "");
  addLine(out, title);
}

// The width of the run column: the longest run name, and two blanks.
std::size_t runWidth(const Settings& settings) {
  // 3 is the length of the head "run", which must fit even over shorter names. With heun:2,
  // heun:0.5 and euler:1 the longest has 8 characters, so the column is 10 wide.
  std::size_t width = 3;
  for (const RunSpec& asked : settings.runs) width = std::max(width, asked.text.size());
  return width + 2;
}

// The first two columns of a table of runs: the run and its n.
std::string runColumns(const std::string& run, const std::string& n, std::size_t width) {
  return padded(run, width) + padded(n, 7);
}

// The line without the blanks at its end.
std::string trimmed(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

std::string value(Real6 x, std::string_view unit) {
  return numberText(x.toDouble()) + " " + std::string(unit);
}

void constantsSection(std::string& out, std::string_view program, const Settings& settings,
                      const SimInput& input, const Comparison& c) {
  std::string runs;
  for (const RunSpec& asked : settings.runs) runs += " " + asked.text;
  addLine(out, std::string(program) + ": " + settings.danFile + ", n = " + std::to_string(input.n) +
                   "; runs" + runs);
  addLine(out, "constants, as the runs hold them (exactly):");
  // The values printed from this entry are shown once, as common to all damping factors, so
  // whichever entry comes first will do. The map must hold at least one. Only c is looked up for
  // each factor, further down.
  const SimConstants& any = c.constants.begin()->second;
  addLine(out, "  m1 = " + value(input.m1, "kg") + ", m2 = " + value(input.m2, "kg") +
                   ", d1 = " + value(input.d1, "m") + ", d2 = " + value(input.d2, "m"));
  addLine(out, "  y10 = " + value(input.y10, "m") + ", y20 = " + value(input.y20, "m") +
                   ", V10 = " + value(input.V10, "m/s") + ", V20 = " + value(input.V20, "m/s"));
  addLine(out, "  g = " + value(any.g, "m/s^2"));
  addLine(out, "  k1 = " + value(any.k1, "N/m") + ", k2 = " + value(any.k2, "N/m"));
  addLine(out, "  omega = " + value(any.omega, "rad/s") + " (the force's circular frequency)");
  addLine(out, "  T1 = " + value(any.T1, "s") + ", T2 = " + value(any.T2, "s") +
                   ", Tmax = " + value(any.Tmax, "s"));
  for (std::size_t k = 0; k < settings.runs.size(); ++k) {
    // Each damping factor once, in the order of the runs.
    const RunSpec& asked = settings.runs[k];
    // Factors are compared as numbers, not as texts. Runs with the factors 2, 2 and 0.5 give two
    // lines, the second run being skipped. The quadratic search keeps the order of the runs, which
    // a sort would lose.
    const bool earlier = std::any_of(settings.runs.begin(), settings.runs.begin() + long(k),
                                     [&](const RunSpec& r) { return r.factor == asked.factor; });
    if (earlier) continue;
    addLine(out, "  c = " + value(c.constants.at(asked.dampingText).c, "N s/m") + " (damping x" +
                     asked.dampingText + ")");
  }
  for (const RunSummary& run : c.runs) {
    // The runs are matched by address: asked has to point into this very settings.runs. With a
    // copy of the settings no run would match, and the h lines would vanish without an error.
    if (run.asked != &settings.runs.front()) continue;  // each count once
    addLine(out, "  h = " + value(run.sim.h, "s") + " (n = " + std::to_string(run.n) + ")");
  }
}

// Where the force switches off, and what that does to the orders.
void pulseSection(std::string& out, const Settings& settings, const Comparison& c) {
  addLine(out, "");
  const std::string half = numberText(c.halfTmax) + " s";
  // With the switch decided once per step, the warning about lost orders further down does not
  // apply, so this branch returns before it.
  if (settings.pulse == Pulse::steps) {
    addLine(out,
            "the force is switched once per step (--pulse steps): on for a step whose "
            "middle lies before Tmax / 2 = " +
                half + ",");
    addLine(out,
            "off for the others, so that with an even n every step lies on one side of "
            "the switch; the exact motion switches at Tmax / 2");
    return;
  }
  addLine(out, "the force switches off at Tmax / 2 = " + half +
                   ", where it is m1 g sin(omega Tmax / 2) = " + printed("%.3g", c.forceAtSwitch) +
                   " m1 g:");
  // Only an exact zero counts. A force that is merely tiny still gets the warning, with its size
  // printed in the line above.
  if (c.forceAtSwitch == 0) {
    addLine(out, "  the switch costs no order");
    return;
  }
  addLine(out,
          "  the step that meets the switch errs by about h times that force, so the orders "
          "of rules above 1 fall toward 1");
  addLine(out, "  as n grows (--pulse steps puts every step on one side of the switch)");
}

// An error of 0.002 against a peak of 0.1 gives "2.0000e-03 (2%)". A column whose exact motion
// stays at 0 has no percentage, and the "(-)" avoids a division by zero. With two-digit exponents
// the longest field has 22 characters, so the columns of 23 keep a blank between them.
std::string errorField(double error, double peak) {
  const std::string percent = peak > 0 ? printed(" (%.3g%%)", 100 * error / peak) : " (-)";
  return scientific(error) + percent;
}

void largestSection(std::string& out, const Settings& settings, const Comparison& c) {
  const std::size_t width = runWidth(settings);
  startSection(out,
               "largest |error| over rows 1 to n+1 (y1, y2 in m; V1, V2 in m/s), and in % of the "
               "exact motion's largest |value|:");
  addLine(out, runColumns("run", "n", width) + padded("y1", 23) + padded("y2", 23) +
                   padded("V1", 23) + "V2");
  for (const RunSummary& run : c.runs) {
    std::string line = runColumns(run.asked->text, std::to_string(run.n), width);
    // A run that blew up keeps its row, but the reason stands in place of the four fields, and its
    // errors are not read.
    if (run.blowup) {
      addLine(out, line + blowupText(run));
      continue;
    }
    for (std::size_t q = 0; q < 4; ++q) {
      const std::string field = errorField(run.errors.largest[q], run.errors.peak[q]);
      // The last field is left unpadded so that the line does not end in blanks. The rms table
      // pads every field and trims the line instead.
      line += q < 3 ? padded(field, 23) : field;
    }
    addLine(out, line);
  }
}

// Here a run that blew up has no row at all, unlike in the table of the largest errors. The head
// and the rows both run through the four rms columns first and then the four final ones, and must
// go on doing so in the same order.
void rmsSection(std::string& out, const Settings& settings, const Comparison& c) {
  const std::size_t width = runWidth(settings);
  startSection(out, "rms |error| over rows 1 to n+1 and the final |error| (row n+1):");
  std::string head = runColumns("run", "n", width);
  for (const char* q : kColumns) head += padded(std::string("rms ") + q, 12);
  for (const char* q : kColumns) head += padded(std::string("final ") + q, 12);
  addLine(out, trimmed(head));
  for (const RunSummary& run : c.runs) {
    if (run.blowup) continue;
    std::string line = runColumns(run.asked->text, std::to_string(run.n), width);
    for (double x : run.errors.rms) line += padded(scientific(x), 12);
    for (double x : run.errors.final) line += padded(scientific(x), 12);
    addLine(out, trimmed(line));
  }
}

// Runs that blew up are listed too, with the evaluations and time recorded for them. Seconds
// become milliseconds: 0.0125 s is printed as 12.500.
void costSection(std::string& out, const Settings& settings, const Comparison& c) {
  const std::size_t width = runWidth(settings);
  startSection(out,
               "cost: evaluations of the model's right-hand side (n times the rule's stages) "
               "and the time of the steps:");
  addLine(out, runColumns("run", "n", width) + padded("evaluations", 13) + "time (ms)");
  for (const RunSummary& run : c.runs) {
    addLine(out, runColumns(run.asked->text, std::to_string(run.n), width) +
                     padded(std::to_string(run.evaluations), 13) +
                     printed("%.3f", run.seconds * 1000));
  }
}

// The rows are gathered before the title is written, so that a comparison without a blowup leaves
// neither a title nor a blank line. The two order sections work the same way.
void blowupSection(std::string& out, const Comparison& c) {
  std::string lines;
  for (const RunSummary& run : c.runs) {
    if (!run.blowup) continue;
    lines +=
        "  " + run.asked->text + " n=" + std::to_string(run.n) + ": " + blowupText(run) + "\r\n";
  }
  if (lines.empty()) return;
  startSection(out,
               "runs that blew up (beyond 1e6 times the exact motion's largest |value|, or "
               "beyond the largest real), left out of the orders and the figure:");
  out += lines;
}

std::string orderText(std::optional<double> order) {
  return order ? printed("%.3f", *order) : std::string("-");
}

// The pairwise orders where n and 2n both ran without blowing up.
void pairSection(std::string& out, const Settings& settings, const Comparison& c) {
  const std::size_t width = runWidth(settings);
  std::string lines;
  for (const RunSummary& run : c.runs) {
    for (const RunSummary& twice : c.runs) {
      // Each run is tried against every other, so the counts may come in any order. Counts of 100,
      // 200 and 400 give 100 -> 200 and 200 -> 400, but not 100 -> 400. Both must belong to the
      // same asked run, again matched by address.
      if (twice.asked != run.asked || twice.n != 2 * run.n || run.blowup || twice.blowup) continue;
      std::string line = padded(run.asked->text, width) +
                         padded(std::to_string(run.n) + " -> " + std::to_string(twice.n), 16);
      for (std::size_t q = 0; q < 4; ++q) {
        // By the formula in the title, errors of 0.04 at n and 0.01 at 2n have the ratio 4 and so
        // the order 2.000. Where pairOrder gives no order, the field is "-".
        const std::string order =
            orderText(pairOrder(run.errors.largest[q], twice.errors.largest[q]));
        line += q < 3 ? padded(order, 9) : order;
      }
      lines += line + "\r\n";
    }
  }
  if (lines.empty()) return;
  startSection(out, "observed order of the largest |error|, log2(e(n) / e(2n)):");
  addLine(out, padded("run", width) + padded("n -> 2n", 16) + padded("y1", 9) + padded("y2", 9) +
                   padded("V1", 9) + "V2");
  out += lines;
}

// The order fitted over every count that ran without blowing up.
void fittedSection(std::string& out, const Settings& settings, const Comparison& c) {
  const std::size_t width = runWidth(settings);
  std::string lines;
  for (const RunSpec& asked : settings.runs) {
    std::string line = padded(asked.text, width);
    bool any = false;
    std::size_t counts = 0;
    for (std::size_t q = 0; q < 4; ++q) {
      // The points are gathered afresh for each column, since each has its own errors. Which runs
      // take part does not depend on q, so counts ends up the same after every pass.
      std::vector<std::pair<std::int32_t, double>> errors;
      for (const RunSummary& run : c.runs) {
        if (run.asked == &asked && !run.blowup) errors.emplace_back(run.n, run.errors.largest[q]);
      }
      counts = errors.size();
      const std::optional<FittedOrder> fit = fittedOrder(errors);
      std::string field = "-";
      if (fit) {
        any = true;
        // A fit may come without a standard error; then the order stands alone in its field.
        field = printed("%.3f", fit->order) +
                (fit->standardError ? " +- " + printed("%.3f", *fit->standardError) : "");
      }
      line += q < 3 ? padded(field, 18) : field;
    }
    // A rule without a fit in any column gets no row. The line was begun with the padded name
    // before the count was known, so substr drops those width characters and the name is set again
    // with the count behind it. This relies on the name filling exactly width characters, which
    // runWidth ensures by exceeding every name.
    if (any)
      lines += padded(asked.text, width) + padded(std::to_string(counts), 8) + line.substr(width) +
               "\r\n";
  }
  if (lines.empty()) return;
  startSection(out,
               "order fitted over the step counts: -slope of log e against log n, +- its "
               "standard error (expected: Euler 1, symplectic 1, Heun 2, Newmark 2, RK4 4):");
  addLine(out, padded("run", width) + padded("counts", 8) + padded("y1", 18) + padded("y2", 18) +
                   padded("V1", 18) + "V2");
  out += lines;
}

void targetSection(std::string& out, const Settings& settings,
                   const std::vector<TargetResult>& targets) {
  // This return also guards targetPercent, which is dereferenced below: whoever passes results
  // must have it set in the settings.
  if (targets.empty()) return;
  const std::size_t width = runWidth(settings);
  startSection(out,
               "target: the smallest n whose largest |error| of y1, y2, V1 and V2 is at most " +
                   printed("%g", *settings.targetPercent) +
                   " % of the exact motion's largest |value|,");
  // The limit 32767 is written out here, in the line for a target not reached and in blowupText.
  // It is the value of kMostSteps, and the texts have to change with it.
  addLine(out, "found by bisection from 1 to 32767 (it assumes that the error falls as n grows):");
  for (const TargetResult& t : targets) {
    addLine(out, padded(t.asked->text, width) +
                     (t.n ? "n = " + std::to_string(*t.n) : "not reached by n = 32767"));
  }
}

}  // namespace

// The run must have its blowup set, as it is dereferenced at once; the callers above test it
// first. An empty stableFrom means that no stable count was found.
std::string blowupText(const RunSummary& run) {
  std::string text = "unstable from step " + std::to_string(run.blowup->step) +
                     " (t = " + printed("%.3f", run.blowup->t) + " s)";
  if (run.stableFrom) {
    text += "; stable from n = " + std::to_string(*run.stableFrom);
  } else {
    text += "; stable at no n up to 32767";
  }
  return text;
}

// Only builds the text; nothing is written out here. Each section appends to the same string and
// brings its own blank line before it, except the constants, which open the report. Sections
// without rows add nothing, so they can be called unconditionally.
std::string report(std::string_view program, const Settings& settings, const SimInput& input,
                   const Comparison& c, const std::vector<TargetResult>& targets) {
  std::string out;
  constantsSection(out, program, settings, input, c);
  pulseSection(out, settings, c);
  largestSection(out, settings, c);
  rmsSection(out, settings, c);
  costSection(out, settings, c);
  blowupSection(out, c);
  pairSection(out, settings, c);
  fittedSection(out, settings, c);
  targetSection(out, settings, targets);
  return out;
}

}  // namespace vibcompare
