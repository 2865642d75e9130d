// The step rules beside the programs' Euler and Heun, for comparing them: classical
// Runge-Kutta, semi-implicit (symplectic) Euler and Newmark's method with gamma = 1/2 and
// beta = 1/4 (average acceleration) or 1/6 (linear acceleration). Each has the contract of
// eulerStep (sim/rules.h): row i+1 from row i and the run constants, in the suite's
// 6-byte arithmetic, with the right-hand side evaluated by accel1 and accel2, each
// operation in the order of docs/model.md. A fault stops the run naming its place.
#pragma once

#include "sim/model.h"

namespace simulation {

// Classical Runge-Kutta: four evaluations, at the start, twice at the middle, at the end.
[[gnu::flatten]] StepResult rk4Step(const SimState& r, const SimConstants& sim);

// Semi-implicit Euler: the velocities by the accelerations at row i, then the positions
// by the new velocities.
[[gnu::flatten]] StepResult symplecticStep(const SimState& r, const SimConstants& sim);

// Newmark's method with gamma = 1/2: beta = 1/4 (average acceleration) and 1/6 (linear
// acceleration). The acceleration at the end of the step is solved from the 2x2 system
// that the equations of motion give there.
[[gnu::flatten]] StepResult newmarkStep(const SimState& r, const SimConstants& sim);
[[gnu::flatten]] StepResult newmarkLinearStep(const SimState& r, const SimConstants& sim);

}  // namespace simulation
