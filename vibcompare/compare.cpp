#include "vibcompare/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sim/driver.h"
#include "study/numbertext.h"

namespace vibcompare {

std::vector<SimState> runTable(const Stepper& rule, const SimConstants& sim,
                               const SimInput& input) {
  std::vector<SimState> rows;
  rows.reserve(input.n >= 1 ? static_cast<std::size_t>(input.n) + 1 : 1);
  simulation::runSteps(rule, sim, input,
                       [&](std::int32_t, const SimState& row) { rows.push_back(row); });
  return rows;
}

std::vector<double> timesOf(const std::vector<SimState>& rows) {
  std::vector<double> times;
  times.reserve(rows.size());
  for (const SimState& r : rows) times.push_back(r.t.toDouble());
  return times;
}

Errors errorsOf(const std::vector<SimState>& rows, const std::vector<State>& exact) {
  Errors e;
  const std::size_t count = std::min(rows.size(), exact.size());
  for (std::size_t i = 0; i < count; ++i) {
    const SimState& r = rows[i];
    const State& x = exact[i];
    const std::array<double, 4> run = {r.y1.toDouble(), r.y2.toDouble(), r.V1.toDouble(),
                                       r.V2.toDouble()};
    const std::array<double, 4> truth = {x.y1, x.y2, x.V1, x.V2};
    for (std::size_t q = 0; q < 4; ++q) {
      e.error[q] = std::max(e.error[q], std::abs(run[q] - truth[q]));
      e.peak[q] = std::max(e.peak[q], std::abs(truth[q]));
    }
  }
  return e;
}

}  // namespace vibcompare
