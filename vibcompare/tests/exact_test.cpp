// The exact motion against an independent integrator: Boost.Odeint's Bulirsch-Stoer on
// the model's equations as written (force on while t < Tmax / 2), at tight tolerance,
// over the times of real runs. The two agree within 1e-9 of the largest |value|.
#include "vibcompare/exact.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <boost/numeric/odeint.hpp>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "sim/daninput.h"
#include "sim/model.h"
#include "sim/steppers.h"
#include "study/numbertext.h"
#include "vibcompare/compare.h"

namespace {

using vibcompare::Model;
using vibcompare::State;

using OdeState = std::array<double, 4>;

// y1' = V1, y2' = V2, m1 V1' = -k1 (y1 - y2) - c (V1 - V2) + m1 g sin(omega t) while the
// force is on, m2 V2' = k1 (y1 - y2) + c (V1 - V2) - k2 y2.
struct Equations {
  Model m;
  bool forceOn;
  void operator()(const OdeState& x, OdeState& dxdt, double t) const {
    const double spring = m.k1 * (x[0] - x[1]) + m.c * (x[2] - x[3]);
    dxdt[0] = x[2];
    dxdt[1] = x[3];
    dxdt[2] = (-spring + (forceOn ? m.m1 * m.g * std::sin(m.omega * t) : 0)) / m.m1;
    dxdt[3] = (spring - m.k2 * x[1]) / m.m2;
  }
};

std::vector<OdeState> integrated(const Model& m, const std::vector<double>& times) {
  namespace odeint = boost::numeric::odeint;
  std::vector<OdeState> out;
  OdeState x = {m.y10, m.y20, m.V10, m.V20};
  double t = 0;
  const double half = m.Tmax / 2;
  const auto step = [&](bool on, double end) {
    odeint::bulirsch_stoer<OdeState> stepper(1e-14, 1e-14);
    odeint::integrate_adaptive(stepper, Equations{m, on}, x, t, end, (end - t) / 16);
    t = end;
  };
  for (double target : times) {
    // Up to the end of the force, then on from there without it.
    if (t < half && target > half) step(true, half);
    if (target > t) step(t < half, target);
    out.push_back(x);
  }
  return out;
}

struct ModelCase {
  const char* name;
  const char* dan;
  double factor;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

const ModelCase kModels[] = {
    {"Example", "1 1 0.098 0.196 0 0 0 0 400", 2},
    {"StartsDisplaced", "1 2 0.05 0.3 0.1 -0.05 0.5 -1.2 600", 0.5},
    {"OddStepCount", "2 1 0.1 0.2 -0.2 0.1 0 0.3 333", 1},
    {"StiffGroundSpring", "0.2 10 0.002 0.001 0 0 0 0 5000", 1},
    {"StiffAndMoving", "0.2 10 0.002 0.001 0.01 -0.002 0.3 0.1 2000", 1.7},
    {"LightDamping", "1 1 0.098 0.196 0.05 0 0 0 500", 0.01},
};

class ExactMotion : public testing::TestWithParam<ModelCase> {};

TEST_P(ExactMotion, AgreesWithBulirschStoer) {
  const ModelCase& c = GetParam();
  // The input as the simulations read it, from a file with the case's numbers.
  const std::string path = testing::TempDir() + "exact_dan_" + c.name + ".txt";
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "%s\r\n", c.dan);
    std::fclose(f);
  }
  numtext::TextFile dan;
  numtext::openRead(dan, path);
  const simulation::SimInput input = simulation::readInput(dan);
  numtext::closeFile(dan);
  const numtext::Real6 factor = *numtext::convertRealToken(std::to_string(c.factor));
  const simulation::SimConstants sim = simulation::deriveConstants(input, factor);
  const std::vector<double> times = vibcompare::tableTimes(sim, input.n);
  const Model model = vibcompare::modelOf(sim, input);

  const std::vector<State> exact = vibcompare::exactMotion(model, times, sim.h.toDouble());
  const std::vector<OdeState> reference = integrated(model, times);
  ASSERT_EQ(exact.size(), reference.size());
  std::array<double, 4> largest{}, worst{};
  for (std::size_t i = 0; i < exact.size(); ++i) {
    const std::array<double, 4> e = {exact[i].y1, exact[i].y2, exact[i].V1, exact[i].V2};
    for (std::size_t q = 0; q < 4; ++q) {
      largest[q] = std::max(largest[q], std::abs(reference[i][q]));
      worst[q] = std::max(worst[q], std::abs(e[q] - reference[i][q]));
    }
  }
  double worstRatio = 0;
  for (std::size_t q = 0; q < 4; ++q) {
    ASSERT_GT(largest[q], 0) << "column " << q;
    EXPECT_LE(worst[q], 1e-9 * largest[q]) << "column " << q << " of " << c.name;
    worstRatio = std::max(worstRatio, worst[q] / largest[q]);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.3e", worstRatio);
  RecordProperty("largest_difference_per_largest_value", text);
}

INSTANTIATE_TEST_SUITE_P(Models, ExactMotion, testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.name); });

// Each error column against its own variable: the columns' errors and values differ in
// size, so a column taken for another (y2 for V1) is seen in every figure.
TEST(Errors, EachColumnIsItsOwnVariable) {
  const auto real = [](double v) { return *numtext::convertRealToken(std::to_string(v)); };
  std::vector<simulation::SimState> rows;
  std::vector<State> exact;
  for (int i = 1; i <= 2; ++i) {
    // Column q holds 10^q i exactly, the run is off by (q + 1) i.
    const std::array<double, 4> truth = {1.0 * i, 10.0 * i, 100.0 * i, 1000.0 * i};
    exact.push_back({truth[0], truth[1], truth[2], truth[3]});
    rows.push_back({real(i), real(truth[0] + 1 * i), real(truth[1] + 2 * i), real(truth[2] + 3 * i),
                    real(truth[3] + 4 * i)});
  }
  const vibcompare::Errors e = vibcompare::errorsOf(rows, exact);
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    EXPECT_EQ(e.largest[q], 2.0 * (q + 1));
    EXPECT_EQ(e.final[q], 2.0 * (q + 1));
    EXPECT_DOUBLE_EQ(e.rms[q], std::sqrt(2.5) * (q + 1));
    EXPECT_EQ(e.peak[q], 2 * std::pow(10.0, q));
  }
}

}  // namespace
