// The simulation programs on arbitrary dan.txt files: the input is the file, and each of
// the three builds runs on it in turn. Every run ends normally or in one of the faults
// that the input can cause; a normal end leaves the table of n + 1 rows (row 1 alone
// when n is negative) and the summary, all in CR LF lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/textfile.h"
#include "sim/tests/sim_reference.h"
#include "tests/fuzz/program_harness.h"

// The three builds' main routines, compiled from the simulation's source.
int vibheun2Main(int argc, char** argv);
int vibheun05Main(int argc, char** argv);
int vibeuler1Main(int argc, char** argv);

namespace {

struct Build {
  const char* program;
  const char* resultFile;
  int (*main)(int, char**);
};

constexpr Build kBuilds[] = {
    {"vibheun2", "rez22.txt", vibheun2Main},
    {"vibheun05", "rez205.txt", vibheun05Main},
    {"vibeuler1", "rez1.txt", vibeuler1Main},
};

// n as the programs keep it: the low 16 bits of the ninth number of dan.txt.
std::int16_t stepCount() {
  numtext::TextFile dan;
  numtext::openRead(dan, "dan.txt");
  for (int i = 0; i < 8; ++i) numtext::readReal(dan);
  const auto n = static_cast<std::int16_t>(numtext::readInteger(dan));
  numtext::closeFile(dan);
  numtext::pendingIoFault = platform::Fault::none;
  return n;
}

void checkRun(const Build& build, const fuzzrun::Outcome& outcome, std::int16_t n) {
  const std::string where = std::string(build.program) + ": ";
  // No file is missing and the disk is not full: bad numbers and the arithmetic remain.
  fuzzrun::requireEnd(outcome, {0, 106, 200, 205, 207});
  const std::optional<std::string> result = fuzzrun::readFile(build.resultFile);
  fuzzrun::require(result.has_value(), where + "the result file is created");
  const std::optional<std::vector<std::string>> crlf = simref::crlfLines(*result);
  fuzzrun::require(crlf.has_value(), where + "whole lines, each with CR LF");
  const std::vector<std::string>& lines = *crlf;
  if (outcome.code == 106) fuzzrun::require(result->empty(), where + "nothing written at 106");
  if (outcome.code != 0) return;

  fuzzrun::require(outcome.screen.empty(), where + "nothing on the screen");
  const std::size_t rows = n >= 1 ? static_cast<std::size_t>(n) + 1 : 1;
  fuzzrun::require(lines.size() == rows + 4, where + "n + 5 lines for n = " + std::to_string(n));
  fuzzrun::require(lines[0] == simref::kHeader, where + "the header");
  fuzzrun::require(lines[rows + 1].empty(), where + "an empty line after the table");
  fuzzrun::require(lines[rows + 2] == simref::kLabels, where + "the labels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzzrun::InScratchFolder folder("fuzz-sim");
  fuzzrun::writeFile("dan.txt", std::string_view(reinterpret_cast<const char*>(data), size));
  const std::int16_t n = stepCount();
  for (const Build& build : kBuilds) {
    fuzzrun::removeFile(build.resultFile);
    char name[16] = "program";
    char* argv[] = {name, nullptr};
    const fuzzrun::Outcome outcome = fuzzrun::run([&] { build.main(1, argv); });
    checkRun(build, outcome, n);
  }
  return 0;
}
