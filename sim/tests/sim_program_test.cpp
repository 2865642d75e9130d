// Whole runs of the three simulation programs in scratch folders: the worked runs, the
// sizes of n, the ways dan.txt may be written, the fault stops, the break and the options.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/tests/sim_reference.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using simref::Build;
using simref::kBuilds;
using testsupport::programPath;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

using testsupport::readFile;

// This is read during static initialization, before main. kFaultCases below copies it into its
// rows, and objects of one source file are initialized in order of definition, so this constant
// has to stay above that table.
const std::string kWorkedInput = readFile(EXAMPLES_DIR "/dan.txt");

RunResult run(const Build& build, const ScratchDir& dir, const RunOptions& options = {}) {
  return testsupport::runProgram(programPath(build.program), dir.path(), options);
}

// The result file of a run of `build` on `dan`.
std::string resultOf(const Build& build, const std::string& dan) {
  ScratchDir dir;
  dir.write("dan.txt", dan);
  const RunResult result = run(build, dir);
  // EXPECT reports a failed run but lets the function go on, since ASSERT cannot be used in a
  // function that returns a value. A missing result file then comes back as an empty string, so
  // the caller's comparison fails as well.
  EXPECT_EQ(result.exitCode, 0) << result.output;
  return dir.read(build.resultFile).value_or("");
}

// The worked input with another token for n.
simref::Tokens workedWithN(const std::string& n) {
  // With these values k1 = 1 * 9.8 / 0.098 = 100 and k2 = 2 * 9.8 / 0.196 = 100. Hence T1 = T2 =
  // 6.28 * sqrt(1 / 100) = 0.628 and Tmax = 3 * 0.628 = 1.884, whatever n is. The tests below rely
  // on that end time.
  return simref::Tokens{{"1", "1", "0.098", "0.196", "0", "0", "0", "0", n}};
}

// The returned reference points into kBuilds, which lives for the whole program. The comparison
// goes through std::string, so it compares the characters and not the pointers.
const Build& buildNamed(const std::string& program) {
  for (const Build& b : kBuilds) {
    if (program == b.program) return b;
  }
  // A misspelt name in a table ends the test with an exception, which GoogleTest reports as a
  // failure, instead of running some other build.
  throw std::invalid_argument(program);
}

// GoogleTest accepts only letters, digits and underscores in the name of a parameterized test, and
// the names must be unique within a suite. The program names meet both conditions.
std::string buildName(const testing::TestParamInfo<Build>& info) { return info.param.program; }

// --- The worked runs -----------------------------------------------------------------

struct WorkedRun {
  const char* program;
  std::vector<std::pair<int, std::string>> rows;  // row number, its line
  std::string valueLine;
};

// GoogleTest finds this overload by argument lookup and uses it in messages and test listings, in
// place of a dump of the whole structure.
void PrintTo(const WorkedRun& run, std::ostream* os) { *os << run.program; }

// The step is 1.884 / 100 = 0.01884 and row r stands at (r - 1) steps: row 5 at 0.07536, printed
// 0.075. Under Euler, row 2 is still at rest because the force at t = 0 is zero. Heun averages in
// the force at the end of the step, 9.8 * sin(10 * 0.01884) = 1.835, so V1 is already 0.00942 *
// 1.835 = 0.017 there.
const WorkedRun kWorkedRuns[] = {
    {"vibeuler1",
     {{1, "0.000   0.000   0.000   0.000   0.000"},
      {2, "0.019   0.000   0.000   0.000   0.000"},
      {3, "0.038   0.000   0.000   0.035   0.000"},
      {4, "0.057   0.001   0.000   0.098   0.004"},
      {5, "0.075   0.003   0.000   0.184   0.017"},
      {6, "0.094   0.006   0.000   0.285   0.043"},
      {101, "1.884  -0.279  -0.148   1.892   1.399"}},
     "   0.397   0.260   2.449   1.834"},
    {"vibheun2",
     {{1, "0.000   0.000   0.000   0.000   0.000"},
      {2, "0.019   0.000   0.000   0.017   0.000"},
      {3, "0.038   0.001   0.000   0.061   0.008"},
      {4, "0.057   0.002   0.000   0.124   0.028"},
      {5, "0.075   0.005   0.001   0.201   0.062"},
      {6, "0.094   0.010   0.003   0.289   0.109"},
      {101, "1.884  -0.052  -0.002   1.234   0.940"}},
     "   0.267   0.203   1.754   1.560"},
    {"vibheun05",
     {{1, "0.000   0.000   0.000   0.000   0.000"},
      {2, "0.019   0.000   0.000   0.017   0.000"},
      {3, "0.038   0.001   0.000   0.066   0.002"},
      {6, "0.094   0.011   0.001   0.345   0.056"},
      {101, "1.884  -0.171  -0.093   1.478   0.969"}},
     "   0.327   0.200   1.962   1.560"},
};

