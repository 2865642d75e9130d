// The model of the two masses: the records of a run, the equations of motion, the damping
// coefficient and the derived constants. The step rules (sim/rules.h) and the driver
// (sim/driver.h) build on it; the reader of dan.txt (sim/daninput.h) fills its input.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/functions.h"
#include "numtext/real6.h"

namespace simulation {

using numtext::Real6;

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

// The simulations' input, in the current folder (the study programs' too, unless told).
inline constexpr std::string_view kDanFile = "dan.txt";

// What the reading of the input saw, for the words of a stop and the notice of n: the
// file's name, how many of the nine numbers it holds, and n as it is written there.
struct InputSource {
  std::string file{kDanFile};
  std::int32_t count = 0;  // tokens read, 0 to 9
  std::string nText;       // the ninth token, as read (at most 64 characters)
};

// The input record of dan.txt; n is the low 16 bits of its number.
struct SimInput {
  Real6 m1, m2, d1, d2, y10, y20, V10, V20;
  std::int16_t n;
  InputSource source{};  // filled by the reader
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

// Acceleration of mass 1. The force acts while t is strictly below Tmax / 2. (Here in the
// header, so that each step rule has the arithmetic inlined into its own code.)
inline Real6 accel1(Real6 y1, Real6 y2, Real6 V1, Real6 V2, Real6 t, const SimConstants& sim,
                    Forces& f) {
  if (sim.halfTmax > t) {
    // @stop sim.accel1.forced
    return (((f.spring = -sim.k1 * (y1 - y2)) - (f.damper = (V1 - V2) * sim.c)) +
            (sim.m1g * numtext::sin(sim.omega * t))) /
           sim.m1;
  }
  // @stop sim.accel1.free
  return ((f.spring = -sim.k1 * (y1 - y2)) - (f.damper = (V1 - V2) * sim.c)) / sim.m1;
}

// Acceleration of mass 2 (not depending on t); (y1 - y2) * k1 is -spring exactly.
inline Real6 accel2(const Forces& f, Real6 y2, const SimConstants& sim) {
  return (((-f.spring) + f.damper) - (sim.k2 * y2)) / sim.m2;  // @stop sim.accel2
}

// c = factor * (m1 + m2) * g / ((d1 + d2) * omega): for the factors 2, 0.5 and 1 in the
// form of the program with that factor, for any other in the form
// (((m1 + m2) * factor) * g) / ((d1 + d2) * omega). The words of a stop name `source`.
Real6 dampingCoefficient(Real6 m1, Real6 m2, Real6 d1, Real6 d2, Real6 g, Real6 omega, Real6 factor,
                         const InputSource& source);

// Gravity, k1, k2, omega, c (with the damping factor), T1, T2, Tmax and h = Tmax / n.
SimConstants deriveConstants(const SimInput& in, Real6 dampingFactor);

}  // namespace simulation
