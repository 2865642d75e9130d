// vibcompare's command line, all in one place: the table of its options, their values
// read and checked, and the outputs checked against the input and each other, before
// anything runs. A bad option stops the run with one line naming it and the cause.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/options.h"
#include "study/figureoptions.h"
#include "vibcompare/compare.h"

namespace vibcompare {

using study::FigureRequest;

struct Settings {
  std::vector<RunSpec> runs;
  std::vector<std::int32_t> steps;  // as given (--steps)
  std::string danFile{simulation::kDanFile};
  std::optional<std::string> csv, errors, energy;
  std::vector<FigureRequest> figures;
  Pulse pulse = Pulse::programs;
  std::optional<double> targetPercent;
};

// The most steps of a run: n is kept in 16 bits.
constexpr std::int32_t kMostSteps = 32767;

// The runs made unless told (--run): the tables of vibheun2, vibheun05 and vibeuler1.
inline constexpr std::string_view kDefaultRuns[] = {"heun:2", "heun:0.5", "euler:1"};

// The options and the operand, for the program's identity (--help lists them).
const numtext::OptionTable& optionTable();

// Every option of the command line, read by the table (numtext/options.h refuses the
// mistakes of the line, an output over the input or another, an output that cannot be
// made), then the values: the runs, the counts, the pulse, the target.
Settings readSettings(const numtext::ProgramIdentity& program, int argc, char** argv);

}  // namespace vibcompare