class WorkedRunTest : public testing::TestWithParam<WorkedRun> {};

TEST_P(WorkedRunTest, ShowsTheWorkedFields) {
  const WorkedRun& worked = GetParam();
  const Build& build = buildNamed(worked.program);
  ScratchDir dir;
  dir.write("dan.txt", kWorkedInput);
  const RunResult result = run(build, dir);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, "");

  const std::optional<std::vector<std::string>> lines =
      simref::crlfLines(dir.read(build.resultFile).value_or(""));
  ASSERT_TRUE(lines) << "every line ends with CR LF";
  ASSERT_EQ(lines->size(), 105u);
  EXPECT_EQ((*lines)[0], simref::kHeader);
  for (const auto& [row, line] : worked.rows) EXPECT_EQ((*lines)[row], line) << "row " << row;
  EXPECT_EQ((*lines)[102], "");
  EXPECT_EQ((*lines)[103], simref::kLabels);
  EXPECT_EQ((*lines)[104], worked.valueLine);
}

INSTANTIATE_TEST_SUITE_P(Builds, WorkedRunTest, testing::ValuesIn(kWorkedRuns),
                         [](const auto& info) { return std::string(info.param.program); });

// --- Files known to the byte ---------------------------------------------------------

struct KnownFile {
  const char* name;
  std::string dan;
  const char* fixture;
};

void PrintTo(const KnownFile& known, std::ostream* os) { *os << known.name; }

// The token 98304 is 65536 + 32768, and its low 16 bits read as a signed number give -32768. That
// is negative like -3, and row 1 holds only the initial values and t = 0, so both inputs share one
// fixture.
const KnownFile kKnownFiles[] = {
    // The force term is sin(0) = 0 at row 1, and a step of Tmax gets no force either.
    {"AtRestOneStep", "1 1 0.098 0.196 0 0 0 0 1\r\n", "at-rest-n1.txt"},
    // Row 2 has t = h = Tmax / 2 exactly, where the force is already off.
    {"AtRestTwoSteps", "1 1 0.098 0.196 0 0 0 0 2\r\n", "at-rest-n2-force-off-from-half-span.txt"},
    // One pass of the loop, row 1 written, the maxima the absolute values of row 1.
    {"NegativeN", "1 1 0.098 0.196 -0.5 0.25 -1.5 2 -3\r\n", "negative-n-row-1-only.txt"},
    {"NegativeNFromLow16Bits", "1 1 0.098 0.196 -0.5 0.25 -1.5 2 98304\r\n",
     "negative-n-row-1-only.txt"},
    // The reals nearest 0.0005, 0.8075 and 0.1955 lie below the decimals, the one nearest
    // 0.0015 above.
    {"DecimalTiesInRow1", "1 1 0.098 0.196 0.0005 0.0015 -0.8075 0.1955 -1\r\n",
     "decimal-ties-in-row-1.txt"},
};

