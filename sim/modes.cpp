#include "sim/modes.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "numtext/widefloat.h"

namespace vibmodes {

namespace {

using numtext::wide::Quad;
using Matrix2 = Eigen::Matrix2d;
using Matrix4 = Eigen::Matrix4d;

constexpr double kTwoPi = 2 * std::numbers::pi;

// A complex number in quadruple precision (std::complex is not made for the quadruple
// type): what the roots and the response are formed in, so that every build, WebAssembly
// too, rounds the same values to the same doubles.
struct Wide {
  Quad re = 0, im = 0;
};
Wide operator+(Wide a, Wide b) { return {a.re + b.re, a.im + b.im}; }
Wide operator-(Wide a, Wide b) { return {a.re - b.re, a.im - b.im}; }
Wide operator*(Wide a, Wide b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
Wide operator/(Wide a, Wide b) {
  const Quad scale = b.re * b.re + b.im * b.im;
  return {(a.re * b.re + a.im * b.im) / scale, (a.im * b.re - a.re * b.im) / scale};
}
Quad magnitudeSquared(Wide a) { return a.re * a.re + a.im * a.im; }
Complex narrowed(Wide a) { return Complex(static_cast<double>(a.re), static_cast<double>(a.im)); }
Wide widened(Complex a) { return {Quad(a.real()), Quad(a.imag())}; }

struct RuleName {
  Rule rule;
  std::string_view name;
};
constexpr RuleName kRuleNames[] = {
    {Rule::euler, "euler"},     {Rule::heun, "heun"},
    {Rule::rk4, "rk4"},         {Rule::symplectic, "symplectic"},
    {Rule::newmark, "newmark"}, {Rule::newmarkLinear, "newmark-linear"}};

// --- The model's matrices ---------------------------------------------------------------

Matrix2 massMatrix(const Model& m) { return (Matrix2() << m.m1, 0, 0, m.m2).finished(); }
Matrix2 stiffnessMatrix(const Model& m) {
  return (Matrix2() << m.k1, -m.k1, -m.k1, m.k1 + m.k2).finished();
}
Matrix2 dampingMatrix(const Model& m) { return (Matrix2() << m.c, -m.c, -m.c, m.c).finished(); }

// A = [0 I; -M^-1 K  -M^-1 C], in the precision asked for.
template <typename Scalar>
Eigen::Matrix<Scalar, 4, 4> firstOrderMatrix(const Model& m) {
  const Scalar m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2, c = m.c;
  Eigen::Matrix<Scalar, 4, 4> a = Eigen::Matrix<Scalar, 4, 4>::Zero();
  a(0, 2) = 1;
  a(1, 3) = 1;
  a(2, 0) = -k1 / m1;
  a(2, 1) = k1 / m1;
  a(2, 2) = -c / m1;
  a(2, 3) = c / m1;
  a(3, 0) = k1 / m2;
  a(3, 1) = -(k1 + k2) / m2;
  a(3, 2) = c / m2;
  a(3, 3) = -c / m2;
  return a;
}

// The characteristic quartic det(l^2 M + l C + K), its coefficients from l^0 up.
std::array<Quad, 5> characteristicQuartic(const Model& m) {
  const Quad m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2, c = m.c;
  return {k1 * k2, c * k2, m1 * (k1 + k2) + m2 * k1, c * (m1 + m2), m1 * m2};
}

// Newton's steps on the quartic from an eigenvalue of A, each kept only while it brings
// the quartic's value down: the root to well below the last place of a double.
Complex polishedRoot(const std::array<Quad, 5>& p, Complex start) {
  const auto valueAndSlope = [&](Wide z) {
    Wide value{p[4], 0}, slope{0, 0};
    for (int i = 3; i >= 0; --i) {
      slope = slope * z + value;
      value = value * z + Wide{p[static_cast<std::size_t>(i)], 0};
    }
    return std::pair{value, slope};
  };
  Wide x = widened(start);
  auto [value, slope] = valueAndSlope(x);
  for (int iteration = 0; iteration < 40 && magnitudeSquared(slope) > 0; ++iteration) {
    const Wide next = x - value / slope;
    const auto [nextValue, nextSlope] = valueAndSlope(next);
    if (!(magnitudeSquared(nextValue) < magnitudeSquared(value))) break;
    x = next;
    value = nextValue;
    slope = nextSlope;
  }
  return narrowed(x);
}

bool byMagnitude(const Complex& a, const Complex& b) {
  if (magnitude(a) != magnitude(b)) return magnitude(a) < magnitude(b);
  return a.imag() > b.imag();
}

// --- The rules' amplification ----------------------------------------------------------

// R(z) of a Runge-Kutta rule: G = R(h A), so G's eigenvalues are R(h lambda).
Complex rungeKuttaFactor(Rule rule, Complex z) {
  switch (rule) {
    case Rule::euler:
      return 1.0 + z;
    case Rule::heun:
      return 1.0 + z + z * z / 2.0;
    default:
      return 1.0 + z + z * z / 2.0 + z * z * z / 6.0 + z * z * z * z / 24.0;
  }
}

// Newmark's rule with gamma and beta on M a + C v + K y = 0: the acceleration at the start
// from the state, at the end from (M + gamma h C + beta h^2 K) a' = -C v* - K y*, with the
// predictions v* = v + (1 - gamma) h a and y* = y + h v + (1/2 - beta) h^2 a; then
// y' = y* + beta h^2 a' and v' = v* + gamma h a'.
Matrix4 newmarkMatrix(const Model& m, double h, double gamma, double beta) {
  const Matrix2 M = massMatrix(m), K = stiffnessMatrix(m), C = dampingMatrix(m);
  const Matrix2 I = Matrix2::Identity();
  const Matrix2 Minv = M.inverse();
  // a = Ay y + Av v
  const Matrix2 Ay = -Minv * K, Av = -Minv * C;
  // y* and v*, on (y, v)
  const Matrix2 yPredY = I + (0.5 - beta) * h * h * Ay, yPredV = h * I + (0.5 - beta) * h * h * Av;
  const Matrix2 vPredY = (1 - gamma) * h * Ay, vPredV = I + (1 - gamma) * h * Av;
  const Matrix2 S = M + gamma * h * C + beta * h * h * K;
  const Matrix2 Sinv = S.inverse();
  const Matrix2 aEndY = -Sinv * (C * vPredY + K * yPredY);
  const Matrix2 aEndV = -Sinv * (C * vPredV + K * yPredV);
  Matrix4 g;
  g.topLeftCorner<2, 2>() = yPredY + beta * h * h * aEndY;
  g.topRightCorner<2, 2>() = yPredV + beta * h * h * aEndV;
  g.bottomLeftCorner<2, 2>() = vPredY + gamma * h * aEndY;
  g.bottomRightCorner<2, 2>() = vPredV + gamma * h * aEndV;
  return g;
}

// Semi-implicit Euler: v' = v + h a(y, v), then y' = y + h v'.
Matrix4 symplecticMatrix(const Model& m, double h) {
  const Matrix2 Minv = massMatrix(m).inverse();
  const Matrix2 B = Minv * stiffnessMatrix(m), D = Minv * dampingMatrix(m);
  const Matrix2 I = Matrix2::Identity();
  Matrix4 g;
  g.topLeftCorner<2, 2>() = I - h * h * B;
  g.topRightCorner<2, 2>() = h * (I - h * D);
  g.bottomLeftCorner<2, 2>() = -h * B;
  g.bottomRightCorner<2, 2>() = I - h * D;
  return g;
}

// Whether G's eigenvalues are a function of h lambda (the rule is one of A).
bool isFunctionOfA(Rule rule) { return rule != Rule::symplectic && rule != Rule::newmarkLinear; }

// G's eigenvalue for h lambda, for the rules that are functions of A.
Complex factorOf(Rule rule, Complex z) {
  if (rule == Rule::newmark) {
    // The trapezoidal rule, (1 + z/2) / (1 - z/2), divided in quadruple precision.
    return narrowed(widened(1.0 + z / 2.0) / widened(1.0 - z / 2.0));
  }
  return rungeKuttaFactor(rule, z);
}

// G's eigenvalues, each paired with the eigenvalue lambda of A whose exp(h lambda) is
// nearest (greedily, the nearest pair first).
std::array<Complex, 4> pairedEigenvalues(const Matrix4& g, const std::array<Complex, 4>& lambda,
                                         double h) {
  const Eigen::EigenSolver<Matrix4> solver(g, false);
  std::array<Complex, 4> mu;
  for (int k = 0; k < 4; ++k) mu[static_cast<std::size_t>(k)] = solver.eigenvalues()(k);
  std::array<Complex, 4> paired{};
  std::array<bool, 4> lambdaTaken{}, muTaken{};
  for (int round = 0; round < 4; ++round) {
    double best = std::numeric_limits<double>::infinity();
    std::size_t bestLambda = 0, bestMu = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      for (std::size_t j = 0; j < 4; ++j) {
        if (lambdaTaken[i] || muTaken[j]) continue;
        const double distance = std::abs(mu[j] - std::exp(h * lambda[i]));
        if (!(distance >= best)) {
          best = distance;
          bestLambda = i;
          bestMu = j;
        }
      }
    }
    lambdaTaken[bestLambda] = muTaken[bestMu] = true;
    paired[bestLambda] = mu[bestMu];
  }
  return paired;
}

// The polynomial coefficients from z^0 up.
using Quadratic = std::array<double, 3>;
using Quartic = std::array<double, 5>;

Quartic product(const Quadratic& a, const Quadratic& b) {
  Quartic p{};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) p[i + j] += a[i] * b[j];
  }
  return p;
}

