// The step rules of the simulation.
#include "sim/rules.h"

#include "numtext/real6.h"
#include "numtext/tokens.h"

namespace simulation {

using numtext::operator""_r;

// Explicit Euler: every new value from row i alone.
StepResult eulerStep(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  StepResult next;
  Forces f;
  next.y1 = (h * r.V1) + r.y1;                                         // @stop sim.euler.y1
  next.V1 = (accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f) * h) + r.V1;  // @stop sim.euler.V1
  next.y2 = (h * r.V2) + r.y2;                                         // @stop sim.euler.y2
  next.V2 = (accel2(f, r.y2, sim) * h) + r.V2;                         // @stop sim.euler.V2
  return next;
}

// Heun: an Euler prediction of the state at t + h, then each velocity corrected with the
// mean of the accelerations at both ends, each displacement with the mean of the start
// velocity and the predicted one (formed as (V + V) + a * h, not from the prediction).
StepResult heunStep(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  Forces f;  // of row i, then of the predicted state
  // 1. Accelerations at row i.
  const Real6 a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f);  // @stop sim.heun.a1
  const Real6 a2 = accel2(f, r.y2, sim);                         // @stop sim.heun.a2

  // 2. Predicted state.
  const Real6 y1p = (h * r.V1) + r.y1;  // @stop sim.heun.y1p
  const Real6 y2p = (h * r.V2) + r.y2;  // @stop sim.heun.y2p
  const Real6 V1p = (a1 * h) + r.V1;    // @stop sim.heun.V1p
  const Real6 V2p = (a2 * h) + r.V2;    // @stop sim.heun.V2p
  const Real6 tp = r.t + h;             // @stop sim.heun.tp

  // 3. Accelerations at the predicted state.
  const Real6 a1p = accel1(y1p, y2p, V1p, V2p, tp, sim, f);  // @stop sim.heun.a1p
  const Real6 a2p = accel2(f, y2p, sim);                     // @stop sim.heun.a2p

  // 4. The new row.
  StepResult next;
  next.y1 = ((((r.V1 + r.V1) + (a1 * h)) * h) / 2_r) + r.y1;  // @stop sim.heun.y1
  next.V1 = (((a1 + a1p) * h) / 2_r) + r.V1;                  // @stop sim.heun.V1
  next.y2 = ((((r.V2 + r.V2) + (a2 * h)) * h) / 2_r) + r.y2;  // @stop sim.heun.y2
  next.V2 = (((a2 + a2p) * h) / 2_r) + r.V2;                  // @stop sim.heun.V2
  return next;
}

}  // namespace simulation
