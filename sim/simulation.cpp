// The forced, damped vibration of two masses. Mass 1 stands on spring 1 and a damper that rest
// on mass 2; mass 2 stands on the ground spring 2. A sine force of amplitude m1 * g acts on
// mass 1 during the first half of the simulated span. The program reads the masses, the static
// deflections, the initial state and the number of steps from dan.txt, steps the equations of
// motion with a fixed step and writes the table of the states and the largest absolute values
// to its result file (docs/model.md). One source, three programs; the build chooses:
//   VIB_RESULT_FILE   the name of the result file
//   VIB_STEP_RULE     euler or heun
//   VIB_DAMPING       two, half or one: the damping factor, and with it the formula for c
// Built with VIB_STEPS_ONLY instead, it gives the step code that the programs and vibcompare
// share (sim/simulation.h). Both parts stay in this one source, each statement on its line.
#include "sim/simulation.h"

#include <cstdint>
#include <string_view>

#include "numtext/functions.h"
#include "numtext/options.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "sim/stopwords.h"

#ifdef VIB_STEPS_ONLY
namespace simulation {
#else
namespace {
using simulation::deriveConstants;
using simulation::eulerStep;
using simulation::heunStep;
using simulation::readInput;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::StepResult;
using simulation::StepRule;
#endif

using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::explained;
using numtext::Explaining;
using numtext::finishRun;
using numtext::ioCheck;
using numtext::openRead;
using numtext::openWrite;
using numtext::ProgramIdentity;
using numtext::readInteger;
using numtext::readReal;
using numtext::Real6;
using numtext::sin;
using numtext::skipLine;
using numtext::sqrt;
using numtext::startRun;
using numtext::TextFile;
using numtext::writeLineEnd;
using numtext::writeReal;
using numtext::writeText;
using numtext::operator""_r;

#ifndef VIB_STEPS_ONLY
// --- Build settings ------------------------------------------------------------------
enum class Damping { two, half, one };

constexpr StepRule kStepRule = StepRule::VIB_STEP_RULE;
constexpr Damping kDamping = Damping::VIB_DAMPING;
constexpr Real6 kDampingFactor = kDamping == Damping::two    ? 2_r
                                 : kDamping == Damping::half ? 0.5_r
                                                             : 1_r;
constexpr std::string_view kResultFile = VIB_RESULT_FILE;
std::string helpText();  // below
constexpr ProgramIdentity kProgram{VIB_PROGRAM_NAME, VIB_VERSION, {}, helpText};

// The largest absolute values of the four state columns.
struct Maxima {
  Real6 y1, y2, V1, V2;
};

// A run fills rows 1 to n+2, so the largest n of the 16-bit range needs 32769 rows.
constexpr std::int32_t kLastRow = 32767 + 2;
SimState row[kLastRow + 1];  // numbered from 1; entry 0 is not used

// The build's step rule.
constexpr auto stepRule = kStepRule == StepRule::heun ? heunStep : eulerStep;
#endif
#ifdef VIB_STEPS_ONLY  // the step code
// --- Equations of motion -------------------------------------------------------------

// Acceleration of mass 1. The force acts while t is strictly below Tmax / 2.
Real6 accel1(Real6 y1, Real6 y2, Real6 V1, Real6 V2, Real6 t, const SimConstants& sim, Forces& f) {
  if (sim.halfTmax > t) {
    return (((f.spring = -sim.k1 * (y1 - y2)) - (f.damper = (V1 - V2) * sim.c)) +
            (sim.m1g * sin(sim.omega * t))) /
           sim.m1;
  }
  return ((f.spring = -sim.k1 * (y1 - y2)) - (f.damper = (V1 - V2) * sim.c)) / sim.m1;
}

// Acceleration of mass 2 (not depending on t); (y1 - y2) * k1 is -spring exactly.
Real6 accel2(const Forces& f, Real6 y2, const SimConstants& sim) {
  return (((-f.spring) + f.damper) - (sim.k2 * y2)) / sim.m2;
}

// --- Step rules ----------------------------------------------------------------------
// Explicit Euler: every new value from row i alone.
StepResult eulerStep(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  StepResult next;
  Forces f;
  next.y1 = (h * r.V1) + r.y1;
  next.V1 = (accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f) * h) + r.V1;
  next.y2 = (h * r.V2) + r.y2;
  next.V2 = (accel2(f, r.y2, sim) * h) + r.V2;
  return next;
}

// Heun: an Euler prediction of the state at t + h, then each velocity corrected with the
// mean of the accelerations at both ends, each displacement with the mean of the start
// velocity and the predicted one (formed as (V + V) + a * h, not from the prediction).
StepResult heunStep(const SimState& r, const SimConstants& sim) {
  const Real6 h = sim.h;
  Forces f;  // of row i, then of the predicted state
  // 1. Accelerations at row i.
  const Real6 a1 = accel1(r.y1, r.y2, r.V1, r.V2, r.t, sim, f);
  const Real6 a2 = accel2(f, r.y2, sim);

  // 2. Predicted state.
  const Real6 y1p = (h * r.V1) + r.y1;
  const Real6 y2p = (h * r.V2) + r.y2;
  const Real6 V1p = (a1 * h) + r.V1;
  const Real6 V2p = (a2 * h) + r.V2;
  const Real6 tp = r.t + h;

  // 3. Accelerations at the predicted state.
  const Real6 a1p = accel1(y1p, y2p, V1p, V2p, tp, sim, f);
  const Real6 a2p = accel2(f, y2p, sim);

  // 4. The new row.
  StepResult next;
  next.y1 = ((((r.V1 + r.V1) + (a1 * h)) * h) / 2_r) + r.y1;
  next.V1 = (((a1 + a1p) * h) / 2_r) + r.V1;
  next.y2 = ((((r.V2 + r.V2) + (a2 * h)) * h) / 2_r) + r.y2;
  next.V2 = (((a2 + a2p) * h) / 2_r) + r.V2;
  return next;
}

// c = dampingFactor * (m1 + m2) * g / ((d1 + d2) * omega): for the factors 2, 0.5 and 1 in
// the form of the program with that factor (so c is that program's, to the bit), for any
// other in the form of the factor 2 with the factor in place of 2.
Real6 dampingCoefficient(Real6 m1, Real6 m2, Real6 d1, Real6 d2, Real6 g, Real6 omega,
                         Real6 factor) {
  if (factor == 2_r) {
    return (((m1 + m2) * 2_r) * g) / explained((d1 + d2) * omega, dampingWords);
  } else if (factor == 0.5_r) {
    return ((m1 + m2) * g) / explained(((d1 + d2) * 2_r) * omega, dampingWords);
  } else if (factor == 1_r) {
    return ((m1 + m2) * g) / explained((d1 + d2) * omega, dampingWords);
  }
  return (((m1 + m2) * factor) * g) / explained((d1 + d2) * omega, dampingWords);
}

// --- Input and constants -----------------------------------------------------------
// The nine numbers of dan.txt in one read statement; the rest of the line is skipped.
SimInput readInput(TextFile& dan) {
  SimInput input;
  input.m1 = readReal(dan);
  input.m2 = readReal(dan);
  input.d1 = readReal(dan);
  input.d2 = readReal(dan);
  input.y10 = readReal(dan);
  input.y20 = readReal(dan);
  input.V10 = readReal(dan);
  input.V20 = readReal(dan);
  input.n = static_cast<std::int16_t>(readInteger(dan));  // its low 16 bits
  skipLine(dan);
  ioCheck(inputWords(dan));
  return input;
}

// Gravity, the spring stiffnesses, the frequency of the force, the damping coefficient,
// the span (three times the longer of the two periods) and the step.
SimConstants deriveConstants(const SimInput& in, Real6 dampingFactor) {
  SimConstants sim;
  const Explaining overflow(constantsWords);
  const Real6 g = 9.8_r;  // 4. Gravity.
  sim.m1 = in.m1;
  sim.m2 = in.m2;
  sim.g = g;

  // 5-12. Derived constants.
  sim.k1 = (in.m1 * g) / explained(in.d1, d1Words);
  sim.k2 = ((in.m1 + in.m2) * g) / explained(in.d2, d2Words);
  sim.omega = sqrt((sim.k1 + sim.k2) / explained(in.m1 + in.m2, massSumWords), omegaWords);
  sim.c = dampingCoefficient(in.m1, in.m2, in.d1, in.d2, g, sim.omega, dampingFactor);
  sim.T1 = sqrt(in.m1 / explained(sim.k1, m1Words), t1Words) * 6.28_r;
  sim.T2 = sqrt(in.m2 / explained(sim.k2, k2ZeroWords), t2Words) * 6.28_r;
  sim.Tmax = sim.T1 > sim.T2 ? 3_r * sim.T1 : 3_r * sim.T2;  // three times the longer
  // Tmax / 2 and m1 * g for the acceleration of mass 1. Neither can fault: a half is
  // exact, and m1 * g has been formed for k1 already.
  sim.halfTmax = sim.Tmax / 2_r;
  sim.m1g = in.m1 * g;
  sim.h = sim.Tmax / explained(Real6::fromInteger(in.n), stepWords);
  return sim;
}
}  // namespace simulation
#else   // the program
// The largest absolute values over rows 1 to n (row 1 alone when n < 2), the first of equals.
Maxima largestMagnitudes(std::int16_t n) {
  Maxima max{abs(row[1].y1), abs(row[1].y2), abs(row[1].V1), abs(row[1].V2)};
  for (std::int32_t j = 2; j <= n; ++j) {
    if (abs(row[j].y1) > max.y1) max.y1 = abs(row[j].y1);
    if (abs(row[j].y2) > max.y2) max.y2 = abs(row[j].y2);
    if (abs(row[j].V1) > max.V1) max.V1 = abs(row[j].V1);
    if (abs(row[j].V2) > max.V2) max.V2 = abs(row[j].V2);
  }
  return max;
}