// One fixture serves all three builds, because in these cases neither the integration rule nor the
// damping can show. The system stays at rest with no force at any evaluated time that counts, or
// only the initial row is written.
class KnownFileTest : public testing::TestWithParam<std::tuple<KnownFile, Build>> {};

TEST_P(KnownFileTest, WritesTheFixture) {
  const auto& [known, build] = GetParam();
  EXPECT_EQ(resultOf(build, known.dan), readFile(std::string(FIXTURES_DIR "/") + known.fixture));
}

INSTANTIATE_TEST_SUITE_P(Builds, KnownFileTest,
                         testing::Combine(testing::ValuesIn(kKnownFiles),
                                          testing::ValuesIn(kBuilds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).program;
                         });

// Fields of about 1e8 show eleven significant digits, so the last bits of every operation
// reach the file: a different order or bracketing of any formula changes these files. They
// were written by the programs and agree byte for byte with exact_model.py, a separate
// model of the rounding rules in exact rational arithmetic.
class ElevenDigitTest : public testing::TestWithParam<std::tuple<std::string, Build>> {};

TEST_P(ElevenDigitTest, WritesTheModelsFile) {
  const auto& [folder, build] = GetParam();
  const std::string fixture = std::string(FIXTURES_DIR "/eleven-digits/") + folder + "/";
  // A fixture folder holds the input beside one expected file for each build, stored under the
  // name that the build gives its result file.
  EXPECT_EQ(resultOf(build, readFile(fixture + "dan.txt")), readFile(fixture + build.resultFile));
}

INSTANTIATE_TEST_SUITE_P(Builds, ElevenDigitTest,
                         testing::Combine(testing::Values(std::string("a"), std::string("b"),
                                                          std::string("c")),
                                          testing::ValuesIn(kBuilds)),
                         [](const auto& info) {
                           // The tuple holds the folder letter first and the build second, giving
                           // names such as a_vibheun2.
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param).program;
                         });

// --- Any n of the 16-bit range -------------------------------------------------------

struct StepCount {
  // The count is kept as text because it goes into dan.txt unchanged, including values that do not
  // fit in 16 bits.
  const char* token;
  std::size_t rows;
};

void PrintTo(const StepCount& count, std::ostream* os) { *os << "n=" << count.token; }

// The expected number of rows is n + 1 after n is reduced to 16 bits. 32767 is the largest
// positive value, and 70000 - 65536 = 4464 gives 4465 rows.
const StepCount kStepCounts[] = {
    {"1", 2}, {"199", 200}, {"200", 201}, {"32767", 32768}, {"70000", 4465},
};

class StepCountTest : public testing::TestWithParam<std::tuple<StepCount, Build>> {};

TEST_P(StepCountTest, WritesNPlusOneRowsUpToTmax) {
  const auto& [count, build] = GetParam();
  const simref::Tokens input = workedWithN(count.token);
  const std::string bytes = resultOf(build, input.danFile());

  const std::optional<std::vector<std::string>> lines = simref::crlfLines(bytes);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), count.rows + 4);
  EXPECT_EQ((*lines)[count.rows].substr(0, 5), "1.884") << "the last row stands at Tmax";
  // Comparing with the reference covers every field of files too long to keep as fixtures. It also
  // accepts either decision on the force at half the span, which an even n such as 200 can make
  // depend on the last bit of the time.
  const simref::Comparison c = simref::compareWithReference(bytes, input, build, 1e-8L);
  EXPECT_EQ(c.unexplained, 0) << c.firstUnexplained;
}

INSTANTIATE_TEST_SUITE_P(Builds, StepCountTest,
                         testing::Combine(testing::ValuesIn(kStepCounts),
                                          testing::ValuesIn(kBuilds)),
                         [](const auto& info) {
                           return std::string("n") + std::get<0>(info.param).token + "_" +
                                  std::get<1>(info.param).program;
                         });

