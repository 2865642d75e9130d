#include "vibcompare/exact.h"

#include <Eigen/Dense>
#include <cmath>
#include <cstdint>
#include <unsupported/Eigen/MatrixFunctions>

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
  }
}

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

}  // namespace vibcompare
