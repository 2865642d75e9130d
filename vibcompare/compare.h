// The runs of vibcompare and their errors: a run steps the model with the simulation's
// own driver and rules (sim/driver.h), rule and damping factor chosen at run time; its errors
// are measured against the exact motion (vibcompare/exact.h) at the run's own times.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sim/model.h"
#include "sim/steppers.h"
#include "vibcompare/exact.h"

namespace vibcompare {

using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::Stepper;

// A run as given: the text of the option ("heun:2"), its rule and its damping factor.
struct RunSpec {
  std::string text;
  const Stepper* rule = nullptr;
  numtext::Real6 factor;
  std::string dampingText;  // the factor as the number text of the files: 2, 0.5, 1.7
};

// The table of a run: rows 1 to n+1 (row 1 alone when n < 1), by the simulation programs'
// driver (runSteps), so a fault stops the run as it stops them.
std::vector<SimState> runTable(const Stepper& rule, const SimConstants& sim, const SimInput& input);

// The times of a table, exactly.
std::vector<double> timesOf(const std::vector<SimState>& rows);

// Per column y1, y2, V1, V2: the largest |run - exact| and the largest |exact| over the
// rows.
struct Errors {
  std::array<double, 4> error{};
  std::array<double, 4> peak{};
};

Errors errorsOf(const std::vector<SimState>& rows, const std::vector<State>& exact);

}  // namespace vibcompare
