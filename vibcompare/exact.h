// The exact motion of the linear model that the runs step: the same masses, springs,
// damper and force (amplitude m1 * g, circular frequency omega, on while t < Tmax / 2),
// with every constant and the initial state taken exactly from the run's 6-byte values.
//
// The state (y1, y2, V1, V2) is extended by sin(omega t) and cos(omega t), which makes the
// forced system linear and free of t: z' = M z. So z(t) = exp(M t) z(0) while the force is
// on, and from Tmax / 2 on the same with the force's column of M cleared. The matrix
// exponential is Eigen's.
#pragma once

#include <vector>

#include "sim/exactmodel.h"

namespace vibcompare {

using simulation::Model;  // sim/exactmodel.h
using simulation::modelOf;

struct State {
  double y1, y2, V1, V2;
};

// The exact motion at `times` (increasing, from 0 on, about `step` apart). Between
// anchors where exp(M t) is taken afresh, the state is carried from grid point to grid
// point by exp(M step) and from the grid point to each time by the series of exp(M d)
// for the small rest d.
std::vector<State> exactMotion(const Model& model, const std::vector<double>& times, double step);

// The energy of a state: kinetic plus spring energy, E = m1 V1^2 / 2 + m2 V2^2 / 2 +
// k1 (y1 - y2)^2 / 2 + k2 y2^2 / 2; the work of the force W and the energy D taken by the
// damper, each from t = 0 on. Without errors E(t) + D(t) - W(t) = E(0).
struct Energy {
  double E, W, D;
};

double energyOf(const Model& model, const State& s);

// The energies of the exact motion at `times` (from 0 on, with `states` its states there):
// W and D integrated exactly over each span between two times, as quadratic forms of the
// state at the span's start (the integral of exp(M^T s) Q exp(M s) by one matrix
// exponential of twice the size), the span that meets Tmax / 2 split there.
std::vector<Energy> exactEnergy(const Model& model, const std::vector<double>& times,
                                const std::vector<State>& states);

}  // namespace vibcompare
