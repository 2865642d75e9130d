// The step rules: row i+1 from row i, by explicit Euler or by Heun's predictor-corrector
// (docs/model.md). Each is one function with its arithmetic inlined (flatten): as a
// library of its own the step code otherwise calls the addition out of line (2% more
// instructions a row). A rule joins the table of steppers (sim/steppers.h).
#pragma once

#include "sim/model.h"

namespace simulation {

[[gnu::flatten]] StepResult eulerStep(const SimState& r, const SimConstants& sim);
[[gnu::flatten]] StepResult heunStep(const SimState& r, const SimConstants& sim);

}  // namespace simulation
