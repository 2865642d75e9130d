// The message line of every kind of fault stop, to the character: the place it names (the
// program's number and the statement's, by its marker) is the statement's own, whichever
// program runs the step code.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "sim/tests/sim_reference.h"
#include "tests/support/program_run.h"
#include "tests/support/stop_places.h"

namespace {

using testsupport::programPath;
using testsupport::ScratchDir;

struct StopCase {
  const char* name;
  const char* dan;  // nullptr: no dan.txt; "" with resultIsFolder: the result file is a folder
  bool resultIsFolder;
  // The line of vibheun2, vibheun05 and vibeuler1 (kBuilds' order).
  std::array<const char*, 3> lines;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kSame = nullptr;  // the same line as vibheun2's

const StopCase kStops[] = {
    {"NoDanFile", nullptr, false, {"Runtime error 002 at {sim.danOpen}.", kSame, kSame}},
    {"ResultFileIsAFolder",
     "1 1 0.098 0.196 0 0 0 0 100",
     true,
     {"Runtime error 005 at {sim.resultCreate}.", kSame, kSame}},
    {"BadToken",
     "1 1 0.098 x 0 0 0 0 100",
     false,
     {"Runtime error 106 at {sim.inputRead}.", kSame, kSame}},
    {"D1Zero", "1 1 0 0.196 0 0 0 0 100", false, {"Runtime error 200 at {sim.k1}.", kSame, kSame}},
    {"D2Zero", "1 1 0.098 0 0 0 0 0 100", false, {"Runtime error 200 at {sim.k2}.", kSame, kSame}},
    {"SqrtOfNegative",
     "1 1 0.1 -0.1 0 0 0 0 100",
     false,
     {"Runtime error 207 at {sim.omega}.", kSame, kSame}},
    {"OmegaZero",  // c divides by zero, in each program's own form
     "1 1 0.1 -0.2 0 0 0 0 100",
     false,
     {"Runtime error 200 at {sim.damping.two}.", "Runtime error 200 at {sim.damping.half}.",
      "Runtime error 200 at {sim.damping.one}."}},
    {"M1Zero",
     "0 1 0.098 0.196 0 0 0 0 100",
     false,
     {"Runtime error 200 at {sim.T1}.", kSame, kSame}},
    {"NZero",
     "1 1 0.098 0.196 0 0 0 0 0",
     false,
     {"Runtime error 200 at {sim.h}.", kSame, kSame}},
    {"M2ZeroAtTheFirstStep",
     "1 0 0.098 0.196 0 0 0 0 100",
     false,
     {"Runtime error 200 at {sim.accel2}.", kSame, kSame}},
    {"OverflowInAccel1",
     "1 1 0.098 0.196 1e38 -1e38 0 0 100",
     false,
     {"Runtime error 205 at {sim.accel1.forced}.", kSame, kSame}},
    {"OverflowInTheStep",
     "1 1 0.098 0.196 1.7e38 1.7e38 1.6e38 1.6e38 100",
     false,
     {"Runtime error 205 at {sim.accel2}.", kSame, "Runtime error 205 at {sim.euler.y1}."}},
};

class StopPlaceTest : public testing::TestWithParam<StopCase> {};

TEST_P(StopPlaceTest, NamesTheStatementsPlace) {
  const StopCase& c = GetParam();
  for (std::size_t b = 0; b < simref::kBuilds.size(); ++b) {
    const simref::Build& build = simref::kBuilds[b];
    ScratchDir dir;
    if (c.dan != nullptr) dir.write("dan.txt", std::string(c.dan) + "\r\n");
    if (c.resultIsFolder) std::filesystem::create_directory(dir / build.resultFile);
    const auto result = testsupport::runProgram(programPath(build.program), dir.path());
    const std::string line = c.lines[b] != kSame ? c.lines[b] : c.lines[0];
    EXPECT_EQ(result.output, testsupport::withStopPlaces(build.program, line) + "\r\n")
        << build.program;
    EXPECT_EQ(result.exitCode, std::stoi(line.substr(14, 3))) << build.program;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopPlaceTest, testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
