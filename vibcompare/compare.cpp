#include "vibcompare/compare.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>

#include "numtext/runstop.h"
#include "platform/console.h"
#include "sim/driver.h"
#include "study/numbertext.h"

namespace vibcompare {

using numtext::Fault;
using numtext::Real6;

namespace {

using simulation::kSteppers;
using simulation::Stepper;

// The constants of one step with the force's switch decided for the whole step: on for
// every time (Tmax / 2 as the largest real) when the step's middle lies before Tmax / 2,
// else off for every time from 0 on.
SimConstants forceOfStep(const SimState& r, const SimConstants& sim) {
  SimConstants step = sim;
  const bool on = r.t.toDouble() + sim.h.toDouble() / 2 < sim.halfTmax.toDouble();
  step.halfTmax = on ? Real6::fromParts(false, 255, Real6::kSignificandMask) : Real6();
  return step;
}

template <StepResult (*step)(const SimState&, const SimConstants&)>
StepResult stepWithForceOfStep(const SimState& r, const SimConstants& sim) {
  return step(r, forceOfStep(r, sim));
}

// The table of steppers again, each with the force decided once per step.
template <std::size_t... k>
constexpr std::array<Stepper, sizeof...(k)> perStepTable(std::index_sequence<k...>) {
  return {Stepper{kSteppers[k].name, kSteppers[k].title, kSteppers[k].stages,
                  &stepWithForceOfStep<kSteppers[k].step>}...};
}
constexpr auto kPerStep = perStepTable(std::make_index_sequence<std::size(kSteppers)>());

bool beyond(const SimState& r, const std::array<double, 4>& limit) {
  const std::array<double, 4> v = {r.y1.toDouble(), r.y2.toDouble(), r.V1.toDouble(),
                                   r.V2.toDouble()};
  for (std::size_t q = 0; q < 4; ++q) {
    if (!(std::abs(v[q]) <= limit[q])) return true;
  }
  return false;
}

}  // namespace

const std::vector<Rule>& rules() {
  // The order each rule's error falls with h, by its name.
  static const std::vector<Rule> table = [] {
    constexpr std::pair<std::string_view, int> kOrders[] = {{"euler", 1},   {"heun", 2},
                                                            {"rk4", 4},     {"symplectic", 1},
                                                            {"newmark", 2}, {"newmark-linear", 2}};
    std::vector<Rule> all;
    for (std::size_t k = 0; k < std::size(kSteppers); ++k) {
      const Stepper& s = kSteppers[k];
      int order = 0;
      for (const auto& [name, o] : kOrders) order = name == s.name ? o : order;
      all.push_back(Rule{&s, &kPerStep[k], s.name, s.title, s.stages, order});
    }
    return all;
  }();
  return table;
}

const Rule* ruleNamed(std::string_view name) {
  for (const Rule& rule : rules()) {
    if (rule.name == name) return &rule;
  }
  return nullptr;
}

Table runTable(const Rule& rule, const SimConstants& sim, const SimInput& input, Pulse pulse,
               const std::array<double, 4>& limit) {
  Table table;
  std::vector<SimState>& rows = table.rows;
  rows.reserve(static_cast<std::size_t>(input.n) + 1);
  const Stepper& stepper = pulse == Pulse::programs ? *rule.stepper : *rule.perStep;
  // Row i, made by step i - 1 from row i - 1: kept, or the end of a run that blew up.
  const auto onRow = [&](std::int32_t i, const SimState& row) {
    if (i >= 2 && beyond(row, limit)) {
      table.blowup = Blowup{i - 1, rows.back().t.toDouble(), false};
      return false;
    }
    rows.push_back(row);
    return true;
  };
  const auto steps = [&] { simulation::runSteps(stepper, sim, input, onRow); };
  const auto start = std::chrono::steady_clock::now();
  numtext::SourcePlace where;
  if (!numtext::catchingFault(Fault::overflow, steps, where)) {
    // In the step from the last row kept (row 1 when none was handed on yet).
    const double t = rows.empty() ? 0 : (rows.back().t + sim.h).toDouble();
    table.blowup = Blowup{static_cast<std::int32_t>(rows.size()) + 1, t, true};
  }
  table.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The page's Stop reaches a long comparison here, after each table (the steps run
  // inside the overflow's catch, which a look for the Stop may not leave).
  platform::pollBreak();
  return table;
}

void checkModel(const std::vector<RunSpec>& runs, const SimInput& input) {
  for (const RunSpec& asked : runs) {
    const SimConstants sim = simulation::deriveConstants(input, asked.factor);
    // The first step by the driver, in the words of the motion, then no more.
    const auto step = [&] {
      simulation::runSteps(*asked.rule->stepper, sim, input,
                           [](std::int32_t, const SimState&) { return false; });
    };
    numtext::SourcePlace where;
    numtext::catchingFault(Fault::overflow, step, where);
  }
}

std::vector<double> tableTimes(const SimConstants& sim, std::int32_t n) {
  std::vector<double> times;
  times.reserve(static_cast<std::size_t>(n) + 1);
  Real6 t;
  for (std::int32_t i = 1; i <= n + 1; ++i) {
    times.push_back(t.toDouble());
    t = t + sim.h;
  }
  return times;
}

Errors errorsOf(const std::vector<SimState>& rows, const std::vector<State>& exact) {
  Errors e;
  e.peak = peaksOf(exact);
  const std::size_t count = std::min(rows.size(), exact.size());
  std::array<double, 4> squares{};
  for (std::size_t i = 0; i < count; ++i) {
    const SimState& r = rows[i];
    const State& x = exact[i];
    const std::array<double, 4> run = {r.y1.toDouble(), r.y2.toDouble(), r.V1.toDouble(),
                                       r.V2.toDouble()};
    const std::array<double, 4> truth = {x.y1, x.y2, x.V1, x.V2};
    for (std::size_t q = 0; q < 4; ++q) {
      const double error = std::abs(run[q] - truth[q]);
      e.largest[q] = std::max(e.largest[q], error);
      squares[q] += error * error;
      e.final[q] = error;
    }
  }
  for (std::size_t q = 0; q < 4; ++q) {
    e.rms[q] = count > 0 ? std::sqrt(squares[q] / static_cast<double>(count)) : 0;
  }
  return e;
}

std::array<double, 4> peaksOf(const std::vector<State>& exact) {
  std::array<double, 4> peak{};
  for (const State& x : exact) {
    const std::array<double, 4> v = {x.y1, x.y2, x.V1, x.V2};
    for (std::size_t q = 0; q < 4; ++q) peak[q] = std::max(peak[q], std::abs(v[q]));
  }
  return peak;
}

std::vector<Energy> runEnergy(const std::vector<SimState>& rows, const Model& model, Pulse pulse) {
  std::vector<Energy> out;
  out.reserve(rows.size());
  const double half = model.Tmax / 2;
  // The force at time t of a step whose force is on or off.
  const auto force = [&](double t, bool on) {
    return on ? model.m1 * model.g * std::sin(model.omega * t) : 0.0;
  };
  Energy sum{0, 0, 0};
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const State s = {rows[i].y1.toDouble(), rows[i].y2.toDouble(), rows[i].V1.toDouble(),
                     rows[i].V2.toDouble()};
    if (i > 0) {
      const SimState& a = rows[i - 1];
      const double t0 = a.t.toDouble(), t1 = rows[i].t.toDouble(), d = t1 - t0;
      const double V10 = a.V1.toDouble(), V20 = a.V2.toDouble();
      const bool stepOn = t0 + d / 2 < half;
      const bool on0 = pulse == Pulse::steps ? stepOn : t0 < half;
      const bool on1 = pulse == Pulse::steps ? stepOn : t1 < half;
      sum.W += d / 2 * (force(t0, on0) * V10 + force(t1, on1) * s.V1);
      const double slip0 = V10 - V20, slip1 = s.V1 - s.V2;
      sum.D += d / 2 * model.c * (slip0 * slip0 + slip1 * slip1);
    }
    out.push_back(Energy{energyOf(model, s), sum.W, sum.D});
  }
  return out;
}

