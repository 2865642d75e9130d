// The forced, damped vibration of two masses. Mass 1 stands on spring 1 and a damper that rest
// on mass 2; mass 2 stands on the ground spring 2. A sine force of amplitude m1 * g acts on
// mass 1 during the first half of the simulated span. The program reads the masses, the static
// deflections, the initial state and the number of steps from dan.txt, steps the equations of
// motion with a fixed step and writes the table of the states and the largest absolute values
// to its result file (docs/model.md). One source, three programs; the build chooses:
//   VIB_RESULT_FILE   the name of the result file
//   VIB_STEP_RULE     euler or heun: the step rule, by its name in the table of steppers
//   VIB_DAMPING       2, 0.5 or 1: the damping factor as it is written, and with it the formula
//                     for c
// The model, the rules, the reader and the driver are the library simcore (sim/model.h).
#include <cstdint>
#include <string>
#include <string_view>

#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "sim/daninput.h"
#include "sim/driver.h"
#include "sim/model.h"
#include "sim/steppers.h"
#include "sim/stopwords.h"

namespace {

using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::Fault;
using numtext::finishRun;
using numtext::ioCheck;
using numtext::openRead;
using numtext::openWrite;
using numtext::outputFileWords;
using numtext::ProgramIdentity;
using numtext::Real6;
using numtext::startRun;
using numtext::TextFile;
using numtext::writeLineEnd;
using numtext::writeReal;
using numtext::writeText;
using numtext::operator""_r;
using simulation::deriveConstants;
using simulation::findStepper;
using simulation::inputOpenWords;
using simulation::noticedSteps;
using simulation::readInput;
using simulation::runSteps;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::Stepper;

// --- Build settings ------------------------------------------------------------------
#define VIB_TEXT_OF(setting) #setting
#define VIB_TEXT(setting) VIB_TEXT_OF(setting)
#define VIB_REAL_OF(number) number##_r
#define VIB_REAL(number) VIB_REAL_OF(number)

constexpr const Stepper& kStepper = *findStepper(VIB_TEXT(VIB_STEP_RULE));
constexpr std::string_view kDampingText = VIB_TEXT(VIB_DAMPING);
constexpr Real6 kDampingFactor = VIB_REAL(VIB_DAMPING);
constexpr std::string_view kInputFile = simulation::kDanFile;
constexpr std::string_view kResultFile = VIB_RESULT_FILE;
std::string helpText();  // below
constexpr ProgramIdentity kProgram{VIB_PROGRAM_NAME, VIB_VERSION, {}, helpText};

// The largest absolute values of the four state columns.
struct Maxima {
  Real6 y1, y2, V1, V2;
};

// A run fills rows 1 to n+1, so the largest n of the 16-bit range needs 32768 rows.
constexpr std::int32_t kLastRow = 32767 + 1;
SimState row[kLastRow + 1];  // numbered from 1; entry 0 is not used

// --- Words of the result file's stops ---------------------------------------------------

std::string resultCreateWords(Fault code) { return outputFileWords(kResultFile, code, false); }

std::string resultWriteWords(Fault code) { return outputFileWords(kResultFile, code, true); }

std::string danOpenWords(Fault code) { return inputOpenWords(kInputFile, code); }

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
  ioCheck(resultWriteWords);  // @stop sim.rowWrite
}

// After the table: an empty line, the label line and the line of the largest values.
void writeSummary(TextFile& result, const Maxima& max) {
  writeLineEnd(result);
  ioCheck(resultWriteWords);  // @stop sim.emptyLineWrite
  writeText(result, "   maxy1   ");
  writeText(result, "maxy2   ");
  writeText(result, "maxV1   ");
  writeText(result, "maxV2  ");
  writeLineEnd(result);
  ioCheck(resultWriteWords);  // @stop sim.labelsWrite
  writeStateFields(result, max.y1, max.y2, max.V1, max.V2);
  writeLineEnd(result);
  ioCheck(resultWriteWords);  // @stop sim.maximaWrite
}

// What --help tells of this build.
std::string helpText() {
  std::string text = "Forced, damped vibration of two masses, ";
  text += std::string(kStepper.title) + " step";
  text += ", damping factor " + std::string(kDampingText) + ".\n";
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
  openRead(dan, kInputFile);
  ioCheck(danOpenWords);  // @stop sim.danOpen
  openWrite(result, kResultFile);
  ioCheck(resultCreateWords);  // @stop sim.resultCreate

  // 3. The input record in one read.
  const SimInput input = readInput(dan);
  const std::int16_t n = noticedSteps(input.n, input.source);

  // 4-12. Gravity and the derived constants.
  const SimConstants sim = deriveConstants(input, kDampingFactor);

  // 13-14. Header.
  writeText(result, "  t       y1      y2      V1      V2");
  writeLineEnd(result);
  ioCheck(resultWriteWords);  // @stop sim.headerWrite

  // 15-17. Row i+1 is computed, then row i (from row 1, the input's) is kept and written,
  // for i = 1 to n+1 (at least once).
  runSteps(kStepper, sim, input, [&](std::int32_t i, const SimState& r) {
    row[i] = r;
    writeRow(result, r);
  });

  // 18-19. The largest absolute values over rows 1 to n.
  const Maxima maxima = largestMagnitudes(n);

  // 20. Empty line, labels, values.
  writeSummary(result, maxima);

  // 21-22. Close both files and end.
  closeFile(dan);
  ioCheck(danOpenWords);  // @stop sim.danClose
  closeFile(result);
  ioCheck(resultWriteWords);  // @stop sim.resultClose
  finishRun();
}