// --- Output --------------------------------------------------------------------------

// The four state columns y1 y2 V1 V2, each with width 8 and 3 decimals.
void writeStateFields(TextFile& result, Real6 y1, Real6 y2, Real6 V1, Real6 V2) {
  writeReal(result, y1, 8, 3);
  writeReal(result, y2, 8, 3);
  writeReal(result, V1, 8, 3);
  writeReal(result, V2, 8, 3);
}

// One table line: t with width 3 and 3 decimals, then the states.
void writeRow(TextFile& result, const SimState& r) {
  writeReal(result, r.t, 3, 3);
  writeStateFields(result, r.y1, r.y2, r.V1, r.V2);
  writeLineEnd(result);
  ioCheck(resultWriteWords);
}

// After the table: an empty line, the label line and the line of the largest values.
void writeSummary(TextFile& result, const Maxima& max) {
  writeLineEnd(result);
  ioCheck(resultWriteWords);
  writeText(result, "   maxy1   ");
  writeText(result, "maxy2   ");
  writeText(result, "maxV1   ");
  writeText(result, "maxV2  ");
  writeLineEnd(result);
  ioCheck(resultWriteWords);
  writeStateFields(result, max.y1, max.y2, max.V1, max.V2);
  writeLineEnd(result);
  ioCheck(resultWriteWords);
}

