// Whole runs of vibextract on the result files of simulation runs, checked against a
// separate reading of the table (a regular expression of the 3-decimals rule and integer
// thousandths), and its refusals of bad input and of outputs it cannot write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "sim/tests/sim_reference.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

const char* const kOutputs[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt", "danV1.txt", "danV2.txt"};

using testsupport::readFile;

RunResult simulate(const ScratchDir& dir, const std::string& program) {
  return testsupport::runProgram(testsupport::programPath(program), dir.path());
}

RunResult extract(const ScratchDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return testsupport::runProgram(testsupport::programPath("vibextract"), dir.path(), options);
}

// --- The model --------------------------------------------------------------------------

using Row = std::array<std::string, 5>;  // t y1 y2 V1 V2 as the table shows them

// The rows between the header and the empty line, each field found by the pattern of a
// number with 3 decimals.
std::vector<Row> tableRows(const std::string& result) {
  const std::vector<std::string> lines = simref::crlfLines(result).value();
  const testsupport::Pattern field("-?[0-9]+\\.[0-9]{3}");
  std::vector<Row> rows;
  for (std::size_t i = 1; i < lines.size() && !lines[i].empty(); ++i) {
    Row row;
    int c = 0;
    for (const std::string& number : field.allMatches(lines[i])) row.at(c++) = number;
    EXPECT_EQ(c, 5) << lines[i];
    rows.push_back(row);
  }
  return rows;
}

// A field as a whole number of thousandths.
long long thousandths(std::string field) {
  field.erase(field.find('.'), 1);
  return std::stoll(field);
}

// p / q rounded to the nearest integer, half away from zero (q > 0).
long long roundedRatio(long double p, long double q) {
  const long double magnitude = std::floor((2 * std::fabs(p) + q) / (2 * q));
  return static_cast<long long>(p < 0 ? -magnitude : magnitude);
}

// What the six files and the count should be for these rows and scales (pixels per
// metre, 0 for the default).
struct Expected {
  std::map<std::string, std::string> files;
  std::size_t count;
};

Expected expectedFiles(const std::vector<Row>& rows, long long scale, long long vscale) {
  const std::size_t R = rows.size();
  std::vector<std::size_t> picked;  // 0-based rows of the plot files
  if (R <= 100) {
    for (std::size_t r = 0; r < R; ++r) picked.push_back(r);
  } else {
    for (std::size_t k = 0; k < 100; ++k) picked.push_back(std::lround(k * (R - 1) / 99.0));
  }
  Expected expected;
  auto plotFile = [&](int column, int partner, long long given) {
    long long largest = 0;
    for (std::size_t r : picked) {
      for (int c : {column, partner})
        largest = std::max(largest, std::llabs(thousandths(rows[r][c])));
    }
    std::string text;
    for (std::size_t r : picked) {
      const long long v = thousandths(rows[r][column]);
      const long long integer = given != 0 ? roundedRatio(static_cast<long double>(v) * given, 1000)
                                : largest == 0 ? 0
                                               : roundedRatio(180.0L * v, largest);
      text += rows[r][0] + " " + std::to_string(integer) + "\r\n";
    }
    return text;
  };
  expected.files["D.txt"] = plotFile(1, 2, scale);
  expected.files["D2.txt"] = plotFile(2, 1, scale);
  expected.files["V1.txt"] = plotFile(3, 4, vscale);
  expected.files["V2.txt"] = plotFile(4, 3, vscale);
  // The fits take every row, up to 32767; of a run's 32768 rows the one left out is the
  // row where (k - 1) * 32767 / 32766 is a half and rounds up: row 16384.
  std::vector<std::size_t> fitRows;
  for (std::size_t r = 0; r < R; ++r) {
    if (R <= 32767 || r != 16383) fitRows.push_back(r);
  }
  for (auto [name, column] : {std::pair{"danV1.txt", 3}, std::pair{"danV2.txt", 4}}) {
    std::string text;
    for (int c : {0, column}) {
      for (std::size_t r : fitRows) text += rows[r][c] + "\r\n";
    }
    expected.files[name] = text;
  }
  expected.count = fitRows.size();
  return expected;
}

// --- Runs of the simulations ---------------------------------------------------------------

struct SimCase {
  const char* name;
  const char* program;
  const char* resultFile;
  std::string dan;
  std::size_t rows;
  long long scale = 0;  // --scale, 0 for the default
  long long vscale = 0;
};

// The case by its name, in test names and messages.
void PrintTo(const SimCase& c, std::ostream* os) { *os << c.name; }

std::string worked(const std::string& n) { return "1 1 0.098 0.196 0 0 0 0 " + n + "\r\n"; }

const std::string kElevenDigitsDir = SIM_FIXTURES_DIR "/eleven-digits/";

const SimCase kSimCases[] = {
    {"WorkedRun", "vibheun2", "rez22.txt", worked("100"), 101},
    {"OneStep", "vibheun2", "rez22.txt", worked("1"), 2},
    {"FiftyRows", "vibheun05", "rez205.txt", worked("49"), 50},
    {"NinetyNineRows", "vibeuler1", "rez1.txt", worked("98"), 99},
    {"HundredRows", "vibheun2", "rez22.txt", worked("99"), 100},
    {"HundredOneRows", "vibeuler1", "rez1.txt", worked("100"), 101},
    {"LongestRun", "vibheun05", "rez205.txt", worked("32767"), 32768},
    {"NegativeN", "vibeuler1", "rez1.txt", "1 1 0.098 0.196 -0.5 0.25 -1.5 2 -3\r\n", 1},
    // Two steps from rest: the force is off from t = Tmax / 2 on, every value is 0.
    {"AllZero", "vibheun2", "rez22.txt", worked("2"), 3},
    // Fields of about 1e8 run into each other.
    {"WideFields", "vibheun2", "rez22.txt", readFile(kElevenDigitsDir + "a/dan.txt"), 27},
    {"WideFieldsEuler", "vibeuler1", "rez1.txt", readFile(kElevenDigitsDir + "c/dan.txt"), 37},
    // 0.5 mm steps: many products are halves, which go away from zero.
    {"GivenScales", "vibheun2", "rez22.txt", worked("100"), 101, 500, 100},
    // Beyond 16 bits: written as they are (curveplot wraps them).
    {"ScaleBeyond16Bits", "vibheun05", "rez205.txt", worked("250"), 251, 1000000, 100000},
};

class SimRunTest : public testing::TestWithParam<SimCase> {};

TEST_P(SimRunTest, WritesThePlotAndFitFiles) {
  const SimCase& c = GetParam();
  ScratchDir dir;
  dir.write("dan.txt", c.dan);
  ASSERT_EQ(simulate(dir, c.program).exitCode, 0);
  const std::string result = dir.read(c.resultFile).value();
  const std::vector<Row> rows = tableRows(result);
  ASSERT_EQ(rows.size(), c.rows);

  std::vector<std::string> arguments;
  if (c.scale != 0) arguments = {"--scale", std::to_string(c.scale)};
  if (c.vscale != 0) arguments.insert(arguments.end(), {"--vscale", std::to_string(c.vscale)});
  arguments.push_back(c.resultFile);
  const RunResult run = extract(dir, arguments);
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_EQ(run.errors, "");

  const Expected expected = expectedFiles(rows, c.scale, c.vscale);
  for (const auto& [name, text] : expected.files) {
    EXPECT_EQ(dir.read(name).value_or("(missing)"), text) << name;
  }
  EXPECT_NE(run.output.find(std::string(c.resultFile) + ": " + std::to_string(c.rows) +
                            (c.rows == 1 ? " row read" : " rows read")),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("count to answer in the fits' dialogue: " +
                            std::to_string(expected.count) + "\r\n"),
            std::string::npos)
      << run.output;
}

INSTANTIATE_TEST_SUITE_P(Runs, SimRunTest, testing::ValuesIn(kSimCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SummaryTest, TellsRowsScalesAndTheCount) {
  ScratchDir dir;
  dir.write("dan.txt", worked("100"));
  ASSERT_EQ(simulate(dir, "vibheun2").exitCode, 0);
  const RunResult run = extract(dir, {"rez22.txt"});
  EXPECT_EQ(
      run.output,
      "rez22.txt: 101 rows read, t 0.000 to 1.884\r\n"
      "y1, y2 x 674.15730337 pixels per m (the largest, 0.267, at 180) -> D.txt, D2.txt\r\n"
      "V1, V2 x 102.62257697 pixels per m/s (the largest, 1.754, at 180) -> V1.txt, V2.txt\r\n"
      "plot files: 100 points each; danV1.txt, danV2.txt: 101 points\r\n"
      "count to answer in the fits' dialogue: 101\r\n");
}

// The largest and the smallest values a run writes: a field whose digits would overflow
// while they are gathered is read by its significant digits, and a scale far below 1 is
// shown with its digits and a power of ten.
struct ValueCase {
  const char* name;
  std::string y1;  // y1 of the one row, as the table shows it
  std::string scaleLine;
  std::string plotLine;  // the line of D.txt
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

const ValueCase kValueCases[] = {
    {"AroundOneE35", "170000000000000000000000000000000000.000",
     "y1, y2 x 1.0588235294e-33 pixels per m (the largest, "
     "170000000000000000000000000000000000.000, at 180) -> D.txt, D2.txt",
     "0.000 180"},
    {"ThreeE35", "-300000000000000000000000000000000000.000",
     "y1, y2 x 6e-34 pixels per m (the largest, 300000000000000000000000000000000000.000, "
     "at 180) -> D.txt, D2.txt",
     "0.000 -180"},
    {"TheLargestReal", "170141183460000000000000000000000000000.000",
     "y1, y2 x 1.0579449157e-36 pixels per m (the largest, "
     "170141183460000000000000000000000000000.000, at 180) -> D.txt, D2.txt",
     "0.000 180"},
    {"SmallestFixedScale", "1800000.000",
     "y1, y2 x 0.0001 pixels per m (the largest, 1800000.000, at 180) -> D.txt, D2.txt",
     "0.000 180"},
    {"BelowTheFixedScales", "18000000.000",
     "y1, y2 x 1e-5 pixels per m (the largest, 18000000.000, at 180) -> D.txt, D2.txt",
     "0.000 180"},
};

class ValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(ValueTest, IsReadAndScaled) {
  const ValueCase& c = GetParam();
  ScratchDir dir;
  dir.write("rez22.txt", simref::kHeader + "\r\n0.000" + c.y1 +
                             "   0.000   0.000   0.000\r\n\r\n   maxy1   maxy2   maxV1   "
                             "maxV2  \r\n" +
                             c.y1 + "   0.000   0.000   0.000\r\n");
  const RunResult run = extract(dir, {"rez22.txt"});
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.output.find("\r\n" + c.scaleLine + "\r\n"), std::string::npos) << run.output;
  EXPECT_EQ(dir.read("D.txt"), c.plotLine + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Values, ValueTest, testing::ValuesIn(kValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The summary holds the count that the fits need: a summary standard output does not
// take is a fault, said on standard error.
TEST(SummaryTest, ASummaryLostIsAFault) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  dir.write("dan.txt", worked("100"));
  ASSERT_EQ(simulate(dir, "vibheun2").exitCode, 0);
  const RunResult run = testsupport::runInChild(dir.path(), [&] {
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    const std::string program = testsupport::programPath("vibextract").string();
    ::execl(program.c_str(), program.c_str(), "rez22.txt", nullptr);
  });
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors, "vibextract: cannot write standard output: disk full (101)\n");
  for (const char* name : kOutputs) EXPECT_TRUE(dir.exists(name)) << name;
}

// --- Refusals --------------------------------------------------------------------------

const std::string kHeader = simref::kHeader + "\r\n";
const std::string kRow = "0.000   0.000   0.000   0.000   0.000\r\n";
const std::string kEnd =
    "\r\n   maxy1   maxy2   maxV1   maxV2  \r\n   0.000   0.000   0.000   0.000\r\n";

struct RefusalCase {
  const char* name;
  std::map<std::string, std::string> files;
  std::vector<std::string> arguments;
  int exitCode;
  std::string message;  // the line on standard error
};

// The case by its name, in test names and messages.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

const RefusalCase kRefusalCases[] = {
    {"MissingFile", {}, {"rez22.txt"}, 2, "rez22.txt: file not found (2)"},
    {"MissingFolder", {}, {"runs/rez22.txt"}, 3, "runs/rez22.txt: path not found (3)"},
    {"NoFileNamed",
     {},
     {},
     2,
     "no result file named (vibextract [--scale S] [--vscale S] RESULT_FILE)"},
    {"NotATable",
     {{"dan.txt", worked("100")}},
     {"dan.txt"},
     106,
     "dan.txt: no result table (line 1 is not the header t y1 y2 V1 V2)"},
    {"EmptyFile",
     {{"rez1.txt", ""}},
     {"rez1.txt"},
     106,
     "rez1.txt: no result table (line 1 is not the header t y1 y2 V1 V2)"},
    {"NoRows",
     {{"rez1.txt", kHeader + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt: the table has no rows"},
    {"NoEmptyLine",
     {{"rez1.txt", kHeader + kRow + kRow}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 4: the file ends before the empty line that ends the table"},
    {"BadField",
     {{"rez1.txt", kHeader + kRow + "0.019   0.000   0.0x0   0.000   0.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 3: y2 \"0.0x0\" is not a number with 3 decimals"},
    {"TwoDecimals",
     {{"rez1.txt", kHeader + "0.000   0.000   0.000   0.00   0.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 2: V1 \"0.00\" is not a number with 3 decimals"},
    {"TooFewFields",
     {{"rez1.txt", kHeader + "0.000   0.000   0.000   0.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 2: only 4 of the 5 fields t y1 y2 V1 V2"},
    {"MoreFields",
     {{"rez1.txt", kHeader + "0.000   0.000   0.000   0.000   0.000   1.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 2: more than 5 fields: \"1.000\""},
    {"FieldTooWide",
     {{"rez1.txt",
       kHeader + "0.000 " + std::string(41, '0') + ".000 0.000 0.000 0.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 2: y1 is wider than any field of a result table"},
    {"FieldOutOfRange",
     {{"rez1.txt",
       kHeader + "0.000 2" + std::string(38, '0') + ".000 0.000 0.000 0.000\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 2: y1 \"200000000000000000000000...\" is not a number or out of range"},
    // Read in bounded memory: no more of a line than a table line can be is kept.
    {"LineLongerThanAnyTableLine",
     {{"rez1.txt", kHeader + kRow + std::string(1025, '0') + "\r\n" + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt, line 3: longer than any line of a result table (more than 1024 characters)"},
    {"HeaderLongerThanAnyTableLine",
     {{"rez1.txt", std::string(100000, ' ') + kHeader + kRow + kEnd}},
     {"rez1.txt"},
     106,
     "rez1.txt: no result table (line 1 is not the header t y1 y2 V1 V2)"},
    {"ScaleNotANumber",
     {{"rez1.txt", kHeader + kRow + kEnd}},
     {"--scale", "1,5", "rez1.txt"},
     106,
     "--scale \"1,5\" is not a number or out of range"},
    {"ScaleWithoutNumber",
     {{"rez1.txt", kHeader + kRow + kEnd}},
     {"rez1.txt", "--vscale"},
     106,
     "--vscale needs a number"},
    {"ScaleBeyondTheIntegers",
     {{"rez1.txt", kHeader + kRow + "0.019   0.000  -2.148   0.000   0.000\r\n" + kEnd}},
     {"--scale", "1e9", "rez1.txt"},
     106,
     "rez1.txt, line 3: y2 \"-2.148\" times the scale is beyond the integers of the plot files"},
};

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, NamesTheFileAndTheCauseAndWritesNothing) {
  const RefusalCase& c = GetParam();
  ScratchDir dir;
  for (const auto& [name, text] : c.files) dir.write(name, text);
  const RunResult run = extract(dir, c.arguments);
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.errors, "vibextract: " + c.message + "\n");
  EXPECT_TRUE(testsupport::Pattern("Runtime error \\d{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")
                  .matchesWhole(run.output))
      << run.output;
  for (const char* name : kOutputs) EXPECT_FALSE(dir.exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, RefusalTest, testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An output that cannot be created stops the run; the message tells what each file holds.
TEST(OutputFaultTest, AFolderInTheWayIsAccessDenied) {
  ScratchDir dir;
  dir.write("rez1.txt", kHeader + kRow + kEnd);
  std::filesystem::create_directory(dir / "V1.txt");
  const RunResult run = extract(dir, {"rez1.txt"});
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.errors,
            "vibextract: cannot create V1.txt: access denied (5); D.txt, D2.txt are complete; "
            "V1.txt, V2.txt, danV1.txt, danV2.txt are not written\n");
  EXPECT_EQ(dir.read("D.txt"), "0.000 0\r\n");
  EXPECT_FALSE(dir.exists("V2.txt"));
}

TEST(OutputFaultTest, AFullDiskLeavesTheNamedFileIncomplete) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  ScratchDir dir;
  dir.write("rez1.txt", kHeader + kRow + kEnd);
  std::filesystem::create_symlink("/dev/full", dir / "danV1.txt");
  const RunResult run = extract(dir, {"rez1.txt"});
  EXPECT_EQ(run.exitCode, 101);
  EXPECT_EQ(run.errors,
            "vibextract: writing danV1.txt: disk full (101); D.txt, D2.txt, V1.txt, V2.txt are "
            "complete; danV1.txt is incomplete; danV2.txt is not written\n");
  EXPECT_FALSE(dir.exists("danV2.txt"));
}

}  // namespace