// Whether every root of the real quartic lies strictly left of the imaginary axis, by
// Hurwitz's conditions: its coefficients of one sign, and a1 (a3 a2 - a4 a1) - a3^2 a0 > 0.
bool rootsInLeftHalfPlane(Quartic a) {
  if (a[4] < 0) {
    for (double& x : a) x = -x;
  }
  for (const double x : a) {
    if (!(x > 0)) return false;
  }
  return a[1] * (a[3] * a[2] - a[4] * a[1]) - a[3] * a[3] * a[0] > 0;
}

// Semi-implicit Euler and Newmark's rules on y alone take two steps: mu^2 P + mu Q + R = 0
// with, for semi-implicit Euler, P = M, Q = -2M + h^2 K + h C, R = M - h C, and for Newmark's
// rule with gamma and beta P = M + gamma h C + beta h^2 K, Q = -2M + (1 - 2 gamma) h C +
// (1/2 - 2 beta + gamma) h^2 K, R = M - (1 - gamma) h C + (1/2 + beta - gamma) h^2 K. With
// mu = (1 + z) / (1 - z), which takes the inside of the unit circle to the left half-plane,
// (1 - z)^2 (mu^2 P + mu Q + R) = (P + Q + R) + 2 (P - R) z + (P - Q + R) z^2, that is
// h^2 K + 2 (h C + e1 h^2 K) z + (4 M + e2 h C + e3 h^2 K) z^2, formed without the
// cancellation of the form in mu (whose roots all crowd at 1 for a small h). Its
// determinant, a quartic in z, has its roots left of the axis exactly when G's eigenvalues
// lie inside the unit circle.
Quartic twoStepQuartic(Rule rule, const Model& m, double h) {
  double e1 = 0, e2 = -2, e3 = -1;  // semi-implicit Euler
  if (rule != Rule::symplectic) {
    const double gamma = 0.5, beta = rule == Rule::newmark ? 0.25 : 1.0 / 6;
    e1 = gamma - 0.5, e2 = 4 * gamma - 2, e3 = 4 * beta - 2 * gamma;
  }
  const double hc = h * m.c;
  const auto entry = [&](double mass, double damping, double stiffness) {
    const double hk = h * h * stiffness;
    return Quadratic{hk, 2 * (damping * hc + e1 * hk), 4 * mass + e2 * damping * hc + e3 * hk};
  };
  const Quadratic a11 = entry(m.m1, 1, m.k1), a22 = entry(m.m2, 1, m.k1 + m.k2);
  const Quadratic a12 = entry(0, -1, -m.k1);
  const Quartic diagonal = product(a11, a22), off = product(a12, a12);
  Quartic p{};
  for (std::size_t k = 0; k < 5; ++k) p[k] = diagonal[k] - off[k];
  return p;
}

