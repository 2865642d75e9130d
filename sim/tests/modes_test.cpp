// The modes core against closed forms and independent computations: the undamped modes of
// the example, the eigenvalues as roots of the quartic and as Eigen's eigenvalues of A, the
// frequency response against a direct complex solve, each rule's amplification matrix
// against one step of the rule written out here, and the smallest stable n against long
// free runs: of the rules written out here in double, and of every rule of the
// simulations' table of steppers in 6-byte reals.
#include "sim/modes.h"

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "numtext/tokens.h"
#include "sim/model.h"
#include "sim/steppers.h"
#include "study/numbertext.h"

namespace {

using simulation::Model;
using vibmodes::Complex;
using vibmodes::Rule;

// The model of dan.txt's numbers as the runs hold them.
Model modelOf(double m1, double m2, double d1, double d2, double factor) {
  const double g = 9.8;
  const double k1 = m1 * g / d1, k2 = (m1 + m2) * g / d2;
  const double omega = std::sqrt((k1 + k2) / (m1 + m2));
  const double c = factor * (m1 + m2) * g / ((d1 + d2) * omega);
  const double T1 = std::sqrt(m1 / k1) * 6.28, T2 = std::sqrt(m2 / k2) * 6.28;
  return Model{m1, m2, g, k1, k2, c, omega, 3 * std::max(T1, T2), 0, 0, 0, 0};
}

const Model kExample = modelOf(1, 1, 0.098, 0.196, 1);

// How many random models a stability test takes: `count`, times VIB_MODES_TEST_SCALE in the
// long run.
int models(int count) {
  const char* scale = std::getenv("VIB_MODES_TEST_SCALE");
  return scale ? count * std::max(1, std::atoi(scale)) : count;
}

// Random models: masses and deflections over three decades each, stiff ones among them.
std::vector<Model> randomModels(unsigned seed, int count) {
  std::mt19937_64 random(seed);
  std::uniform_real_distribution<double> decade(-1.5, 1.5);
  std::uniform_real_distribution<double> factor(0.05, 4);
  std::vector<Model> models;
  for (int i = 0; i < count; ++i) {
    const double m1 = std::pow(10, decade(random)), m2 = std::pow(10, decade(random));
    const double d1 = 0.1 * std::pow(10, decade(random)), d2 = 0.1 * std::pow(10, decade(random));
    models.push_back(modelOf(m1, m2, d1, d2, factor(random)));
  }
  return models;
}

Eigen::Matrix4d firstOrder(const Model& m) {
  Eigen::Matrix4d a = Eigen::Matrix4d::Zero();
  a(0, 2) = a(1, 3) = 1;
  a(2, 0) = -m.k1 / m.m1;
  a(2, 1) = m.k1 / m.m1;
  a(2, 2) = -m.c / m.m1;
  a(2, 3) = m.c / m.m1;
  a(3, 0) = m.k1 / m.m2;
  a(3, 1) = -(m.k1 + m.k2) / m.m2;
  a(3, 2) = m.c / m.m2;
  a(3, 3) = -m.c / m.m2;
  return a;
}

double relative(Complex a, Complex b) { return std::abs(a - b) / std::abs(b); }

// --- Modes --------------------------------------------------------------------------

TEST(UndampedModes, ExampleClosedForm) {
  // k1 = k2 = 100, m1 = m2 = 1: w^2 = 150 -+ sqrt(12500), shapes y2/y1 = 1 - w^2 / 100.
  const auto modes = vibmodes::undampedModes(kExample);
  const double k1 = kExample.k1;
  const double w2[2] = {1.5 * k1 - std::sqrt(1.25) * k1, 1.5 * k1 + std::sqrt(1.25) * k1};
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(modes[i].omega, std::sqrt(w2[i]), 1e-12 * std::sqrt(w2[i]));
    EXPECT_NEAR(modes[i].shape, 1 - w2[i] / k1, 1e-12);
    EXPECT_NEAR(modes[i].period * modes[i].hertz, 1, 1e-15);
  }
  EXPECT_NEAR(modes[0].omega, 6.18034, 1e-5);
  EXPECT_NEAR(modes[1].omega, 16.18034, 1e-5);
}

