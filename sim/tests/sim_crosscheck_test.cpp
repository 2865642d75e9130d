// The three programs on random sensible inputs against the long double reference: every
// printed field must be the reference's text, or lie within the 40-bit rounding of a
// boundary where the two texts are neighbours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>

#include "sim/tests/sim_reference.h"
#include "tests/support/program_run.h"

namespace {

using simref::kBuilds;
using simref::Tokens;
using testsupport::programPath;
using testsupport::runProgram;
using testsupport::ScratchDir;

// A field of 40-bit values differs from the long double one only this close to a
// boundary, relative to the value's size (and absolute below 1).
constexpr long double kTolerance = 1e-8L;

// Deterministic draws from the fully specified 64-bit Mersenne Twister.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : engine_(seed) {}
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * static_cast<double>(engine_() >> 11) * 0x1p-53;
  }
  double logUniform(double lo, double hi) { return std::exp(uniform(std::log(lo), std::log(hi))); }
  int integer(int lo, int hi) {
    return lo + static_cast<int>(engine_() % static_cast<std::uint64_t>(hi - lo + 1));
  }

 private:
  std::mt19937_64 engine_;
};

std::string token(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return text;
}

// Masses, deflections and initial values of everyday sizes, and a step count.
Tokens drawInput(Draw& draw) {
  Tokens t;
  t.text[0] = token(draw.logUniform(0.1, 10));
  t.text[1] = token(draw.logUniform(0.1, 10));
  t.text[2] = token(draw.logUniform(0.005, 5));
  t.text[3] = token(draw.logUniform(0.005, 5));
  t.text[4] = token(draw.uniform(-1, 1));
  t.text[5] = token(draw.uniform(-1, 1));
  t.text[6] = token(draw.uniform(-3, 3));
  t.text[7] = token(draw.uniform(-3, 3));
  t.text[8] = std::to_string(draw.integer(1, 400));
  return t;
}

// A step too long for the stiffer partial system makes the table grow without bound; such
// runs magnify every rounding and are left out.
bool staysBounded(const Tokens& input) {
  for (const simref::Build& build : kBuilds) {
    const simref::Run run = simref::simulate(input, build, false);
    if (run.leftRange) return false;
    for (const simref::Row& row : run.rows) {
      for (long double v : row) {
        if (std::fabs(v) > 1e3L) return false;
      }
    }
  }
  return true;
}

Tokens randomInput(Draw& draw) {
  for (;;) {
    const Tokens input = drawInput(draw);
    if (staysBounded(input)) return input;
  }
}

int inputCount() {
  const char* count = std::getenv("VIB_SIM_CROSSCHECK_COUNT");
  return count != nullptr ? std::atoi(count) : 100;
}

TEST(SimCrossCheck, RandomInputsAgreeWithLongDoubleUpToRounding) {
  Draw draw(20240611);
  simref::Comparison total;
  int runs = 0;
  int forceOtherwise = 0;
  for (int k = 0; k < inputCount(); ++k) {
    const Tokens input = randomInput(draw);
    ScratchDir dir;
    dir.write("dan.txt", input.danFile());
    for (const simref::Build& build : kBuilds) {
      const testsupport::RunResult run = runProgram(programPath(build.program), dir.path());
      ASSERT_EQ(run.exitCode, 0) << build.program << " on " << input.danFile() << run.output;
      const simref::Comparison c = simref::compareWithReference(
          dir.read(build.resultFile).value_or(""), input, build, kTolerance);
      EXPECT_EQ(c.unexplained, 0) << build.program << " on " << input.danFile()
                                  << c.firstUnexplained;
      total.fields += c.fields;
      total.differing += c.differing;
      total.ties += c.ties;
      total.widestDistance = std::max(total.widestDistance, c.widestDistance);
      forceOtherwise += c.pulseDecidedOtherwise;
      ++runs;
    }
  }
  std::cout << "[ cross-check ] " << runs << " runs, " << total.fields << " fields; "
            << forceOtherwise << " runs took the force at t = Tmax / 2 the other way; "
            << total.differing << " fields differ: " << total.ties
            << " at decimal ties of long double, " << total.differing - total.ties
            << " others within " << static_cast<double>(total.widestDistance)
            << " of a field boundary\n";
}

}  // namespace