// The quick test of the scan: |R(h lambda)| <= 1 for the rules that are functions of A,
// Hurwitz's test on the two-step polynomial for the others.
bool quicklyStable(Rule rule, const Model& m, const std::array<Complex, 4>& lambda, double h) {
  if (!isFunctionOfA(rule)) return rootsInLeftHalfPlane(twoStepQuartic(rule, m, h));
  for (const Complex& l : lambda) {
    if (!(std::norm(factorOf(rule, h * l)) <= 1)) return false;
  }
  return true;
}

double largestMagnitude(const std::array<Complex, 4>& values) {
  double largest = 0;
  for (const Complex& v : values) largest = std::max(largest, magnitude(v));
  return largest;
}

}  // namespace

double magnitude(Complex z) {
  const Quad re = z.real(), im = z.imag();
  return static_cast<double>(numtext::wide::sqrtOf(re * re + im * im));
}

std::string_view ruleName(Rule rule) {
  for (const RuleName& r : kRuleNames) {
    if (r.rule == rule) return r.name;
  }
  return "";
}

std::optional<Rule> ruleNamed(std::string_view name) {
  for (const RuleName& r : kRuleNames) {
    if (r.name == name) return r.rule;
  }
  return std::nullopt;
}

std::array<UndampedMode, 2> undampedModes(const Model& m) {
  // w^4 - S w^2 + P = 0 with S = k1 / m1 + (k1 + k2) / m2 and P = k1 k2 / (m1 m2); its
  // discriminant S^2 - 4 P is (k1 / m1 - (k1 + k2) / m2)^2 + 4 k1^2 / (m1 m2), a sum, so the
  // larger root is formed without cancellation and the smaller one as P over it.
  using numtext::wide::sqrtOf;
  const Quad m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2;
  const Quad a = k1 / m1, b = (k1 + k2) / m2;
  const Quad discriminant = (a - b) * (a - b) + 4 * (k1 / m1) * (k1 / m2);
  const Quad larger = (a + b + sqrtOf(discriminant)) / 2;
  const Quad smaller = (k1 / m1) * (k2 / m2) / larger;
  std::array<UndampedMode, 2> modes{};
  const std::array<Quad, 2> squares = {smaller, larger};
  for (std::size_t i = 0; i < 2; ++i) {
    const Quad w2 = squares[i];
    // y2 / y1 from the row of K - w^2 M with the less cancelling difference:
    // (k1 - w^2 m1) y1 = k1 y2, or k1 y1 = (k1 + k2 - w^2 m2) y2.
    const Quad first = 1 - w2 * m1 / k1, second = 1 - w2 * m2 / (k1 + k2);
    const bool firstRow = numtext::wide::fabsOf(first) >= numtext::wide::fabsOf(second);
    const Quad shape = firstRow ? first : k1 / ((k1 + k2) * second);
    const double omega = static_cast<double>(sqrtOf(w2));
    modes[i] = UndampedMode{omega, omega / kTwoPi, kTwoPi / omega, static_cast<double>(shape)};
  }
  return modes;
}