// Times are sums t + h of 40-bit reals: with n = 200 they pass close above the rounding
// boundaries 0.7065, 1.1775 and 1.6485 (a sum of 64-bit doubles passes below them).
struct TimeField {
  int row;
  const char* t;
};

// With n = 200 the step is 0.00942. Row 26 stands at 25 * 0.00942 = 0.2355, row 76 at 0.7065, row
// 126 at 1.1775 and row 176 at 1.6485. All four are ties at the third decimal, and the sums must
// land on the upper side.
const TimeField kTimeFields[] = {{26, "0.236"}, {76, "0.707"}, {126, "1.178"}, {176, "1.649"}};

class TimeSumTest : public testing::TestWithParam<Build> {};

TEST_P(TimeSumTest, RoundsTheSumsOf40BitSteps) {
  const std::optional<std::vector<std::string>> lines =
      simref::crlfLines(resultOf(GetParam(), workedWithN("200").danFile()));
  // Both conditions share one assertion, so the size is looked at only when the lines could be
  // split, and the loop below may index up to row 176.
  ASSERT_TRUE(lines && lines->size() == 205);
  for (const TimeField& f : kTimeFields) EXPECT_EQ((*lines)[f.row].substr(0, 5), f.t) << f.row;
}

INSTANTIATE_TEST_SUITE_P(Builds, TimeSumTest, testing::ValuesIn(kBuilds), buildName);

// --- Ways of writing dan.txt ---------------------------------------------------------

struct Spelling {
  const char* name;
  std::string dan;
  std::vector<std::string> arguments;
};

void PrintTo(const Spelling& spelling, std::ostream* os) { *os << spelling.name; }

// Every entry must be read as the same nine numbers as the worked input. For example 98e-3 is
// 0.098, 1. is 1, and $64 is hexadecimal for 6 * 16 + 4 = 100.
const Spelling kSpellings[] = {
    {"LfLineEnds", "1 1 0.098 0.196 0 0 0 0 100\n", {}},
    {"OneNumberPerLfLine", "1\n1\n0.098\n0.196\n0\n0\n0\n0\n100\n", {}},
    {"BlankLinesAndTabs", "\r\n\t1\t1\r\n\r\n  0.098 0.196\r\n0 0\r\n0 0 100\r\n", {}},
    {"TextAfterTheNinthNumber", "1 1 0.098 0.196 0 0 0 0 100 steps, 1,5 x\r\n7 7 7\r\n", {}},
    {"OtherSpellingsOfTheNumbers", "+1 1. 98e-3 .196 0.0 -0 0e5 -.0 $64\r\n", {}},
    {"NoLineEndAtTheEnd", "1 1 0.098 0.196 0 0 0 0 100", {}},
    {"EndOfTextMarkAfterTheNumbers", "1 1 0.098 0.196 0 0 0 0 100\r\n\x1a garbage", {}},
    {"OtherArgumentsIgnored", "1 1 0.098 0.196 0 0 0 0 100\r\n", {"-v", "rez9.txt", "--helpme"}},
};

class SpellingTest : public testing::TestWithParam<std::tuple<Spelling, Build>> {};

TEST_P(SpellingTest, GivesTheWorkedResult) {
  const auto& [spelling, build] = GetParam();
  ScratchDir dir;
  dir.write("dan.txt", spelling.dan);
  RunOptions options;
  options.arguments = spelling.arguments;
  const RunResult result = run(build, dir, options);
  EXPECT_EQ(result.exitCode, 0) << result.output;
  // The expected bytes come from a second run of the same build in its own folder, so this checks
  // the reading of the input only; WorkedRunTest checks the numbers. An absent file gives an empty
  // optional, which equals no string.
  EXPECT_EQ(dir.read(build.resultFile), resultOf(build, kWorkedInput));
}

INSTANTIATE_TEST_SUITE_P(Builds, SpellingTest,
                         testing::Combine(testing::ValuesIn(kSpellings),
                                          testing::ValuesIn(kBuilds)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).program;
                         });