TEST(UndampedModes, SolveTheGeneralizedProblem) {
  for (const Model& m : randomModels(1, 200)) {
    const Eigen::Matrix2d M = (Eigen::Matrix2d() << m.m1, 0, 0, m.m2).finished();
    const Eigen::Matrix2d K = (Eigen::Matrix2d() << m.k1, -m.k1, -m.k1, m.k1 + m.k2).finished();
    for (const auto& mode : vibmodes::undampedModes(m)) {
      const Eigen::Vector2d v(1, mode.shape);
      const Eigen::Vector2d residual = (K - mode.omega * mode.omega * M) * v;
      const double scale = (K.cwiseAbs() * v.cwiseAbs()).maxCoeff();
      EXPECT_LE(residual.cwiseAbs().maxCoeff(), 1e-12 * scale);
    }
  }
}

TEST(Eigenvalues, RootsOfTheQuarticAndOfA) {
  for (const Model& m : randomModels(2, 300)) {
    const auto lambda = vibmodes::eigenvalues(m);
    const Eigen::EigenSolver<Eigen::Matrix4d> solver(firstOrder(m), false);
    for (int k = 0; k < 4; ++k) {
      // Near one of Eigen's (whose own error grows with the stiffness)...
      double nearest = 1e300;
      for (int j = 0; j < 4; ++j)
        nearest = std::min(nearest, relative(solver.eigenvalues()(j), lambda[k]));
      EXPECT_LE(nearest, 1e-8);
      // ...and a root of det(l^2 M + l C + K) to the rounding of its terms.
      const std::complex<long double> l(lambda[k].real(), lambda[k].imag());
      const long double m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2, c = m.c;
      const std::complex<long double> terms[5] = {
          k1 * k2, c * k2 * l, (m1 * (k1 + k2) + m2 * k1) * l * l, c * (m1 + m2) * l * l * l,
          m1 * m2 * l * l * l * l};
      std::complex<long double> p = 0;
      long double size = 0;
      for (const auto& t : terms) {
        p += t;
        size += std::abs(t);
      }
      EXPECT_LE(std::abs(p), 1e-14L * size) << k;
    }
    for (int k = 0; k + 1 < 4; ++k) EXPECT_LE(std::abs(lambda[k]), std::abs(lambda[k + 1]));
  }
}

TEST(DampedModes, ExampleAtEachFactor) {
  struct Case {
    double factor, zeta1, zeta2;
  };
  // The lightly damped first mode: zeta about 0.05 at factor 1.
  for (const Case& c :
       {Case{2, 0.07399, 0.84364}, Case{0.5, 0.02779, 0.19631}, Case{1, 0.05149, 0.39945}}) {
    const auto modes = vibmodes::dampedModes(modelOf(1, 1, 0.098, 0.196, c.factor));
    EXPECT_TRUE(modes[0].underdamped && modes[1].underdamped);
    EXPECT_NEAR(modes[0].zeta, c.zeta1, 1e-5);
    EXPECT_NEAR(modes[1].zeta, c.zeta2, 1e-5);
  }
}

TEST(DampedModes, OverdampedModeHasTwoRealEigenvalues) {
  // Heavy damping locks the masses: the pair of the masses together, and the relative
  // motion creeps (two real eigenvalues).
  const Model m = modelOf(1, 1, 0.098, 0.196, 60);
  const auto modes = vibmodes::dampedModes(m);
  int overdamped = 0;
  for (const auto& mode : modes) {
    if (mode.underdamped) continue;
    ++overdamped;
    EXPECT_EQ(mode.lambda[0].imag(), 0);
    EXPECT_EQ(mode.lambda[1].imag(), 0);
    EXPECT_GT(mode.zeta, 1);
    EXPECT_NEAR(mode.naturalOmega * mode.naturalOmega,
                mode.lambda[0].real() * mode.lambda[1].real(),
                1e-12 * mode.naturalOmega * mode.naturalOmega);
  }
  EXPECT_EQ(overdamped, 1);
}

// --- Frequency response ---------------------------------------------------------------

