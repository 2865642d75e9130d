// The simulation's step code, shared: the records of a run, the equations of motion, the
// two step rules, the reader of dan.txt and the derived constants. They are compiled once,
// from sim/simulation.cpp (built with VIB_STEPS_ONLY, the library simsteps), and run by
// the three simulation programs with their build's rule and damping factor and by
// vibcompare with those chosen at run time. A fault in them stops the run naming its
// place in sim/simulation.cpp, as in the programs.
#pragma once

#include <cstdint>

#include "numtext/real6.h"
#include "numtext/textfile.h"

namespace simulation {

using numtext::Real6;
using numtext::TextFile;

enum class StepRule { euler, heun };

// Row i of the tables.
struct SimState {
  Real6 t, y1, y2, V1, V2;
};

// The run constants, fixed before the first step. T1 and T2, the periods of the two
// partial systems, come along for reports; no step reads them. Tmax / 2 and m1 * g are
// formed once, as the acceleration of mass 1 forms them.
struct SimConstants {
  Real6 m1, m2, g, k1, k2, c, omega, Tmax, h;
  Real6 T1, T2;
  Real6 halfTmax, m1g;
};

// The input record of dan.txt; n is the low 16 bits of its number.
struct SimInput {
  Real6 m1, m2, d1, d2, y10, y20, V10, V20;
  std::int16_t n;
};

// What a step rule gives for row i+1; the driver sets t itself.
struct StepResult {
  Real6 y1, V1, y2, V2;
};

// The forces of spring 1, -k1 * (y1 - y2), and of the damper, (V1 - V2) * c, in one state:
// both accelerations use them. accel1 forms them, in the order of its formula, and
// accel2 of the same state takes them from it.
struct Forces {
  Real6 spring, damper;
};

// Accelerations of mass 1 (the force acts while t < Tmax / 2) and of mass 2.
Real6 accel1(Real6 y1, Real6 y2, Real6 V1, Real6 V2, Real6 t, const SimConstants& sim, Forces& f);
Real6 accel2(const Forces& f, Real6 y2, const SimConstants& sim);

// Row i+1 from row i by explicit Euler, or by Heun's predictor-corrector. Each step is
// one function with its arithmetic inlined (flatten): as a library of its own the step
// code otherwise calls the addition out of line (2% more instructions a row).
[[gnu::flatten]] StepResult eulerStep(const SimState& r, const SimConstants& sim);
[[gnu::flatten]] StepResult heunStep(const SimState& r, const SimConstants& sim);

// c = factor * (m1 + m2) * g / ((d1 + d2) * omega): for the factors 2, 0.5 and 1 in the
// form of the program with that factor, for any other in the form
// (((m1 + m2) * factor) * g) / ((d1 + d2) * omega).
Real6 dampingCoefficient(Real6 m1, Real6 m2, Real6 d1, Real6 d2, Real6 g, Real6 omega,
                         Real6 factor);

// The nine numbers of dan.txt in one read statement, then the rest of the line skipped;
// the statement's check stops the run on a fault (a bad token is 106).
SimInput readInput(TextFile& dan);

// Gravity, k1, k2, omega, c (with the damping factor), T1, T2, Tmax and h = Tmax / n.
SimConstants deriveConstants(const SimInput& in, Real6 dampingFactor);

}  // namespace simulation