// --- Fault stops ---------------------------------------------------------------------

enum class Setup { danFile, noDanFile, danIsFolder, resultIsFolder, readOnlyFolder };
// What is left tells how far the run came. dan.txt is opened before the result file is created,
// the numbers are read and the constants computed after that, and the header is written before the
// first step.
enum class Left { noResultFile, emptyResultFile, headerOnly, folderUntouched };

struct FaultCase {
  const char* name;
  Setup setup;
  std::string dan;
  int code;
  Left left;
};

void PrintTo(const FaultCase& fault, std::ostream* os) { *os << fault.name; }

// Some inputs are chosen to pass one calculation and stop at a later one. NegativeDeflection gives
// k1 = -196 and k2 = 100, so the root for omega already has a negative argument.
// NegativeStiffnessOfSpring1 gives k1 = -9.8 and k2 = 1960, so that root works and the one in T1
// stops the run. With M2 zero, T2 is simply 0 and the constants succeed; the division by m2 comes
// in the first step, after the header.
const FaultCase kFaultCases[] = {
    {"NoDanFile", Setup::noDanFile, "", 2, Left::noResultFile},
    {"DanFileIsAFolder", Setup::danIsFolder, "", 5, Left::noResultFile},
    {"ResultFileIsAFolder", Setup::resultIsFolder, kWorkedInput, 5, Left::folderUntouched},
    {"ReadOnlyFolder", Setup::readOnlyFolder, kWorkedInput, 5, Left::noResultFile},
    {"MalformedReal", Setup::danFile, "1 1 0.098 0.1x96 0 0 0 0 100\r\n", 106,
     Left::emptyResultFile},
    {"CommaInANumber", Setup::danFile, "1,5 1 0.098 0.196 0 0 0 0 100\r\n", 106,
     Left::emptyResultFile},
    {"NWrittenAsAReal", Setup::danFile, "1 1 0.098 0.196 0 0 0 0 100.0\r\n", 106,
     Left::emptyResultFile},
    {"NBeyond32Bits", Setup::danFile, "1 1 0.098 0.196 0 0 0 0 2147483648\r\n", 106,
     Left::emptyResultFile},
    {"RealOutOfRange", Setup::danFile, "1 1 0.098 0.196 2e38 0 0 0 100\r\n", 106,
     Left::emptyResultFile},
    {"EmptyDanFile", Setup::danFile, "", 200, Left::emptyResultFile},
    {"FewerThanNineNumbers", Setup::danFile, "1 1 0.098 0.196 0 0 0 0\r\n", 200,
     Left::emptyResultFile},
    {"EndOfTextMarkBeforeN", Setup::danFile, "1 1 0.098 0.196 0 0 0 0\x1a 100\r\n", 200,
     Left::emptyResultFile},
    {"D1Zero", Setup::danFile, "1 1 0 0.196 0 0 0 0 100\r\n", 200, Left::emptyResultFile},
    {"D2Zero", Setup::danFile, "1 1 0.098 0 0 0 0 0 100\r\n", 200, Left::emptyResultFile},
    {"NZero", Setup::danFile, "1 1 0.098 0.196 0 0 0 0 0\r\n", 200, Left::emptyResultFile},
    {"NZeroFromLow16Bits", Setup::danFile, "1 1 0.098 0.196 0 0 0 0 65536\r\n", 200,
     Left::emptyResultFile},
    {"M1Zero", Setup::danFile, "0 1 0.098 0.196 0 0 0 0 100\r\n", 200, Left::emptyResultFile},
    {"MassesSumToZero", Setup::danFile, "1 -1 0.098 0.196 0 0 0 0 100\r\n", 200,
     Left::emptyResultFile},
    {"NegativeDeflection", Setup::danFile, "1 1 -0.05 0.196 0 0 0 0 100\r\n", 207,
     Left::emptyResultFile},
    {"NegativeStiffnessOfSpring1", Setup::danFile, "1 1 -1 0.01 0 0 0 0 100\r\n", 207,
     Left::emptyResultFile},
    {"OverflowInTheConstants", Setup::danFile, "1e38 1 0.098 0.196 0 0 0 0 100\r\n", 205,
     Left::emptyResultFile},
    {"M2ZeroAtTheFirstStep", Setup::danFile, "1 0 0.098 0.196 0 0 0 0 100\r\n", 200,
     Left::headerOnly},
    {"OverflowAtTheFirstStep", Setup::danFile, "1 1 0.098 0.196 1e37 0 0 0 100\r\n", 205,
     Left::headerOnly},
};