TEST(FrequencyResponse, DirectSolveAndTheExamplesDampingFreeY1) {
  for (const Model& m : randomModels(3, 100)) {
    const auto modes = vibmodes::undampedModes(m);
    for (double w : {0.0, 0.3 * modes[0].omega, modes[0].omega, 1.7 * modes[0].omega,
                     modes[1].omega, 5 * modes[1].omega}) {
      using Wide = std::complex<long double>;
      const long double W = w, m1 = m.m1, m2 = m.m2, k1 = m.k1, k2 = m.k2, c = m.c;
      const Wide iwc(0, W * c);
      Eigen::Matrix<Wide, 2, 2> a;
      a << Wide(k1 - W * W * m1) + iwc, -(Wide(k1) + iwc), -(Wide(k1) + iwc),
          Wide(k1 + k2 - W * W * m2) + iwc;
      const Eigen::Matrix<std::complex<long double>, 2, 1> y =
          a.fullPivLu().solve(Eigen::Matrix<std::complex<long double>, 2, 1>(1, 0));
      const auto r = vibmodes::frequencyResponse(m, w);
      const Complex y1(double(y(0).real()), double(y(0).imag()));
      const Complex y2(double(y(1).real()), double(y(1).imag()));
      EXPECT_LE(relative(r.y1.value, y1), 1e-10);
      EXPECT_LE(relative(r.y2.value, y2), 1e-10);
      EXPECT_NEAR(r.y1.amplitude, std::abs(r.y1.value), 1e-15 * r.y1.amplitude);
      EXPECT_NEAR(r.y2.phase, std::arg(r.y2.value), 1e-15);
    }
  }
  // At omega = 10, k1 - omega^2 m1 = k2 - omega^2 m2 = 0: y1 = -1 / k1 m/N whatever the
  // damping.
  for (double factor : {0.5, 1.0, 2.0}) {
    const auto r = vibmodes::frequencyResponse(modelOf(1, 1, 0.098, 0.196, factor), 10);
    EXPECT_NEAR(r.y1.value.real(), -0.01, 1e-15);
    EXPECT_NEAR(r.y1.value.imag(), 0, 1e-15);
  }
}

// --- The rules ------------------------------------------------------------------------

using State = Eigen::Vector4d;  // y1 y2 V1 V2

State acceleration(const Model& m, const State& z) {
  const double spring = -m.k1 * (z(0) - z(1)), damper = (z(2) - z(3)) * m.c;
  const double a1 = (spring - damper) / m.m1;
  const double a2 = (-spring + damper - m.k2 * z(1)) / m.m2;
  return State(z(2), z(3), a1, a2);
}

// One step of each rule on the free system, written out from its definition.
State stepOfRule(Rule rule, const Model& m, const State& z, double h) {
  const auto f = [&](const State& s) { return acceleration(m, s); };
  switch (rule) {
    case Rule::euler:
      return z + h * f(z);
    case Rule::heun: {
      const State p = z + h * f(z);
      return z + h / 2 * (f(z) + f(p));
    }
    case Rule::rk4: {
      const State k1 = f(z), k2 = f(z + h / 2 * k1), k3 = f(z + h / 2 * k2), k4 = f(z + h * k3);
      return z + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
    }
    case Rule::symplectic: {
      const State a = f(z);
      State next = z;
      next(2) += h * a(2);
      next(3) += h * a(3);
      next(0) += h * next(2);
      next(1) += h * next(3);
      return next;
    }
    case Rule::newmark:
    case Rule::newmarkLinear: {
      const double gamma = 0.5, beta = rule == Rule::newmark ? 0.25 : 1.0 / 6;
      const State a = f(z);
      // The end acceleration solves M a' + C v' + K y' = 0 with y' = y* + beta h^2 a' and
      // v' = v* + gamma h a', from the predictions y* and v*.
      const Eigen::Vector2d y = z.head<2>(), v = z.tail<2>(), aStart = a.tail<2>();
      const Eigen::Vector2d yPred = y + h * v + (0.5 - beta) * h * h * aStart;
      const Eigen::Vector2d vPred = v + (1 - gamma) * h * aStart;
      Eigen::Matrix2d M, C, K;
      M << m.m1, 0, 0, m.m2;
      C << m.c, -m.c, -m.c, m.c;
      K << m.k1, -m.k1, -m.k1, m.k1 + m.k2;
      const Eigen::Vector2d aEnd =
          (M + gamma * h * C + beta * h * h * K).fullPivLu().solve(-(C * vPred + K * yPred));
      State next;
      next << yPred + beta * h * h * aEnd, vPred + gamma * h * aEnd;
      return next;
    }
  }
  return z;
}

