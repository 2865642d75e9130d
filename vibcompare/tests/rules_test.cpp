// The step rules beside the programs' two against textbook double-precision versions of
// the same rules, written from the equations M y'' + C y' + K y = F(t) rather than from
// accel1 and accel2: over the 400 or 401 steps of models of everyday sizes the 6-byte rows agree
// with them to the 6-byte rounding (1e-9 of the motion's size).
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <array>
#include <cmath>
#include <random>
#include <string>

#include "numtext/real6.h"
#include "numtext/tokens.h"
#include "sim/model.h"
#include "sim/steppers.h"

namespace {

using numtext::Real6;
using numtext::operator""_r;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using Vec2 = Eigen::Vector2d;
using Mat2 = Eigen::Matrix2d;

// Holds the matrices in doubles, filled from constants already rounded to 6 bytes, so that the two
// sides of the comparison differ by the arithmetic of the steps and not by their data.
struct Textbook {
  Mat2 M, C, K;
  double m1g, omega, halfTmax, h;

  // The force acts on the first mass alone. The comparison is strict: at t equal to halfTmax it is
  // already off, so a time one rounding away from that value could switch it a whole stage earlier
  // or later.
  Vec2 force(double t) const { return Vec2(t < halfTmax ? m1g * std::sin(omega * t) : 0, 0); }
  Vec2 accel(const Vec2& y, const Vec2& v, double t) const {
    return M.inverse() * (force(t) - C * v - K * y);
  }
};

Textbook textbookOf(const SimConstants& s) {
  const double k1 = s.k1.toDouble(), k2 = s.k2.toDouble(), c = s.c.toDouble();
  Textbook b;
  b.M << s.m1.toDouble(), 0, 0, s.m2.toDouble();
  // The damper sits between the masses: each row sums to zero, so equal velocities give no damping
  // force. K differs only by k2, which ties the second mass to the ground.
  b.C << c, -c, -c, c;
  b.K << k1, -k1, -k1, k1 + k2;
  b.m1g = s.m1.toDouble() * s.g.toDouble();
  b.omega = s.omega.toDouble();
  b.halfTmax = s.halfTmax.toDouble();
  b.h = s.h.toDouble();
  return b;
}

struct Point {
  Vec2 y, v;
  double t;
};

// tm and te: the times of the step's middle and end as the rule forms them in 6 bytes, so
// that the force's switch falls alike.
Point rk4(const Textbook& b, const Point& p, double tm, double te) {
  const double h = b.h;
  const auto f = [&](const Vec2& y, const Vec2& v, double t) {
    return std::pair<Vec2, Vec2>{v, b.accel(y, v, t)};
  };
  const auto [k1y, k1v] = f(p.y, p.v, p.t);
  // Both middle stages take the caller's tm and the last takes te. Forming p.t + h / 2 in doubles
  // here could land on the other side of the force's switch.
  const auto [k2y, k2v] = f(p.y + h / 2 * k1y, p.v + h / 2 * k1v, tm);
  const auto [k3y, k3v] = f(p.y + h / 2 * k2y, p.v + h / 2 * k2v, tm);
  const auto [k4y, k4v] = f(p.y + h * k3y, p.v + h * k3v, te);
  return {p.y + h / 6 * (k1y + 2 * k2y + 2 * k3y + k4y),
          p.v + h / 6 * (k1v + 2 * k2v + 2 * k3v + k4v), te};
}

Point symplectic(const Textbook& b, const Point& p, double te) {
  // The order matters: the new velocity comes from the old state, and the new position then uses
  // that new velocity. With p.v in the next line this would be plain Euler.
  const Vec2 v = p.v + b.h * b.accel(p.y, p.v, p.t);
  return {p.y + b.h * v, v, te};
}

Point newmark(const Textbook& b, const Point& p, double te, double beta) {
  const double h = b.h, gamma = 0.5;
  const Vec2 a0 = b.accel(p.y, p.v, p.t);
  // The part of the step known beforehand; a1 supplies the rest. With beta = 0.25 the position
  // takes h * h / 4 of a0 here and h * h / 4 of a1 at the end.
  const Vec2 yStar = p.y + h * p.v + h * h * (0.5 - beta) * a0;
  const Vec2 vStar = p.v + h * (1 - gamma) * a0;
  const Mat2 A = b.M + gamma * h * b.C + beta * h * h * b.K;
  // Putting y = yStar + beta h h a1 and v = vStar + gamma h a1 into the equation of motion at te
  // leaves this linear system for a1.
  const Vec2 a1 = A.partialPivLu().solve(b.force(te) - b.C * vStar - b.K * yStar);
  return {yStar + beta * h * h * a1, vStar + gamma * h * a1, te};
}

Point textbookStep(std::string_view rule, const Textbook& b, const Point& p, double tm, double te) {
  if (rule == "rk4") return rk4(b, p, tm, te);
  if (rule == "symplectic") return symplectic(b, p, te);
  if (rule == "newmark") return newmark(b, p, te, 0.25);
  // Every other name lands here, with beta = 1/6 for newmark-linear. A rule added to the test's
  // list needs its own branch above, or it is compared with this one.
  return newmark(b, p, te, 1.0 / 6);
}

// Goes through six significant digits and the token reader. Both sides start from the resulting
// Real6, so the digits cut off here never count as an error. The text must be one the reader
// accepts, since the result is dereferenced unchecked.
Real6 real(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6g", x);
  return *numtext::convertRealToken(text);
}

TEST(StepRules, AreTheTextbookRulesToTheRounding) {
  // With a fixed seed, adding or reordering a draw below changes all the models after it.
  std::mt19937_64 draw(29);
  const auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(draw);
  };
  for (int model = 0; model < 12; ++model) {
    SimInput in;
    in.m1 = real(uniform(0.2, 5));
    in.m2 = real(uniform(0.2, 5));
    in.d1 = real(uniform(0.02, 0.5));
    in.d2 = real(uniform(0.02, 0.5));
    in.y10 = real(uniform(-0.1, 0.1));
    in.y20 = real(uniform(-0.1, 0.1));
    in.V10 = real(uniform(-1, 1));
    in.V20 = real(uniform(-1, 1));
    in.n = static_cast<std::int16_t>(model % 2 == 0 ? 400 : 401);  // odd: Tmax / 2 mid-step
    const SimConstants sim = simulation::deriveConstants(in, real(uniform(0.1, 3)));
    const Textbook book = textbookOf(sim);
    for (std::string_view rule : {"rk4", "symplectic", "newmark", "newmark-linear"}) {
      const simulation::Stepper& stepper = *simulation::findStepper(rule);
      SimState r{Real6(), in.y10, in.y20, in.V10, in.V20};
      Point p{Vec2(in.y10.toDouble(), in.y20.toDouble()),
              Vec2(in.V10.toDouble(), in.V20.toDouble()), 0};
      // The floor of 1e-3 keeps the tolerance from shrinking to nothing for a motion close to
      // zero.
      double size = 1e-3, worst = 0;
      for (int i = 0; i < in.n; ++i) {
        // Both times must be taken before r moves on, as they belong to the step that starts at
        // r.t.
        const double tm = (r.t + sim.h / 2_r).toDouble();
        const double te = (r.t + sim.h).toDouble();  // the driver adds t up in 6 bytes too
        const simulation::StepResult next = stepper.step(r, sim);
        r = SimState{r.t + sim.h, next.y1, next.y2, next.V1, next.V2};
        // The textbook point runs on from its own last value and is never reset to r, so the bound
        // covers the differences added up over the whole run.
        p = textbookStep(rule, book, p, tm, te);
        const std::array<double, 4> got = {r.y1.toDouble(), r.y2.toDouble(), r.V1.toDouble(),
                                           r.V2.toDouble()};
        const std::array<double, 4> want = {p.y(0), p.y(1), p.v(0), p.v(1)};
        for (std::size_t q = 0; q < 4; ++q) {
          // One size serves all four quantities: with a largest velocity of 2, a displacement may
          // also be off by 2e-9.
          size = std::max(size, std::abs(want[q]));
          worst = std::max(worst, std::abs(got[q] - want[q]));
        }
      }
      EXPECT_LE(worst, 1e-9 * size) << rule << " on model " << model;
    }
  }
}

}  // namespace
