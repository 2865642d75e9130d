#include "vibcompare/exact.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstdint>
#include <map>
#include <unsupported/Eigen/MatrixFunctions>

#include "platform/console.h"

namespace vibcompare {

namespace {

using Matrix = Eigen::Matrix<double, 6, 6>;
using Vector = Eigen::Matrix<double, 6, 1>;

// z = (y1, y2, V1, V2, sin(omega t), cos(omega t)).
Matrix systemMatrix(const Model& m, bool forceOn) {
  Matrix a = Matrix::Zero();
  a(0, 2) = 1;
  a(1, 3) = 1;
  a(2, 0) = -m.k1 / m.m1;
  a(2, 1) = m.k1 / m.m1;
  a(2, 2) = -m.c / m.m1;
  a(2, 3) = m.c / m.m1;
  a(2, 4) = forceOn ? (m.m1 * m.g) / m.m1 : 0;
  a(3, 0) = m.k1 / m.m2;
  a(3, 1) = -(m.k1 + m.k2) / m.m2;
  a(3, 2) = m.c / m.m2;
  a(3, 3) = -m.c / m.m2;
  a(4, 5) = m.omega;
  a(5, 4) = -m.omega;
  return a;
}

Matrix expOf(const Matrix& a, double t) { return (a * t).exp(); }

// Grid points between anchors.
constexpr std::int64_t kAnchorEvery = 64;

// The motion under one matrix at the times [first, last), from the state zBase at base.
void phase(const Matrix& a, double base, const Vector& zBase, const std::vector<double>& times,
           std::size_t first, std::size_t last, double step, std::vector<State>& out) {
  if (first >= last) return;
  const bool gridded = std::isfinite(step) && step > 0;
  const Matrix stepExp = gridded ? expOf(a, step) : Matrix::Identity();
  const double norm = a.cwiseAbs().rowwise().sum().maxCoeff();
  std::int64_t k = 0;  // the grid point held in z
  Vector z = zBase;
  for (std::size_t i = first; i < last; ++i) {
    const double t = times[i];
    Vector at;
    if (gridded) {
      const auto target = static_cast<std::int64_t>(std::llround((t - base) / step));
      if (target < k || target / kAnchorEvery != k / kAnchorEvery) {
        // A fresh anchor, then the grid points to the target.
        k = target - target % kAnchorEvery;
        z = expOf(a, static_cast<double>(k) * step) * zBase;
      }
      for (; k < target; ++k) z = stepExp * z;
      const double d = t - (base + static_cast<double>(k) * step);
      if (std::abs(d) * norm < 1e-3) {
        // exp(M d) z by its series: four terms leave less than (1e-3)^4 / 24.
        const Vector z1 = a * z * d;
        const Vector z2 = a * z1 * (d / 2);
        const Vector z3 = a * z2 * (d / 3);
        at = z + z1 + z2 + z3;
      } else {
        at = expOf(a, d) * z;
      }
    } else {
      at = expOf(a, t - base) * zBase;
    }
    out.push_back(State{at(0), at(1), at(2), at(3)});
    platform::pollBreak();  // the page's Stop reaches a long run here
  }
}

// The quadratic forms of the power of the force, F V1 = m1 g sin(omega t) V1 while it is
// on, and of the damper, c (V1 - V2)^2: each rate is z^T Q z.
Matrix forcePower(const Model& m, bool forceOn) {
  Matrix q = Matrix::Zero();
  if (forceOn) q(2, 4) = q(4, 2) = (m.m1 * m.g) / 2;
  return q;
}

Matrix damperPower(const Model& m) {
  Matrix q = Matrix::Zero();
  q(2, 2) = q(3, 3) = m.c;
  q(2, 3) = q(3, 2) = -m.c;
  return q;
}

// The integral over [0, d] of exp(A^T s) Q exp(A s), by one exponential of
// [[-A^T, Q], [0, A]] d: its lower right block is exp(A d), its upper right block
// exp(-A^T d) times the integral.
Matrix integralForm(const Matrix& a, const Matrix& q, double d) {
  Eigen::Matrix<double, 12, 12> big = Eigen::Matrix<double, 12, 12>::Zero();
  big.topLeftCorner<6, 6>() = -a.transpose();
  big.topRightCorner<6, 6>() = q;
  big.bottomRightCorner<6, 6>() = a;
  const Eigen::Matrix<double, 12, 12> e = (big * d).exp();
  return e.bottomRightCorner<6, 6>().transpose() * e.topRightCorner<6, 6>();
}

// The work of the force and the energy of the damper over spans of one phase, from the
// state at the span's start; the forms of each span length are made once.
class SpanEnergy {
 public:
  SpanEnergy(const Model& m, bool forceOn)
      : a_(systemMatrix(m, forceOn)), force_(forcePower(m, forceOn)), damper_(damperPower(m)) {}