TEST(Amplification, OneStepOfEachRule) {
  std::mt19937_64 random(4);
  std::normal_distribution<double> normal;
  for (const Model& m : randomModels(5, 40)) {
    for (Rule rule : vibmodes::kRules) {
      for (int n : {30, 300, 3000}) {
        const double h = vibmodes::stepOf(m, n);
        const Eigen::Matrix4d g = vibmodes::amplificationMatrix(rule, m, h);
        const State z(normal(random), normal(random), normal(random), normal(random));
        const State expected = stepOfRule(rule, m, z, h);
        const double scale = (g.cwiseAbs() * z.cwiseAbs()).maxCoeff();
        EXPECT_LE((g * z - expected).cwiseAbs().maxCoeff(), 1e-11 * scale)
            << vibmodes::ruleName(rule) << " n = " << n;
        // The spectral radius is G's.
        const Eigen::EigenSolver<Eigen::Matrix4d> solver(g, false);
        const double radius = solver.eigenvalues().cwiseAbs().maxCoeff();
        EXPECT_NEAR(vibmodes::spectralRadius(rule, m, h), radius, 1e-10 * std::max(1.0, radius))
            << vibmodes::ruleName(rule) << " n = " << n;
      }
    }
  }
}

TEST(Amplification, RuleNames) {
  for (Rule rule : vibmodes::kRules) EXPECT_EQ(vibmodes::ruleNamed(vibmodes::ruleName(rule)), rule);
  EXPECT_EQ(vibmodes::ruleName(Rule::newmarkLinear), "newmark-linear");
  EXPECT_FALSE(vibmodes::ruleNamed("Euler"));
}

TEST(Stability, ExampleLimitsOfEuler) {
  // Euler on the example: stable from n = 116 at factor 1, 211 at 0.5, 84 at 2.
  const struct {
    double factor;
    int n;
  } cases[] = {{1, 116}, {0.5, 211}, {2, 84}};
  for (const auto& c : cases) {
    EXPECT_EQ(vibmodes::smallestStableN(Rule::euler, modelOf(1, 1, 0.098, 0.196, c.factor)), c.n);
  }
  // Newmark's average acceleration is stable at every step.
  EXPECT_EQ(vibmodes::smallestStableN(Rule::newmark, kExample), 1);
}

TEST(Stability, RadiusAboveOneJustBelowTheLimit) {
  for (const Model& m : randomModels(6, models(8))) {
    for (Rule rule : vibmodes::kRules) {
      const auto n = vibmodes::smallestStableN(rule, m);
      if (!n) {
        EXPECT_GT(vibmodes::spectralRadius(rule, m, vibmodes::stepOf(m, vibmodes::kMostSteps)), 1);
        continue;
      }
      EXPECT_LE(vibmodes::spectralRadius(rule, m, vibmodes::stepOf(m, *n)), 1)
          << vibmodes::ruleName(rule);
      if (*n > 1) {
        EXPECT_GT(vibmodes::spectralRadius(rule, m, vibmodes::stepOf(m, *n - 1)), 1)
            << vibmodes::ruleName(rule);
      }
    }
  }
}

// The growth of a long free run: the largest |state| over its second half against the
// largest over its first half.
template <typename Step>
double growthOfRun(Step step, State z, long steps) {
  double first = 0, second = 0;
  for (long i = 0; i < steps; ++i) {
    z = step(z);
    const double size = z.cwiseAbs().maxCoeff();
    (i < steps / 2 ? first : second) = std::max(i < steps / 2 ? first : second, size);
  }
  return second / first;
}

// Steps enough that a radius r above 1 grows the state 256-fold, not more (at most 400000;
// the mode that grows may start small beside the others, so a run below the limit is held
// to grow 1.5-fold from its first half to its second);
// 20000 at a radius of at most 1.
long stepsToShow(double radius) {
  if (!(radius > 1)) return 20000;
  return std::min(400000L, std::max(2L, long(2 * std::log(16.0) / std::log(radius))));
}

