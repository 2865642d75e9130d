// Semi-implicit (symplectic) Euler in the suite's 6-byte arithmetic (docs/model.md).
#include "numtext/real6.h"
#include "sim/morerules.h"

namespace simulation {

StepResult symplecticStep(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  Forces f;
  // 1. Accelerations at row i.
  const Real6 a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f);  // @stop sim.symplectic.a1
  const Real6 a2 = accel2(f, r.y2, sim);                         // @stop sim.symplectic.a2

  // 2. The velocities first, then the positions with the new velocities.
  StepResult next;
  next.V1 = (a1 * h) + r.V1;       // @stop sim.symplectic.V1
  next.V2 = (a2 * h) + r.V2;       // @stop sim.symplectic.V2
  next.y1 = (h * next.V1) + r.y1;  // @stop sim.symplectic.y1
  next.y2 = (h * next.V2) + r.y2;  // @stop sim.symplectic.y2
  return next;
}

}  // namespace simulation
