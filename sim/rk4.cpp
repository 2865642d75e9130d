// Classical Runge-Kutta in the suite's 6-byte arithmetic (docs/model.md, "RK4").
#include "numtext/real6.h"
#include "numtext/tokens.h"
#include "sim/morerules.h"

namespace simulation {

using numtext::operator""_r;

StepResult rk4Step(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  const Real6 half = h / 2_r;  // @stop sim.rk4.half
  Forces f;
  // 1. Slopes at row i.
  const Real6 a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f);  // @stop sim.rk4.a1
  const Real6 a2 = accel2(f, r.y2, sim);                         // @stop sim.rk4.a2

  // 2. Slopes at the middle, reached with the first slopes.
  const Real6 tm = r.t + half;                              // @stop sim.rk4.tm
  const Real6 y1b = (half * r.V1) + r.y1;                   // @stop sim.rk4.y1b
  const Real6 y2b = (half * r.V2) + r.y2;                   // @stop sim.rk4.y2b
  const Real6 V1b = (a1 * half) + r.V1;                     // @stop sim.rk4.V1b
  const Real6 V2b = (a2 * half) + r.V2;                     // @stop sim.rk4.V2b
  const Real6 b1 = accel1(y1b, y2b, V1b, V2b, tm, sim, f);  // @stop sim.rk4.b1
  const Real6 b2 = accel2(f, y2b, sim);                     // @stop sim.rk4.b2

  // 3. Slopes at the middle again, reached with the second slopes.
  const Real6 y1c = (half * V1b) + r.y1;                    // @stop sim.rk4.y1c
  const Real6 y2c = (half * V2b) + r.y2;                    // @stop sim.rk4.y2c
  const Real6 V1c = (b1 * half) + r.V1;                     // @stop sim.rk4.V1c
  const Real6 V2c = (b2 * half) + r.V2;                     // @stop sim.rk4.V2c
  const Real6 c1 = accel1(y1c, y2c, V1c, V2c, tm, sim, f);  // @stop sim.rk4.c1
  const Real6 c2 = accel2(f, y2c, sim);                     // @stop sim.rk4.c2

  // 4. Slopes at the end, reached with the third slopes.
  const Real6 te = r.t + h;                                 // @stop sim.rk4.te
  const Real6 y1d = (h * V1c) + r.y1;                       // @stop sim.rk4.y1d
  const Real6 y2d = (h * V2c) + r.y2;                       // @stop sim.rk4.y2d
  const Real6 V1d = (c1 * h) + r.V1;                        // @stop sim.rk4.V1d
  const Real6 V2d = (c2 * h) + r.V2;                        // @stop sim.rk4.V2d
  const Real6 d1 = accel1(y1d, y2d, V1d, V2d, te, sim, f);  // @stop sim.rk4.d1
  const Real6 d2 = accel2(f, y2d, sim);                     // @stop sim.rk4.d2

  // 5. The new row: the weighted mean (1, 2, 2, 1) / 6 of the four slopes.
  StepResult next;
  next.y1 = (((((r.V1 + (2_r * V1b)) + (2_r * V1c)) + V1d) * h) / 6_r) + r.y1;  // @stop sim.rk4.y1
  next.V1 = (((((a1 + (2_r * b1)) + (2_r * c1)) + d1) * h) / 6_r) + r.V1;       // @stop sim.rk4.V1
  next.y2 = (((((r.V2 + (2_r * V2b)) + (2_r * V2c)) + V2d) * h) / 6_r) + r.y2;  // @stop sim.rk4.y2
  next.V2 = (((((a2 + (2_r * b2)) + (2_r * c2)) + d2) * h) / 6_r) + r.V2;       // @stop sim.rk4.V2
  return next;
}

}  // namespace simulation