class FaultTest : public testing::TestWithParam<std::tuple<FaultCase, Build>> {};

// The code is padded to three digits, so code 5 appears as 005, and it is the one captured group.
// The address may be any pair of four-digit hexadecimal numbers.
const testsupport::Pattern kFaultLine("Runtime error ([0-9]{3}) at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");

TEST_P(FaultTest, StopsWithTheCodeAndLeavesTheResultFile) {
  const auto& [fault, build] = GetParam();
  ScratchDir dir;
  RunOptions options;
  std::filesystem::path program = programPath(build.program);
  switch (fault.setup) {
    case Setup::danFile:
      dir.write("dan.txt", fault.dan);
      break;
    case Setup::noDanFile:
      break;
    case Setup::danIsFolder:
      std::filesystem::create_directory(dir / "dan.txt");
      break;
    case Setup::resultIsFolder:
      dir.write("dan.txt", fault.dan);
      // A folder that already has the result file's name makes its creation fail although the
      // parent folder is writable.
      std::filesystem::create_directory(dir / build.resultFile);
      break;
    case Setup::readOnlyFolder:
      dir.write("dan.txt", fault.dan);
      // The unprivileged user below may not reach the build folder (a clone in a folder
      // that only its owner may enter): the program runs from a copy in the scratch folder.
      std::filesystem::copy_file(programPath(build.program), dir / build.program);
      program = dir / build.program;
      // Without an option argument this call replaces the permission bits, which takes away write
      // access. It must follow the writing of dan.txt and the copy, as the folder accepts no new
      // entries afterwards. The rights for others let the unprivileged user enter it.
      std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec |
                                                   std::filesystem::perms::others_read |
                                                   std::filesystem::perms::others_exec);
      std::filesystem::permissions(dir / "dan.txt", std::filesystem::perms::others_read,
                                   std::filesystem::perm_options::add);
      // Permission bits do not stop root: run as nobody then.
      options.inChild = [] {
        // The group is changed first, because after setuid the process would no longer have the
        // right to change it. Exit code 125 is used by no row of the table, so the test can tell
        // this failure from a stop of the program and skip itself.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
      };
      break;
  }
  // The runner is called directly and not through run(), since the program may be the copy in the
  // scratch folder.
  const RunResult result = testsupport::runProgram(program, dir.path(), options);
  if (result.exitCode == 125) GTEST_SKIP() << "cannot drop root rights here";

  EXPECT_EQ(result.exitCode, fault.code);
  const auto line = kFaultLine.wholeMatch(result.output);
  ASSERT_TRUE(line) << result.output;
  EXPECT_EQ(std::stoi((*line)[1]), fault.code);
  if (fault.setup == Setup::readOnlyFolder) {
    // Code 5 is also what an unreadable dan.txt gives, at the statement before.
    ScratchDir empty;
    // A run in an empty folder stops at the opening of dan.txt with code 2. The codes differ in
    // any case, so only the text from " at " on, the address, is compared.
    const std::string atOpening = run(build, empty).output;
    EXPECT_NE(result.output.substr(result.output.find(" at ")),
              atOpening.substr(atOpening.find(" at ")))
        << "stops at the creation of the result file";
  }

  // The value stays an optional so that an empty file and a missing one remain different:
  // comparing with "" succeeds only if the file exists.
  const std::optional<std::string> left = dir.read(build.resultFile);
  switch (fault.left) {
    case Left::noResultFile:
      EXPECT_FALSE(dir.exists(build.resultFile));
      break;
    case Left::emptyResultFile:
      EXPECT_EQ(left, "");
      break;
    case Left::headerOnly:
      EXPECT_EQ(left, simref::kHeader + "\r\n");
      break;
    case Left::folderUntouched:
      EXPECT_TRUE(std::filesystem::is_directory(dir / build.resultFile));
      EXPECT_TRUE(std::filesystem::is_empty(dir / build.resultFile));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Builds, FaultTest, testing::Combine(testing::ValuesIn(kFaultCases), testing::ValuesIn(kBuilds)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).program;
    });