std::optional<double> pairOrder(double error, double errorAtTwice) {
  if (!(error > 0) || !(errorAtTwice > 0)) return std::nullopt;
  return std::log2(error / errorAtTwice);
}

std::optional<FittedOrder> fittedOrder(const std::vector<std::pair<std::int32_t, double>>& errors) {
  std::vector<std::pair<double, double>> points;  // log n, log error
  for (const auto& [n, error] : errors) {
    if (n >= 1 && error > 0 && std::isfinite(error)) {
      points.emplace_back(std::log(double(n)), std::log(error));
    }
  }
  const auto k = static_cast<double>(points.size());
  if (points.size() < 2) return std::nullopt;
  double meanX = 0, meanY = 0;
  for (const auto& [x, y] : points) {
    meanX += x / k;
    meanY += y / k;
  }
  double sxx = 0, sxy = 0;
  for (const auto& [x, y] : points) {
    sxx += (x - meanX) * (x - meanX);
    sxy += (x - meanX) * (y - meanY);
  }
  if (!(sxx > 0)) return std::nullopt;
  const double slope = sxy / sxx;
  FittedOrder fit{-slope, std::nullopt, static_cast<int>(points.size())};
  if (points.size() >= 3) {
    double residuals = 0;
    for (const auto& [x, y] : points) {
      const double r = y - (meanY + slope * (x - meanX));
      residuals += r * r;
    }
    fit.standardError = std::sqrt(residuals / (k - 2) / sxx);
  }
  return fit;
}

}  // namespace vibcompare
