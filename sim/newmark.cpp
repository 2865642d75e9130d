// Newmark's method with gamma = 1/2 in the suite's 6-byte arithmetic (docs/model.md).
//
// With p = gamma h and q = beta h^2, the end of the step is
//   y = y* + q a,  V = V* + p a,  y* = y + h V + (h^2 / 2 - q) a0,  V* = V + (h - p) a0,
// where a0 are the accelerations at row i and a those at the end, which satisfy the
// equations of motion there: a = accel(y*, V*) - (p C + q K) a / M, that is the 2x2 system
//   (1 + s1) a1 -        s1 a2 = r1       s1 = (p c + q k1) / m1
//       -s2 a1 + (1 + s2 + u2) a2 = r2     s2 = (p c + q k1) / m2,  u2 = (q k2) / m2
// with r = (accel1, accel2) at (y*, V*, t + h), solved by Cramer's rule.
#include "numtext/real6.h"
#include "numtext/tokens.h"
#include "sim/morerules.h"

namespace simulation {

using numtext::operator""_r;

namespace {

StepResult newmark(const SimState& r, const SimConstants& sim, Real6 beta) {
  const Real6 h = sim.h;
  Forces f;
  // 1. Accelerations at row i.
  const Real6 a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f);  // @stop sim.newmark.a1
  const Real6 a2 = accel2(f, r.y2, sim);                         // @stop sim.newmark.a2

  // 2. The weights of the end's accelerations, p = gamma h and q = beta h^2, and what the
  // start's accelerations give: h^2 / 2 - q for the positions, h - p for the velocities.
  const Real6 p = h / 2_r;                   // @stop sim.newmark.p
  const Real6 q = (h * h) * beta;            // @stop sim.newmark.q
  const Real6 qStart = ((h * h) / 2_r) - q;  // @stop sim.newmark.qStart
  const Real6 pStart = h - p;                // @stop sim.newmark.pStart

  // 3. The predicted state at the end of the step.
  const Real6 y1s = ((h * r.V1) + r.y1) + (qStart * a1);  // @stop sim.newmark.y1s
  const Real6 y2s = ((h * r.V2) + r.y2) + (qStart * a2);  // @stop sim.newmark.y2s
  const Real6 V1s = (pStart * a1) + r.V1;                 // @stop sim.newmark.V1s
  const Real6 V2s = (pStart * a2) + r.V2;                 // @stop sim.newmark.V2s
  const Real6 te = r.t + h;                               // @stop sim.newmark.te

  // 4. The right-hand side at the predicted state.
  const Real6 r1 = accel1(y1s, y2s, V1s, V2s, te, sim, f);  // @stop sim.newmark.r1
  const Real6 r2 = accel2(f, y2s, sim);                     // @stop sim.newmark.r2

  // 5. The 2x2 system for the end's accelerations, solved by Cramer's rule.
  const Real6 coupling = (p * sim.c) + (q * sim.k1);  // @stop sim.newmark.coupling
  const Real6 s1 = coupling / sim.m1;                 // @stop sim.newmark.s1
  const Real6 s2 = coupling / sim.m2;                 // @stop sim.newmark.s2
  const Real6 u2 = (q * sim.k2) / sim.m2;             // @stop sim.newmark.u2
  const Real6 A11 = 1_r + s1;                         // @stop sim.newmark.A11
  const Real6 A22 = (1_r + s2) + u2;                  // @stop sim.newmark.A22
  const Real6 det = (A11 * A22) - (s1 * s2);          // @stop sim.newmark.det
  const Real6 e1 = ((r1 * A22) + (s1 * r2)) / det;    // @stop sim.newmark.e1
  const Real6 e2 = ((A11 * r2) + (s2 * r1)) / det;    // @stop sim.newmark.e2

  // 6. The new row.
  StepResult next;
  next.y1 = (q * e1) + y1s;  // @stop sim.newmark.y1
  next.V1 = (p * e1) + V1s;  // @stop sim.newmark.V1
  next.y2 = (q * e2) + y2s;  // @stop sim.newmark.y2
  next.V2 = (p * e2) + V2s;  // @stop sim.newmark.V2
  return next;
}

}  // namespace

// beta = 1/4: the average of the accelerations at both ends over the step.
StepResult newmarkStep(const SimState& r, const SimConstants& sim) {
  return newmark(r, sim, 0.25_r);
}

// beta = 1/6: the acceleration linear over the step.
StepResult newmarkLinearStep(const SimState& r, const SimConstants& sim) {
  return newmark(r, sim, 1_r / 6_r);
}

}  // namespace simulation