// An overflow after some rows: the result file keeps exactly the rows written before it,
// each a whole line, although they are not a whole number of 128-byte blocks.
struct LateOverflow {
  const char* program;
  std::size_t rowsBefore;
};

void PrintTo(const LateOverflow& overflow, std::ostream* os) { *os << overflow.program; }

// V2 is multiplied by roughly h * c / m2 = 0.19 * 3.5 / 1e-6, about 7e5, in an Euler step. It is
// near 2e5 after step 1 and 2e34 after step 6, so step 7 passes the limit of 1.7e38. A Heun step
// multiplies by about half the square of its own factor, 5e10 or more, and fails at step 4. Each
// completed step writes one row.
const LateOverflow kLateOverflows[] = {{"vibeuler1", 6}, {"vibheun2", 3}, {"vibheun05", 3}};

class LateOverflowTest : public testing::TestWithParam<LateOverflow> {};

TEST_P(LateOverflowTest, KeepsTheRowsBeforeTheFault) {
  // Mass 2 a millionth of mass 1: its own vibration on spring 1 is far too fast for the
  // step, and the state grows by orders of magnitude from step to step.
  const simref::Tokens input{{"1", "1e-6", "0.1", "0.1", "0.01", "0", "0", "0", "10"}};
  const Build& build = buildNamed(GetParam().program);
  ScratchDir dir;
  dir.write("dan.txt", input.danFile());
  const RunResult result = run(build, dir);
  EXPECT_EQ(result.exitCode, 205);
  EXPECT_TRUE(kFaultLine.matchesWhole(result.output)) << result.output;

  const std::string bytes = dir.read(build.resultFile).value_or("");
  const std::optional<std::vector<std::string>> lines = simref::crlfLines(bytes);
  ASSERT_TRUE(lines) << "the file ends at a line end";
  // Only the header and the completed rows may be present; the empty line, the labels and the
  // value line belong to a finished run.
  ASSERT_EQ(lines->size(), 1 + GetParam().rowsBefore);
  EXPECT_EQ((*lines)[0], simref::kHeader);
  // More than one 128-byte block must have been filled, or the case of a partly filled last block
  // after a full one would not be exercised.
  EXPECT_GT(bytes.size(), 128u);

  // Either setting of the last argument would do. Half the span is reached at t = 5h, while the
  // last row compared, row 6, depends on evaluations up to t = 4h only.
  const simref::Run reference = simref::simulate(input, build, false);
  ASSERT_GE(reference.rows.size(), GetParam().rowsBefore);
  // The fields are added one by one because compareResultFile expects the labels and maxima of a
  // finished run.
  simref::Comparison c;
  for (std::size_t i = 0; i < GetParam().rowsBefore; ++i) {
    const std::optional<std::vector<std::string>> fields = simref::splitFields((*lines)[i + 1]);
    ASSERT_TRUE(fields && fields->size() == 5) << (*lines)[i + 1];
    for (int j = 0; j < 5; ++j) {
      const long double v = reference.rows[i][j];
      // The tolerance grows with the value. V2 reaches about 1e28 in these rows, where an absolute
      // limit would reject ordinary rounding differences.
      c.add((*fields)[j], v, 1e-8L * std::max(1.0L, std::fabs(v)), "row " + std::to_string(i + 1));
    }
  }
  EXPECT_EQ(c.unexplained, 0) << c.firstUnexplained;
}