std::array<Complex, 4> eigenvalues(const Model& m) {
  // Eigen's eigenvalues of A, then each root polished on the quartic in quadruple
  // precision; a pair's second member is the conjugate of its first.
  const Eigen::EigenSolver<Matrix4> solver(firstOrderMatrix<double>(m), false);
  const std::array<Quad, 5> quartic = characteristicQuartic(m);
  std::array<Complex, 4> roots{};
  for (int k = 0; k < 4; ++k) {
    const Complex start = solver.eigenvalues()(k);
    if (start.imag() < 0) continue;
    roots[static_cast<std::size_t>(k)] = polishedRoot(quartic, start);
  }
  for (int k = 0; k < 4; ++k) {
    const Complex start = solver.eigenvalues()(k);
    if (start.imag() >= 0) continue;
    for (int j = 0; j < 4; ++j) {
      if (solver.eigenvalues()(j) == std::conj(start)) {
        roots[static_cast<std::size_t>(k)] = std::conj(roots[static_cast<std::size_t>(j)]);
      }
    }
  }
  std::sort(roots.begin(), roots.end(), byMagnitude);
  return roots;
}

std::array<DampedMode, 2> dampedModes(const Model& m) {
  const std::array<Complex, 4> lambda = eigenvalues(m);
  std::vector<DampedMode> modes;
  std::vector<Complex> reals;
  for (const Complex& l : lambda) {
    if (l.imag() > 0) {
      const double size = magnitude(l);
      modes.push_back(DampedMode{true, {l, std::conj(l)}, size, l.imag(), -l.real() / size});
    } else if (l.imag() == 0) {
      reals.push_back(l);
    }
  }
  // Real eigenvalues come two to an overdamped mode, the slower ones together.
  for (std::size_t i = 0; i + 1 < reals.size(); i += 2) {
    const double l1 = reals[i].real(), l2 = reals[i + 1].real();
    const double natural = std::sqrt(l1 * l2);
    modes.push_back(
        DampedMode{false, {reals[i], reals[i + 1]}, natural, 0, -(l1 + l2) / (2 * natural)});
  }
  std::sort(modes.begin(), modes.end(), [](const DampedMode& a, const DampedMode& b) {
    return a.naturalOmega < b.naturalOmega;
  });
  modes.resize(2);
  return {modes[0], modes[1]};
}

int modeOfEigenvalue(const Model& m, int k) {
  const Complex l = eigenvalues(m)[static_cast<std::size_t>(k)];
  const std::array<DampedMode, 2> modes = dampedModes(m);
  for (int i = 0; i < 2; ++i) {
    for (const Complex& member : modes[static_cast<std::size_t>(i)].lambda) {
      if (member == l) return i;
    }
  }
  return 0;
}