// What --help tells of this build.
std::string helpText() {
  std::string text = "Forced, damped vibration of two masses, ";
  text += kStepRule == StepRule::heun ? "Heun step" : "Euler step";
  text += kDamping == Damping::two    ? ", damping factor 2.\n"
          : kDamping == Damping::half ? ", damping factor 0.5.\n"
                                      : ", damping factor 1.\n";
  text += "Reads dan.txt in the current folder: m1 m2 d1 d2 y10 y20 V10 V20 n.\n";
  text += "Writes " + std::string(kResultFile) +
          ": t y1 y2 V1 V2 for rows 1 to n+1, then the largest absolute\n";
  text += "values. Exit code 0, or a fault code after a \"Runtime error\" line.\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kProgram);

  TextFile dan;
  TextFile result;

  // 1-2. Open dan.txt, create the result file.
  openRead(dan, "dan.txt");
  ioCheck(danOpenWords);
  openWrite(result, kResultFile);
  ioCheck(resultCreateWords);

  // 3. The input record in one read.
  const SimInput input = readInput(dan);
  const std::int16_t n = noticedSteps(input.n);

  // 4-12. Gravity and the derived constants.
  const SimConstants sim = deriveConstants(input, kDampingFactor);

  // 13. Row 1 from the input.
  row[1] = SimState{Real6(), input.y10, input.y20, input.V10, input.V20};

  // 14. Header.
  writeText(result, "  t       y1      y2      V1      V2");
  writeLineEnd(result);
  ioCheck(resultWriteWords);

  // 15-17. Row i+1 is computed, then row i is written, for i = 1 to n+1 (at least once).
  std::int32_t i = 1;
  const Explaining stepping([&](Fault code) { return motionWords(code, i, row[i].t); });
  do {
    row[i + 1].t = row[i].t + sim.h;
    const StepResult next = stepRule(row[i], sim);
    row[i + 1].y1 = next.y1;
    row[i + 1].V1 = next.V1;
    row[i + 1].y2 = next.y2;
    row[i + 1].V2 = next.V2;
    writeRow(result, row[i]);
    i = i + 1;
  } while (!(i > n + 1));

  // 18-19. The largest absolute values over rows 1 to n.
  const Maxima maxima = largestMagnitudes(n);

  // 20. Empty line, labels, values.
  writeSummary(result, maxima);

  // 21-22. Close both files and end.
  closeFile(dan);
  ioCheck(danOpenWords);
  closeFile(result);
  ioCheck(resultWriteWords);
  finishRun();
}
#endif  // VIB_STEPS_ONLY