INSTANTIATE_TEST_SUITE_P(Builds, LateOverflowTest, testing::ValuesIn(kLateOverflows),
                         [](const auto& info) { return std::string(info.param.program); });

// --- Ctrl-Break ----------------------------------------------------------------------

class BreakTest : public testing::TestWithParam<Build> {};

// dan.txt is a pipe that never delivers: once the program has created its result file and
// waits in the read, a helper sends the break signal.
TEST_P(BreakTest, EndsWithCode255AndNoMessage) {
  const Build& build = GetParam();
  ScratchDir dir;
  ASSERT_EQ(::mkfifo((dir / "dan.txt").c_str(), 0600), 0);
  const std::string resultFile = build.resultFile;
  RunOptions options;
  // The hook runs in the process that becomes the program. After the fork the parent returns and
  // goes on to be the program, while the child stays as the helper, so getppid() in the helper
  // names the program.
  options.inChild = [resultFile] {
    if (::fork() != 0) return;
    // The helper gives up the standard streams it inherited, so it does not keep the program's
    // output open after the program has ended.
    for (int fd = 0; fd <= 2; ++fd) ::close(fd);
    const int writer = ::open("dan.txt", O_WRONLY);  // returns once the program reads
    struct stat st;
    // The wait is bounded at 10000 tries of about 1 ms, some 10 seconds, which stays below the 20
    // second timeout. The helper keeps its end of the pipe open until after the signal; closing it
    // earlier would give the program an end of file in place of a blocked read.
    for (int tries = 0; tries < 10000 && ::stat(resultFile.c_str(), &st) != 0; ++tries) {
      ::usleep(1000);
    }
    ::usleep(20000);
    ::kill(::getppid(), SIGINT);
    ::sleep(1);
    ::close(writer);
    ::_exit(0);
  };
  options.timeoutSeconds = 20;
  const RunResult result = run(build, dir, options);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, "");
  // An empty file, as opposed to a missing one, shows that the program had created it and was
  // stopped before writing the header.
  EXPECT_EQ(dir.read(build.resultFile), "");
}

INSTANTIATE_TEST_SUITE_P(Builds, BreakTest, testing::ValuesIn(kBuilds), buildName);

// --- Options -------------------------------------------------------------------------

class OptionTest : public testing::TestWithParam<std::tuple<std::string, Build>> {};

TEST_P(OptionTest, AnswersWithoutReadingOrWriting) {
  const auto& [option, build] = GetParam();
  ScratchDir dir;  // no dan.txt: the option does not need one
  RunOptions options;
  // The option comes second, behind an unrelated argument, so it must be recognized at a position
  // other than the first.
  options.arguments = {"extra", option};
  const RunResult result = run(build, dir, options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.substr(0, result.output.find("\r\n")),
            std::string(build.program) + " " + VERSION_STRING);
  if (std::string(option) == "--help") {
    EXPECT_NE(result.output.find("dan.txt"), std::string::npos);
    EXPECT_NE(result.output.find(build.resultFile), std::string::npos);
  }
  EXPECT_FALSE(dir.exists(build.resultFile));
}

INSTANTIATE_TEST_SUITE_P(Builds, OptionTest,
                         testing::Combine(testing::Values(std::string("--help"),
                                                          std::string("--version")),
                                          testing::ValuesIn(kBuilds)),
                         [](const auto& info) {
                           // The two leading dashes are cut off because a test name may not
                           // contain them, giving names such as help_vibheun2.
                           return std::get<0>(info.param).substr(2) + "_" +
                                  std::get<1>(info.param).program;
                         });

}  // namespace
