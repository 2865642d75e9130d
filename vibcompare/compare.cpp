#include "vibcompare/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "study/numbertext.h"

namespace vibcompare {

std::vector<SimState> runTable(StepRule rule, const SimConstants& sim, const SimInput& input) {
  const std::int32_t n = input.n;
  const std::int32_t written = n >= 1 ? n + 1 : 1;
  std::vector<SimState> rows(static_cast<std::size_t>(written) + 1);
  rows[0] = SimState{numtext::Real6(), input.y10, input.y20, input.V10, input.V20};
  for (std::int32_t i = 0; i < written; ++i) {
    const SimState& r = rows[static_cast<std::size_t>(i)];
    SimState& next = rows[static_cast<std::size_t>(i) + 1];
    next.t = r.t + sim.h;
    const simulation::StepResult step =
        rule == StepRule::heun ? simulation::heunStep(r, sim) : simulation::eulerStep(r, sim);
    next.y1 = step.y1;
    next.V1 = step.V1;
    next.y2 = step.y2;
    next.V2 = step.V2;
  }
  rows.pop_back();  // row n+2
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
