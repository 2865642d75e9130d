// The modes of the two-mass model, their damping, its frequency response and the stability
// of the step rules on it: pure functions of the model in double (sim/exactmodel.h), each
// with its contract beside it. With
//
//   M = [m1 0; 0 m2]   K = [k1 -k1; -k1 k1+k2]   C = [c -c; -c c]
//
// the free motion is M y'' + C y' + K y = 0, or z' = A z for z = (y1, y2, V1, V2) with
// A = [0 I; -M^-1 K  -M^-1 C]. The damper acts between the masses only, so C is not a
// combination of M and K: the damped modes come from the complex eigenvalues of A, not
// from the undamped mode shapes. docs/model.md writes every formula out.
#pragma once

#include <Eigen/Core>
#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/exactmodel.h"

namespace vibmodes {

using Complex = std::complex<double>;
using simulation::Model;

// --- The step rules -------------------------------------------------------------------

// euler: explicit Euler. heun: Heun's predictor-corrector. rk4: the classical fourth-order
// Runge-Kutta rule. symplectic: semi-implicit Euler (the velocities first, then the
// positions with the new velocities). newmark: Newmark's average acceleration (gamma 1/2,
// beta 1/4). newmarkLinear: Newmark's linear acceleration (gamma 1/2, beta 1/6).
enum class Rule { euler, heun, rk4, symplectic, newmark, newmarkLinear };

inline constexpr std::array<Rule, 6> kRules = {
    Rule::euler, Rule::heun, Rule::rk4, Rule::symplectic, Rule::newmark, Rule::newmarkLinear};

// The damping factors a study of the modes takes unless told: the three programs'.
inline constexpr std::string_view kDefaultDampings = "2,0.5,1";

// The rule's name on the command line and in the files: "euler", ..., "newmark-linear".
std::string_view ruleName(Rule rule);

// The rule of a name, or none.
std::optional<Rule> ruleNamed(std::string_view name);

// |z|, formed in quadruple precision: the same double on every build (the C libraries'
// hypot differ in the last place).
double magnitude(Complex z);

// The step counts of the runs: 1 to 32767 (n is kept in 16 bits).
inline constexpr std::int32_t kMostSteps = 32767;

// --- The undamped modes ---------------------------------------------------------------

struct UndampedMode {
  double omega;   // natural circular frequency, rad/s
  double hertz;   // omega / 2 pi
  double period;  // 2 pi / omega, s
  double shape;   // y2 / y1 of the mode
};

// The two solutions of K v = omega^2 M v, by increasing omega (the roots of
// m1 m2 w^4 - (k1 m2 + (k1 + k2) m1) w^2 + k1 k2 = 0, each to a few units in the last
// place).
std::array<UndampedMode, 2> undampedModes(const Model& model);

// --- The damped modes -----------------------------------------------------------------

// The four eigenvalues of A: the roots of det(lambda^2 M + lambda C + K) =
// m1 m2 l^4 + c (m1 + m2) l^3 + (m1 (k1 + k2) + m2 k1) l^2 + c k2 l + k1 k2, by increasing
// |lambda|, of a conjugate pair the one with Im > 0 first.
std::array<Complex, 4> eigenvalues(const Model& model);

// One mode of the damped system: a conjugate pair of eigenvalues (underdamped, it
// oscillates) or two real ones (overdamped, it creeps back).
struct DampedMode {
  bool underdamped;
  std::array<Complex, 2> lambda;  // the pair, Im > 0 first; or the two real ones, slower first
  double naturalOmega;            // |lambda| of a pair; sqrt(l1 l2) of two real ones, rad/s
  double dampedOmega;             // Im lambda of a pair, rad/s; 0 when overdamped
  double zeta;                    // -Re(lambda) / |lambda|; -(l1 + l2) / (2 sqrt(l1 l2))
};

// The two modes of eigenvalues(model), by increasing natural frequency.
std::array<DampedMode, 2> dampedModes(const Model& model);

// The mode (0 or 1 of dampedModes) that the k-th of eigenvalues(model) belongs to.
int modeOfEigenvalue(const Model& model, int k);

// --- The frequency response -----------------------------------------------------------

// The steady response to a unit force e^(i omega t) on mass 1, in m/N:
// (y1, y2) = (K - omega^2 M + i omega C)^-1 (1, 0); the force's amplitude m1 g times it
// is the steady motion under the run's force. Each with its amplitude |y| (m/N) and its
// phase arg y (rad, -pi to pi) against the force.
struct Motion {
  Complex value;
  double amplitude, phase;
};
struct Response {
  Motion y1, y2;
};
Response frequencyResponse(const Model& model, double omega);

// --- The stability of the step rules -------------------------------------------------

// h = Tmax / n.
double stepOf(const Model& model, std::int32_t n);

// The matrix G of one step of the rule on the free system: z[i+1] = G z[i].
Eigen::Matrix4d amplificationMatrix(Rule rule, const Model& model, double h);

// The eigenvalues of G, the k-th the one of the k-th of eigenvalues(model) (for euler,
// heun, rk4 and newmark the rule's function of h lambda; for symplectic and
// newmark-linear G's eigenvalue nearest exp(h lambda)).
std::array<Complex, 4> amplificationEigenvalues(Rule rule, const Model& model, double h);

// The spectral radius of G: the rule is stable at h when it is at most 1.
double spectralRadius(Rule rule, const Model& model, double h);

// The smallest n (1 to 32767) from which on the rule is stable at h = Tmax / n (at that n
// and every larger one up to 32767), or none when it is unstable at n = 32767.
std::optional<std::int32_t> smallestStableN(Rule rule, const Model& model);

// How the rule renders one eigenvalue lambda of the free motion at h, against the exact
// factor exp(lambda t). For a pair (Im lambda > 0) over one damped period T = 2 pi / Im
// lambda; for a real eigenvalue over its time constant T = 1 / |lambda|.
struct ModeAccuracy {
  double periodError;  // the rule's period / T - 1 (NaN for a real eigenvalue, or when the
                       // rule's eigenvalue does not turn)
  double ruleGrowth;   // |mu|^(T / h): the rule's amplitude factor over T
  double exactGrowth;  // exp(Re(lambda) T)
};
ModeAccuracy modeAccuracy(Complex lambda, Complex mu, double h);

}  // namespace vibmodes
