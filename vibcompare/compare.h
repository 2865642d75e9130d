// The runs of vibcompare and what is measured of them: a run steps the model with the
// simulation's own step code (sim/rules.h, sim/morerules.h), rule and damping factor
// chosen at run time; its errors and energies are measured against the exact motion
// (vibcompare/exact.h) at the run's own times, and its orders from its errors at several
// step counts. Each function is one measurement with a one-line contract.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/model.h"
#include "sim/steppers.h"
#include "vibcompare/exact.h"

namespace vibcompare {

using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::StepResult;

// A step rule of the table (sim/steppers.h) with the order of its error in h; perStep is
// the same rule with the force's switch decided once per step (Pulse::steps).
struct Rule {
  const simulation::Stepper* stepper;
  const simulation::Stepper* perStep;
  std::string_view name;
  std::string_view title;
  int stages;
  int order;
};

// The rules of the table, in its order; nullptr for a name that is none of them.
const std::vector<Rule>& rules();
const Rule* ruleNamed(std::string_view name);

// A run as given: the text of the option ("heun:2"), its rule and its damping factor with
// the factor's one text in the files (of the first run given with that factor: 2, 0.5).
struct RunSpec {
  std::string text;
  const Rule* rule = nullptr;
  numtext::Real6 factor;
  std::string dampingText;
};

// Where the force's switch at Tmax / 2 is decided: at each evaluation's time, as the
// programs do, or once per step (on for the whole step when its middle lies before
// Tmax / 2), so that every step lies wholly on one side of the switch.
enum class Pulse { programs, steps };

// The step where a run left the range of the exact motion: its row i+1 beyond the limit,
// or an overflow of the arithmetic while it was computed; t is the time of row i.
struct Blowup {
  std::int32_t step;
  double t;
  bool overflow;
};

// The table of a run: rows 1 to n+1 (n >= 1), by the simulation programs' driver
// (sim/driver.h: t[i+1] = t[i] + h, then row i+1 by the rule, for i = 1 to n+1; row n+2
// is computed as the programs do, and dropped). It ends at the first row whose |value| in
// a column passes `limit` of the column, or at an overflow, keeping the rows before it.
struct Table {
  std::vector<SimState> rows;
  std::optional<Blowup> blowup;
  double seconds = 0;  // the time the steps took
};

Table runTable(const Rule& rule, const SimConstants& sim, const SimInput& input, Pulse pulse,
               const std::array<double, 4>& limit);

// The constants of every run's factor and its first step at the input's n, so that a fault
// of the model that is no overflow (d1 = 0, m2 = 0) stops with the programs' own line
// before any file is made or the exact motion is taken. An overflow is left to the run,
// which marks it.
void checkModel(const std::vector<RunSpec>& runs, const SimInput& input);

// The table times of n steps (rows 1 to n+1), exactly as every rule's table holds them.
std::vector<double> tableTimes(const SimConstants& sim, std::int32_t n);

// Per column y1, y2, V1, V2 over the rows a run has: the largest, the root mean square and
// the last |run - exact|; and the largest |exact| over all of the exact motion.
struct Errors {
  std::array<double, 4> largest{};
  std::array<double, 4> rms{};
  std::array<double, 4> final{};
  std::array<double, 4> peak{};
};

Errors errorsOf(const std::vector<SimState>& rows, const std::vector<State>& exact);

// The largest |value| of each column of the exact motion.
std::array<double, 4> peaksOf(const std::vector<State>& exact);

// The energies of a run's rows: E as the exact motion's (exact.h), W and D by the
// trapezoidal rule over each step, with the force as the run's rule saw it in that step.
std::vector<Energy> runEnergy(const std::vector<SimState>& rows, const Model& model, Pulse pulse);

// The observed order of two errors at n and 2n, log2(e(n) / e(2n)); none when either is 0.
std::optional<double> pairOrder(double error, double errorAtTwice);

// The order fitted over step counts: -slope of the least-squares line of log error against
// log n, with the slope's standard error (none with fewer than three points). Points whose
// error is not above 0 are left out; none with fewer than two.
struct FittedOrder {
  double order;
  std::optional<double> standardError;
  int points;
};
std::optional<FittedOrder> fittedOrder(const std::vector<std::pair<std::int32_t, double>>& errors);

// The smallest n in 1..most for which `good(n)` holds, by bisection, assuming that once
// good the runs stay good as n grows; none when good(most) fails.
template <class Good>
std::optional<std::int32_t> smallestGoodCount(std::int32_t most, Good good) {
  if (!good(most)) return std::nullopt;
  std::int32_t bad = 0, fine = most;  // good(fine) holds; bad is 0 or fails
  while (fine - bad > 1) {
    const std::int32_t middle = bad + (fine - bad) / 2;
    if (good(middle)) {
      fine = middle;
    } else {
      bad = middle;
    }
  }
  return fine;
}

}  // namespace vibcompare
