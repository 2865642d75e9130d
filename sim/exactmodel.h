// The model of a run in double: the constants the runs step with and their row 1, each
// 6-byte value taken exactly (numtext/exactdouble.h). The exact motion (vibcompare) and
// the modes and the step rules' stability (vibmodes) are computed on it.
#pragma once

#include "numtext/exactdouble.h"
#include "sim/model.h"

namespace simulation {

struct Model {
  double m1, m2, g, k1, k2, c, omega, Tmax;
  double y10, y20, V10, V20;
};

// The model of a run: its constants and its row 1, exactly.
inline Model modelOf(const SimConstants& sim, const SimInput& input) {
  using numtext::exactDouble;
  return Model{exactDouble(sim.m1),    exactDouble(sim.m2),    exactDouble(sim.g),
               exactDouble(sim.k1),    exactDouble(sim.k2),    exactDouble(sim.c),
               exactDouble(sim.omega), exactDouble(sim.Tmax),  exactDouble(input.y10),
               exactDouble(input.y20), exactDouble(input.V10), exactDouble(input.V20)};
}

}  // namespace simulation