Response frequencyResponse(const Model& m, double omega) {
  // (K - w^2 M + i w C) (y1, y2) = (1, 0) by Cramer's rule, in quadruple precision: the
  // determinant loses digits to cancellation near the natural frequencies, which the
  // wider type keeps off the double result.
  using numtext::wide::atan2Of;
  using numtext::wide::sqrtOf;
  const Quad m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2, c = m.c, w = omega;
  const Wide a11{k1 - w * w * m1, w * c};
  const Wide a22{k1 + k2 - w * w * m2, w * c};
  const Wide a12{-k1, -(w * c)};
  const Wide determinant = a11 * a22 - a12 * a12;
  const Wide y1 = a22 / determinant;
  const Wide y2 = Wide{0, 0} - a12 / determinant;
  const auto motion = [&](Wide y) {
    return Motion{narrowed(y), static_cast<double>(sqrtOf(magnitudeSquared(y))),
                  static_cast<double>(atan2Of(y.im, y.re))};
  };
  return Response{motion(y1), motion(y2)};
}

double stepOf(const Model& m, std::int32_t n) { return m.Tmax / static_cast<double>(n); }

Eigen::Matrix4d amplificationMatrix(Rule rule, const Model& m, double h) {
  const Matrix4 hA = h * firstOrderMatrix<double>(m);
  const Matrix4 I = Matrix4::Identity();
  switch (rule) {
    case Rule::euler:
      return I + hA;
    case Rule::heun:
      return I + hA + hA * hA / 2;
    case Rule::rk4:
      return I + hA + hA * hA / 2 + hA * hA * hA / 6 + hA * hA * hA * hA / 24;
    case Rule::symplectic:
      return symplecticMatrix(m, h);
    case Rule::newmark:
      return newmarkMatrix(m, h, 0.5, 0.25);
    case Rule::newmarkLinear:
      return newmarkMatrix(m, h, 0.5, 1.0 / 6);
  }
  return I;
}

std::array<Complex, 4> amplificationEigenvalues(Rule rule, const Model& m, double h) {
  const std::array<Complex, 4> lambda = eigenvalues(m);
  if (!isFunctionOfA(rule)) return pairedEigenvalues(amplificationMatrix(rule, m, h), lambda, h);
  std::array<Complex, 4> mu{};
  for (std::size_t k = 0; k < 4; ++k) mu[k] = factorOf(rule, h * lambda[k]);
  return mu;
}

double spectralRadius(Rule rule, const Model& m, double h) {
  return largestMagnitude(amplificationEigenvalues(rule, m, h));
}

std::optional<std::int32_t> smallestStableN(Rule rule, const Model& m) {
  // From n = 32767 down to the first n where the rule is unstable, by the quick test; then
  // the limit held to the spectral radius itself, which decides at the limit.
  const std::array<Complex, 4> lambda = eigenvalues(m);
  const auto stable = [&](std::int32_t n) { return quicklyStable(rule, m, lambda, stepOf(m, n)); };
  const auto stableByRadius = [&](std::int32_t n) {
    return spectralRadius(rule, m, stepOf(m, n)) <= 1;
  };
  std::int32_t from = 1;
  for (std::int32_t n = kMostSteps; n >= 1; --n) {
    if (!stable(n)) {
      from = n + 1;
      break;
    }
  }
  while (from <= kMostSteps && !stableByRadius(from)) ++from;
  while (from > 1 && from <= kMostSteps && stableByRadius(from - 1) && !stable(from - 1)) --from;
  if (from > kMostSteps) return std::nullopt;
  return from;
}

ModeAccuracy modeAccuracy(Complex lambda, Complex mu, double h) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (lambda.imag() == 0) {
    const double T = 1 / magnitude(lambda);
    return ModeAccuracy{nan, std::pow(magnitude(mu), T / h), std::exp(lambda.real() * T)};
  }
  const double T = kTwoPi / std::abs(lambda.imag());
  // The rule's angle in one step, in quadruple precision (the same on every build).
  const double turn =
      std::abs(static_cast<double>(numtext::wide::atan2Of(Quad(mu.imag()), Quad(mu.real()))));
  const double rulePeriod = turn > 0 ? kTwoPi * h / turn : nan;
  return ModeAccuracy{rulePeriod / T - 1, std::pow(magnitude(mu), T / h),
                      std::exp(lambda.real() * T)};
}

}  // namespace vibmodes
