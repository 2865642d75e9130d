// The model of a run in double: the constants the runs step with and their row 1, each
// 6-byte value taken exactly (Real6::toDouble). The exact motion (vibcompare) and
// the modes and the step rules' stability (vibmodes) are computed on it.
#pragma once

#include "numtext/real6.h"
#include "sim/model.h"

namespace simulation {

struct Model {
  double m1, m2, g, k1, k2, c, omega, Tmax;
  double y10, y20, V10, V20;
};

// The model of a run: its constants and its row 1, exactly.
inline Model modelOf(const SimConstants& sim, const SimInput& input) {
  return Model{sim.m1.toDouble(),    sim.m2.toDouble(),    sim.g.toDouble(),
               sim.k1.toDouble(),    sim.k2.toDouble(),    sim.c.toDouble(),
               sim.omega.toDouble(), sim.Tmax.toDouble(),  input.y10.toDouble(),
               input.y20.toDouble(), input.V10.toDouble(), input.V20.toDouble()};
}

}  // namespace simulation