TEST(Stability, LongFreeRunsGrowOrStayBounded) {
  for (const Model& m : randomModels(7, models(6))) {
    for (Rule rule : {Rule::rk4, Rule::symplectic, Rule::newmarkLinear}) {
      const auto n = vibmodes::smallestStableN(rule, m);
      if (!n || *n < 2) continue;
      for (int at : {*n - 1, *n}) {
        const double h = vibmodes::stepOf(m, at);
        const double radius = vibmodes::spectralRadius(rule, m, h);
        const double growth = growthOfRun([&](const State& z) { return stepOfRule(rule, m, z, h); },
                                          State(1e-3, -2e-3, 0.1, 0.05), stepsToShow(radius));
        if (at < *n && std::pow(radius, stepsToShow(radius) / 2.0) > 8) {
          EXPECT_GT(growth, 1.5) << vibmodes::ruleName(rule) << " n = " << at;
        } else if (at == *n) {
          EXPECT_LE(growth, 1.1) << vibmodes::ruleName(rule) << " n = " << at;
        }
      }
    }
  }
}

// Every rule of the simulations' table of steppers, in 6-byte reals, stepping the free
// system (the force off: t is past Tmax / 2) from a displaced state.
TEST(Stability, SimulationStepsGrowOrStayBounded) {
  using numtext::Real6;
  using simulation::SimConstants;
  using simulation::SimInput;
  using simulation::SimState;
  std::mt19937_64 random(8);
  std::uniform_real_distribution<double> decade(-1, 1);
  int shown = 0;
  for (int i = 0; i < models(8); ++i) {
    const auto token = [&](double x) { return *numtext::convertRealToken(study::numberText(x)); };
    SimInput input{token(std::pow(10, decade(random))),
                   token(std::pow(10, decade(random))),
                   token(0.1 * std::pow(10, decade(random))),
                   token(0.1 * std::pow(10, decade(random))),
                   Real6(),
                   Real6(),
                   Real6(),
                   Real6(),
                   100};
    const Real6 factor = token(std::uniform_real_distribution<double>(0.3, 3)(random));
    for (const simulation::Stepper& stepper : simulation::kSteppers) {
      const simulation::Stepper* rule = &stepper;
      const Rule modesRule = *vibmodes::ruleNamed(stepper.name);
      SimInput atN = input;
      const Model model = simulation::modelOf(simulation::deriveConstants(input, factor), input);
      const auto n = vibmodes::smallestStableN(modesRule, model);
      if (!n || *n < 2) continue;
      for (int at : {*n - 1, *n}) {
        atN.n = static_cast<std::int16_t>(at);
        const SimConstants sim = simulation::deriveConstants(atN, factor);
        const double radius = vibmodes::spectralRadius(modesRule, model, sim.h.toDouble());
        const long steps = stepsToShow(radius);
        SimState row{sim.Tmax, token(1e-3), token(-2e-3), token(0.1), token(0.05)};
        double first = 0, second = 0;
        for (long s = 0; s < steps; ++s) {
          const simulation::StepResult next = rule->step(row, sim);
          row = SimState{row.t, next.y1, next.y2, next.V1, next.V2};
          double size = 0;
          for (Real6 v : {row.y1, row.y2, row.V1, row.V2})
            size = std::max(size, std::abs(v.toDouble()));
          (s < steps / 2 ? first : second) = std::max(s < steps / 2 ? first : second, size);
        }
        if (at < *n && std::pow(radius, steps / 2.0) > 8) {
          EXPECT_GT(second / first, 1.5) << vibmodes::ruleName(modesRule) << " n = " << at;
          ++shown;
        } else if (at == *n) {
          EXPECT_LE(second / first, 1.1) << vibmodes::ruleName(modesRule) << " n = " << at;
        }
      }
    }
  }
  EXPECT_GT(shown, 4);  // the growth below the limit was seen on several models and rules
}

TEST(ModeAccuracy, ExactRuleHasNoError) {
  const auto lambda = vibmodes::eigenvalues(kExample);
  const double h = vibmodes::stepOf(kExample, 100);
  const auto exact = vibmodes::modeAccuracy(lambda[0], std::exp(h * lambda[0]), h);
  EXPECT_NEAR(exact.periodError, 0, 1e-12);
  EXPECT_NEAR(exact.ruleGrowth, exact.exactGrowth, 1e-12);
  // Euler at n = 100 on the example: mode 1 grows 1.05x a cycle where the exact motion
  // keeps 0.72 of its amplitude.
  const auto mu = vibmodes::amplificationEigenvalues(Rule::euler, kExample, h);
  const auto euler = vibmodes::modeAccuracy(lambda[0], mu[0], h);
  EXPECT_NEAR(euler.ruleGrowth, 1.0505, 1e-4);
  EXPECT_NEAR(euler.exactGrowth, 0.7233, 1e-4);
}

}  // namespace