  // The state at the end of the span, with W and D added up.
  Vector span(const Vector& z, double d, Energy& sum) {
    auto found = forms_.find(d);
    if (found == forms_.end()) {
      found = forms_
                  .emplace(d, Forms{integralForm(a_, force_, d), integralForm(a_, damper_, d),
                                    expOf(a_, d)})
                  .first;
    }
    const Forms& f = found->second;
    sum.W += z.dot(f.force * z);
    sum.D += z.dot(f.damper * z);
    return f.exp * z;
  }

 private:
  struct Forms {
    Matrix force, damper, exp;
  };
  Matrix a_, force_, damper_;
  std::map<double, Forms> forms_;
};

}  // namespace

std::vector<State> exactMotion(const Model& model, const std::vector<double>& times, double step) {
  std::vector<State> out;
  out.reserve(times.size());
  const double half = model.Tmax / 2;
  Vector z0;
  z0 << model.y10, model.y20, model.V10, model.V20, 0, 1;
  const Matrix on = systemMatrix(model, true);
  const Matrix off = systemMatrix(model, false);

  // The force acts while t < Tmax / 2 (a negative span, from a negative n, has no such t).
  std::size_t split = 0;
  while (split < times.size() && times[split] < half) ++split;
  if (split > 0) {
    phase(on, times[0], expOf(on, times[0]) * z0, times, 0, split, step, out);
  }
  if (split < times.size()) {
    // The state where the force ends, then at the first time without it: the grid of the
    // second phase starts there, on the table's times.
    const Vector zHalf = half > 0 ? Vector(expOf(on, half) * z0) : z0;
    const double start = half > 0 ? half : 0;
    const Vector zFirst = expOf(off, times[split] - start) * zHalf;
    phase(off, times[split], zFirst, times, split, times.size(), step, out);
  }
  return out;
}

double energyOf(const Model& m, const State& s) {
  const double spring1 = s.y1 - s.y2;
  return (m.m1 * s.V1 * s.V1 + m.m2 * s.V2 * s.V2 + m.k1 * spring1 * spring1 + m.k2 * s.y2 * s.y2) /
         2;
}

std::vector<Energy> exactEnergy(const Model& model, const std::vector<double>& times,
                                const std::vector<State>& states) {
  std::vector<Energy> out;
  out.reserve(states.size());
  const double half = model.Tmax / 2;
  SpanEnergy on(model, true), off(model, false);
  Energy sum{0, 0, 0};
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (i > 0) {
      // The span from the time before, from its exact state (sin and cos of omega t too).
      const State& s = states[i - 1];
      const double t0 = times[i - 1], t1 = times[i];
      Vector z;
      z << s.y1, s.y2, s.V1, s.V2, std::sin(model.omega * t0), std::cos(model.omega * t0);
      if (t1 <= half) {
        on.span(z, t1 - t0, sum);
      } else if (t0 >= half) {
        off.span(z, t1 - t0, sum);
      } else {
        off.span(on.span(z, half - t0, sum), t1 - half, sum);
      }
    }
    out.push_back(Energy{energyOf(model, states[i]), sum.W, sum.D});
  }
  return out;
}

}  // namespace vibcompare
