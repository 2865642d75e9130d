// Whole runs of vibcompare in scratch folders: its default runs give the three programs'
// tables, its error table and observed order follow from its CSV, its files have their
// byte form, and bad input is refused with one line naming the option or the file.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/real6.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"
#include "tests/support/stop_places.h"

namespace {

namespace fs = std::filesystem;
using numtext::Real6;
using testsupport::crlfLines;
using testsupport::Pattern;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

const fs::path kVibcompare = testsupport::programPath("vibcompare");

// Runs in the scratch folder, so dan.txt and the file names among the arguments are found and
// written there.
RunResult vibcompare(const ScratchDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return testsupport::runProgram(kVibcompare, dir.path(), options);
}

// Empty fields are kept: "a,,b" gives three fields and an empty line gives one empty field, which
// is what lets the tests check a line's field count.
std::vector<std::string> split(const std::string& line, char by = ',') {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(by, start);
    // For the last field end is npos; the length is then larger than what is left, and substr
    // stops at the line's end.
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The whole text must be a number: trailing characters, an empty field or a leading plus sign fail
// the test. The value returned is 0 if nothing could be read.
double number(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// A double that is a 6-byte value (40 significant bits, in range) as that value.
std::optional<Real6> asReal6(double x) {
  // Zero needs its own way out: frexp gives it fraction 0 and exponent 0, which would otherwise go
  // on as a biased exponent of 128 with no leading bit.
  if (x == 0) return Real6();
  int exponent = 0;
  const double fraction = std::frexp(std::abs(x), &exponent);  // in [0.5, 1)
  // Forty bits moved before the point make a 6-byte value a whole number from 2^39 up to below
  // 2^40. The double nearest 0.1 has more bits than that, leaves a fraction and is refused.
  const double scaled = std::ldexp(fraction, 40);
  if (scaled != std::floor(scaled)) return std::nullopt;
  // For x = 1 the fraction is 0.5 and the exponent 1, so the biased exponent is 129 and the
  // mantissa 2^39. For 1e39 the exponent is 130, and 258 is out of range.
  const int biased = exponent + 128;
  if (biased < 1 || biased > 255) return std::nullopt;
  return Real6::fromParts(x < 0, biased, static_cast<std::uint64_t>(scaled));
}

struct CsvRow {
  std::string run, rule, damping;
  // The row number counts from 1, and row 1 is the start at t = 0, so a run of n steps ends at row
  // n + 1.
  int n = 0, row = 0;
  std::array<double, 5> values{};  // t y1 y2 V1 V2
};

// Reads the CSV file's text into rows, in file order. A wrong header or field count is recorded as
// a failure without stopping, and a line with the wrong count is left out, so callers may get
// fewer rows than the file has lines.
std::vector<CsvRow> csvRows(const std::string& bytes) {
  const auto lines = crlfLines(bytes);
  EXPECT_TRUE(lines.has_value()) << "not CR LF lines";
  std::vector<CsvRow> rows;
  if (!lines) return rows;
  EXPECT_EQ(lines->front(), "run,rule,damping,n,row,t,y1,y2,V1,V2");
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const auto f = split((*lines)[i]);
    EXPECT_EQ(f.size(), 10u) << (*lines)[i];
    if (f.size() != 10) continue;
    // The damping stays text because the exact motion's run is named from it, as in "exact:1.7".
    CsvRow row{f[0], f[1], f[2], std::stoi(f[3]), std::stoi(f[4]), {}};
    // Columns 5 to 9 hold t, y1, y2, V1 and V2; in the loops over the four motion variables,
    // variable q is therefore values[q + 1].
    for (int k = 0; k < 5; ++k) row.values[k] = number(f[5 + k]);
    rows.push_back(row);
  }
  return rows;
}

// The last number, n = 100, is run as well as the counts of --steps, so a test giving 200,400 gets
// three counts.
const std::string kExample = "1 1 0.098 0.196 0 0 0 0 100\r\n";

// --- The three programs' tables -----------------------------------------------------

struct ProgramRun {
  // Spelled as in the CSV's run column, since rows are picked by comparing this text.
  const char* run;
  const char* program;
  const char* resultFile;
};
// The table test passes no --run, so these three must be among vibcompare's default runs; a
// missing one shows as a table with no rows seen.
constexpr ProgramRun kPrograms[] = {{"heun:2", "vibheun2", "rez22.txt"},
                                    {"heun:0.5", "vibheun05", "rez205.txt"},
                                    {"euler:1", "vibeuler1", "rez1.txt"}};

struct InputCase {
  const char* name;
  const char* dan;
};
// GoogleTest calls this to print the parameter. Without it the struct's raw bytes would be
// printed, and those are only pointers.
void PrintTo(const InputCase& c, std::ostream* os) { *os << c.name; }

// The names become part of the test names, so they must be unique and free of spaces and dashes.
// The last two inputs are the ends of the allowed range of n: 1 step gives 2 rows and 32767 steps
// give 32768.
const InputCase kInputs[] = {
    {"Example", "1 1 0.098 0.196 0 0 0 0 100"},
    {"Displaced", "1.5 0.7 0.05 0.12 0.02 -0.01 0.4 -0.3 250"},
    {"Stiff", "0.2 10 0.002 0.001 0 0 0 0 5000"},
    {"OneStep", "1 1 0.098 0.196 0.1 0 0 0 1"},
    {"MostSteps", "1 1 0.098 0.196 0.1 0.2 0.3 0.4 32767"},
};

class ProgramTables : public testing::TestWithParam<InputCase> {};

// Every value of the CSV is a 6-byte value, and as that value it prints the program's
// fields of every row: the runs are the programs' own computation.
TEST_P(ProgramTables, AreTheProgramsTablesToTheBit) {
  ScratchDir dir;
  dir.write("dan.txt", std::string(GetParam().dan) + "\r\n");
  const RunResult result = vibcompare(dir, {"--csv", "all.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.errors << result.output;
  const std::vector<CsvRow> rows = csvRows(*dir.read("all.csv"));
  for (const ProgramRun& program : kPrograms) {
    // The program runs in the same folder as vibcompare did, so both read the same dan.txt.
    ASSERT_EQ(
        testsupport::runProgram(testsupport::programPath(program.program), dir.path()).exitCode, 0);
    const auto lines = crlfLines(*dir.read(program.resultFile));
    ASSERT_TRUE(lines.has_value());
    std::vector<std::string> table;  // the table lines after the header, up to the empty one
    // Whatever follows the first empty line of the result file is not compared.
    for (std::size_t i = 1; i < lines->size() && !(*lines)[i].empty(); ++i) {
      table.push_back((*lines)[i]);
    }
    std::size_t seen = 0;
    for (const CsvRow& row : rows) {
      if (row.run != program.run) continue;
      // Must stop the test rather than just record a failure, as table[seen] below would read past
      // the end if the CSV had more rows than the program's table.
      ASSERT_LT(seen, table.size()) << program.run;
      std::string line;
      for (int k = 0; k < 5; ++k) {
        // This check is stricter than the printed text: two different values can print the same
        // digits, but a value computed in doubles would as a rule not fit in 40 bits.
        const std::optional<Real6> value = asReal6(row.values[k]);
        ASSERT_TRUE(value.has_value()) << row.values[k] << " is no 6-byte value";
        // The five fields are joined with nothing between them, so the result must equal the whole
        // table line, spaces included.
        line += numtext::formatReal(*value, k == 0 ? 3 : 8, 3);
      }
      EXPECT_EQ(line, table[seen]) << program.run << ", row " << row.row;
      EXPECT_EQ(row.row, static_cast<int>(seen) + 1);
      ++seen;
    }
    // Catches a CSV with too few rows, or none for this run; the assertion inside the loop catches
    // too many.
    EXPECT_EQ(seen, table.size()) << program.run;
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, ProgramTables, testing::ValuesIn(kInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The errors and the order from the CSV -------------------------------------------

TEST(ErrorTable, FollowsFromTheCsv) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  const RunResult result =
      vibcompare(dir, {"--run", "heun:2", "--run=euler:1.7", "--steps", "200,400", "--csv",
                       "rows.csv", "--errors", "errors.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const std::vector<CsvRow> rows = csvRows(*dir.read("rows.csv"));

  // run,n -> errors recomputed from the rows and the exact rows of the same factor and n.
  std::map<std::pair<std::string, int>, std::vector<const CsvRow*>> byRun;
  // The pointers refer into rows, which is const and outlives the map. File order is kept, so
  // index r means the same row in a run and in its exact motion.
  for (const CsvRow& row : rows) byRun[{row.run, row.n}].push_back(&row);
  const auto errorLines = crlfLines(*dir.read("errors.csv"));
  ASSERT_TRUE(errorLines.has_value());
  EXPECT_EQ(errorLines->front(),
            "run,rule,damping,n,err_y1,err_y2,err_V1,err_V2,peak_y1,peak_y2,peak_V1,peak_V2,"
            "rms_y1,rms_y2,rms_V1,rms_V2,final_y1,final_y2,final_V1,final_V2,evaluations,seconds,"
            "state,unstable_step,unstable_t");
  // The header and one line for each of two runs at n = 100, 200 and 400, which makes 7; the exact
  // motion has no line of its own.
  ASSERT_EQ(errorLines->size(), 1u + 2 * 3);
  std::map<std::pair<std::string, int>, double> errorOfY1;
  for (std::size_t i = 1; i < errorLines->size(); ++i) {
    const auto f = split((*errorLines)[i]);
    ASSERT_EQ(f.size(), 25u);
    const int n = std::stoi(f[3]);
    const auto& run = byRun[{f[0], n}];
    // A run or exact motion absent from the CSV gives an empty list here, and the size checks
    // below stop the test before any element is used.
    const auto& exact = byRun[{"exact:" + f[2], n}];
    ASSERT_EQ(run.size(), static_cast<std::size_t>(n) + 1) << f[0];
    ASSERT_EQ(exact.size(), run.size()) << f[0];
    // Per variable: the largest error, the largest exact value, the sum of squared errors and the
    // error of the last row, which is simply the last one assigned.
    std::array<double, 4> err{}, peak{}, squares{}, last{};
    for (std::size_t r = 0; r < run.size(); ++r) {
      EXPECT_EQ(run[r]->values[0], exact[r]->values[0]) << "the exact motion at the run's times";
      for (int q = 0; q < 4; ++q) {
        const double e = std::abs(run[r]->values[q + 1] - exact[r]->values[q + 1]);
        err[q] = std::max(err[q], e);
        squares[q] += e * e;
        last[q] = e;
        peak[q] = std::max(peak[q], std::abs(exact[r]->values[q + 1]));
      }
    }
    // Each column against its own variable.
    for (int q = 0; q < 4; ++q) {
      // Exact equality works because the CSV's numbers read back as the very doubles the program
      // used, and the same differences and maxima then give the same result.
      EXPECT_EQ(number(f[4 + q]), err[q]) << f[0] << " " << n;
      EXPECT_EQ(number(f[8 + q]), peak[q]) << f[0] << " " << n;
      // The mean is over n + 1 rows, the start included. Only this column gets a tolerance, as a
      // sum of squares depends on how its additions are rounded.
      EXPECT_NEAR(number(f[12 + q]), std::sqrt(squares[q] / double(run.size())), 1e-12 * err[q])
          << f[0] << " " << n;
      EXPECT_EQ(number(f[16 + q]), last[q]) << f[0] << " " << n;
    }
    // Heun evaluates the accelerations twice per step and Euler once: at n = 200 the table must
    // say 400 and 200.
    const int stages = f[1] == "heun" ? 2 : 1;
    EXPECT_EQ(f[20], std::to_string(n * stages));
    EXPECT_GE(number(f[21]), 0);
    EXPECT_EQ(f[22], "stable");
    errorOfY1[{f[0], n}] = err[0];
  }
  // n = 100 stands only in dan.txt, so this shows that --steps adds to the file's count and does
  // not replace it.
  EXPECT_EQ(byRun.count({"euler:1.7", 100}), 1u);
  // The map is sorted by run name, and "euler:1.7" comes before "exact:..." and "heun:2", so its
  // first entry is the Euler run.
  EXPECT_EQ(byRun.begin()->second.front()->damping, "1.7");

  // The observed order of y1 in the report, to its 3 decimals.
  for (const std::string run : {"heun:2", "euler:1.7"}) {
    for (int n : {100, 200}) {
      char expected[64];
      std::snprintf(expected, sizeof expected, "%d -> %d", n, 2 * n);
      // An error that falls from 4e-4 to 1e-4 when n doubles gives log2(4) = 2.000.
      const double order = std::log2(errorOfY1[{run, n}] / errorOfY1[{run, 2 * n}]);
      char value[32];
      std::snprintf(value, sizeof value, "%.3f", order);
      // The space after the value keeps a number with further decimals from matching.
      const Pattern line(run + " +" + expected + " +" + value + " ");
      EXPECT_TRUE(line.foundIn(result.output)) << run << " " << n << ": " << value << "\n"
                                               << result.output;
    }
  }
  // Heun's order is about 2, Euler's about 1.
  EXPECT_NEAR(std::log2(errorOfY1[{"heun:2", 200}] / errorOfY1[{"heun:2", 400}]), 2, 0.2);
  // The bounds allow Euler's error to fall by a factor of about 1.6 to 2.5 per doubling, and
  // Heun's above by about 3.5 to 4.6.
  EXPECT_NEAR(std::log2(errorOfY1[{"euler:1.7", 200}] / errorOfY1[{"euler:1.7", 400}]), 1, 0.3);
}

// --- Byte form ------------------------------------------------------------------------

TEST(CsvForm, HeaderRowsAndNames) {
  ScratchDir dir;
  // Three steps give four rows for each of the two runs and the two exact motions, 16 lines after
  // the header, few enough to list in full below.
  dir.write("dan.txt", "1 1 0.098 0.196 0 0 0 0 3\r\n");
  const RunResult result =
      vibcompare(dir, {"--run", "heun:0.50", "--run", "euler:2", "--csv=rows.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto lines = crlfLines(*dir.read("rows.csv"));
  ASSERT_TRUE(lines.has_value());
  // Cuts every line before its third comma, which leaves the run, rule and damping columns.
  const std::vector<std::string> firstFields = [&] {
    std::vector<std::string> f;
    for (const std::string& l : *lines)
      f.push_back(l.substr(0, l.find(',', l.find(',', l.find(',') + 1) + 1)));
    return f;
  }();
  // The run column keeps the factor as typed, 0.50, while the damping column and the exact
  // motion's name use the number's short form, 0.5. The exact motions follow all the runs, one per
  // factor.
  const std::vector<std::string> expected = {
      "run,rule,damping",    "heun:0.50,heun,0.5",  "heun:0.50,heun,0.5",  "heun:0.50,heun,0.5",
      "heun:0.50,heun,0.5",  "euler:2,euler,2",     "euler:2,euler,2",     "euler:2,euler,2",
      "euler:2,euler,2",     "exact:0.5,exact,0.5", "exact:0.5,exact,0.5", "exact:0.5,exact,0.5",
      "exact:0.5,exact,0.5", "exact:2,exact,2",     "exact:2,exact,2",     "exact:2,exact,2",
      "exact:2,exact,2"};
  EXPECT_EQ(firstFields, expected);
  // The first row is the start: row 1 at t = 0, with zeros written as a bare 0.
  EXPECT_EQ((*lines)[1], "heun:0.50,heun,0.5,3,1,0,0,0,0,0");
  // The standard output is CR LF lines too, and names the constants with their units.
  const auto report = crlfLines(result.output);
  ASSERT_TRUE(report.has_value());
  for (const char* piece : {" m/s^2", " N/m", " rad/s", "Tmax = ", "N s/m (damping x0.5)",
                            "N s/m (damping x2)", "h = "}) {
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece;
  }
}

struct FigureCase {
  const char* option;
  // The first bytes the file must have; they identify its format without tying the test to what is
  // drawn.
  std::string header;
};
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.option; }

class Figures : public testing::TestWithParam<FigureCase> {};

TEST_P(Figures, AreWrittenWhole) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  // Skipping the two dashes turns --png into figure.png.
  const std::string file = std::string("figure.") + (GetParam().option + 2);
  const RunResult result = vibcompare(dir, {GetParam().option, file, "--steps", "50,200"});
#if !VIB_FIGURES_BUILT
  // A build without PLplot refuses the figure before anything runs.
  EXPECT_EQ(result.exitCode, 162);
  EXPECT_EQ(result.errors, std::string("vibcompare: ") + GetParam().option +
                               ": this build draws no figures (--csv, --errors and --energy "
                               "hold the same data)\n");
  EXPECT_FALSE(dir.exists(file));
  // The rest expects a drawn figure and exit code 0, so a build without figures has to leave here.
  return;
#endif
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto bytes = dir.read(file);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->substr(0, GetParam().header.size()), GetParam().header);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is listed in no particular order, so the names are sorted before the comparison.
  // The exact list also shows that no temporary file stays behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dan.txt", file}));
}

INSTANTIATE_TEST_SUITE_P(Formats, Figures,
                         testing::Values(FigureCase{"--png", "\x89PNG\r\n\x1a\n"},
                                         FigureCase{"--svg", "<?xml"},
                                         FigureCase{"--pdf", "%PDF-"}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

// --- Refusals -------------------------------------------------------------------------

struct Refusal {
  const char* name;
  std::vector<std::string> arguments;
  // An empty string means the example input, for cases where the file plays no part. A dan.txt
  // that is really empty therefore cannot be tested through this table.
  const char* dan;  // nullptr: no dan.txt
  int exitCode;
  // Compared as a whole, so the text must end with its line break and nothing else may be written
  // there.
  std::string errors;  // the line on standard error
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

// Some cases rest on arithmetic: 40000 - 65536 = -25536, and 65636 - 65536 = 100, which is refused
// although 100 alone would be a valid count. Factors are compared as numbers, so heun:2.0 repeats
// heun:2. A bad n in the file is refused even when --steps gives a good one.
const Refusal kRefusals[] = {
    {"UnknownRule",
     {"--run", "rk5:2"},
     "",
     106,
     "vibcompare: --run \"rk5:2\": the rule \"rk5\" is none of euler, heun, rk4, symplectic, "
     "newmark, newmark-linear\n"},
    {"NoFactor",
     {"--run=heun"},
     "",
     106,
     "vibcompare: --run \"heun\": give RULE:FACTOR, such as heun:2\n"},
    {"FactorZero",
     {"--run", "heun:0"},
     "",
     106,
     "vibcompare: --run \"heun:0\": the damping factor \"0\" is not a positive number\n"},
    {"FactorNegative",
     {"--run", "euler:-1"},
     "",
     106,
     "vibcompare: --run \"euler:-1\": the damping factor \"-1\" is not a positive number\n"},
    {"FactorNotANumber",
     {"--run", "euler:two"},
     "",
     106,
     "vibcompare: --run \"euler:two\": the damping factor \"two\" is not a positive number\n"},
    {"StepsZero",
     {"--steps", "100,0"},
     "",
     106,
     "vibcompare: --steps \"100,0\": \"0\" is not a step count from 1 to 32767\n"},
    {"StepsTooMany",
     {"--steps=32768"},
     "",
     106,
     "vibcompare: --steps \"32768\": \"32768\" is not a step count from 1 to 32767\n"},
    {"StepsEmptyItem",
     {"--steps", "100,,200"},
     "",
     106,
     "vibcompare: --steps \"100,,200\": \"\" is not a step count from 1 to 32767\n"},
    {"UnknownOption",
     {"--rum", "heun:2"},
     "",
     106,
     "vibcompare: unknown option \"--rum\" (vibcompare --help lists them)\n"},
    {"SameRunTwice",
     {"--run", "heun:2", "--run", "heun:2.0"},
     "",
     106,
     "vibcompare: --run \"heun:2.0\" is the same run as \"heun:2\"\n"},
    {"CsvWithoutName", {"--csv"}, "", 2, "vibcompare: --csv needs the name of a file\n"},
    {"OutputOverInput",
     {"--csv", "dan.txt"},
     "",
     106,
     "vibcompare: --csv \"dan.txt\" is the same file as DAN_FILE \"dan.txt\"\n"},
    {"MissingFile", {}, nullptr, 2, "vibcompare: cannot read dan.txt: file not found (2)\n"},
    {"MissingNamedFile",
     {"other.txt"},
     "",
     2,
     "vibcompare: cannot read other.txt: file not found (2)\n"},
    {"BadToken",
     {},
     "1 1 0.098 0.1x96 0 0 0 0 100\r\n",
     106,
     "vibcompare: dan.txt line 1: d2 is '0.1x96', not a number (letters are not digits)\n"},
    {"NAsAReal",
     {},
     "1 1 0.098 0.196 0 0 0 0 100.0\r\n",
     106,
     "vibcompare: dan.txt line 1: n is '100.0', not a whole number; n is the number of steps, "
     "1 to 32767\n"},
    {"NKeptIn16Bits",
     {},
     "1 1 0.098 0.196 0 0 0 0 40000\r\n",
     106,
     "vibcompare: n is '40000' in dan.txt, kept in 16 bits as -25536 (n is the number of steps, "
     "1 to 32767)\n"},
    {"NFromLow16Bits",
     {},
     "1 1 0.098 0.196 0 0 0 0 65636\r\n",
     106,
     "vibcompare: n is '65636' in dan.txt, kept in 16 bits as 100 (n is the number of steps, 1 "
     "to 32767)\n"},
    {"NZero",
     {},
     "1 1 0.098 0.196 0 0 0 0 0\r\n",
     106,
     "vibcompare: n is '0' in dan.txt (n is the number of steps, 1 to 32767)\n"},
    {"NNegative",
     {"--steps", "100"},
     "1 1 0.098 0.196 0 0 0 0 -5\r\n",
     106,
     "vibcompare: n is '-5' in dan.txt (n is the number of steps, 1 to 32767)\n"},
    {"NMissing",
     {},
     "1 1 0.098 0.196 0 0 0 0\r\n",
     106,
     "vibcompare: n is missing in dan.txt (it holds fewer than 9 numbers) (n is the number of "
     "steps, 1 to 32767)\n"},
    {"PulseUnknown",
     {"--pulse", "step"},
     "",
     106,
     "vibcompare: --pulse \"step\": give programs or steps\n"},
    {"TargetZero",
     {"--target", "0"},
     "",
     106,
     "vibcompare: --target \"0\": give a percentage above 0\n"},
    {"CsvFolderMissing",
     {"--csv", "none/rows.csv"},
     "",
     3,
     "vibcompare: --csv: cannot write none/rows.csv: path not found (3)\n"},
    {"ErrorsFileIsAFolder",
     {"--errors", "."},
     "",
     5,
     "vibcompare: --errors: cannot write .: access denied (5)\n"},
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, NameTheCauseAndWriteNothing) {
  const Refusal& c = GetParam();
  ScratchDir dir;
  // The example must be written as it stands for an empty text, so that the option or output file
  // under test is the only thing wrong.
  if (c.dan != nullptr) dir.write("dan.txt", *c.dan ? c.dan : kExample);
  const RunResult result = vibcompare(dir, c.arguments);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.errors, c.errors);
  // The fault line must be the entire standard output, so no part of the report may come before a
  // refusal. The code has three digits, and the place is left open because it is not the subject
  // here.
  EXPECT_TRUE(Pattern("Runtime error [0-9]{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")
                  .matchesWhole(result.output))
      << result.output;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_EQ(entry.path().filename(), "dan.txt");
    ++files;
  }
  // Together with the name check in the loop this means that dan.txt, if the case has one, is the
  // only file left: no output file and no half-written one.
  EXPECT_EQ(files, c.dan != nullptr ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A fault of the step code or of its reader stops vibcompare with the programs' own line:
// the same code and the same statement, in vibcompare's name (the place's first half).
TEST(StepCodeFaults, StopAsTheProgramsStop) {
  // In turn: d1 is zero, m2 is zero, d2 contains a letter, and n is written as 1e2 where a whole
  // number is needed.
  for (const char* dan : {"1 1 0 0.196 0 0 0 0 100", "1 0 0.098 0.196 0 0 0 0 100",
                          "1 1 0.098 0.1x96 0 0 0 0 100", "1 1 0.098 0.196 0 0 0 0 1e2"}) {
    ScratchDir dir;
    dir.write("dan.txt", std::string(dan) + "\r\n");
    // vibheun2 supplies the expected output, exit code and message, so the test holds no codes or
    // places that would need updating by hand.
    const RunResult program =
        testsupport::runProgram(testsupport::programPath("vibheun2"), dir.path());
    const RunResult compared = vibcompare(dir, {"--csv", "rows.csv"});
    // The first colon divides the place AAAA:BBBB. The four digits before it belong to the program
    // and are replaced by vibcompare's; everything before and after them must be the same.
    const std::size_t colon = program.output.find(':');
    ASSERT_NE(colon, std::string::npos) << program.output;
    EXPECT_EQ(compared.output, program.output.substr(0, colon - 4) +
                                   testsupport::stopProgramNumber("vibcompare") +
                                   program.output.substr(colon))
        << dan;
    EXPECT_EQ(compared.exitCode, program.exitCode) << dan;
    // And the same words after the program's name.
    EXPECT_EQ(compared.errors.substr(compared.errors.find(':')),
              program.errors.substr(program.errors.find(':')))
        << dan;
    // Only this file is looked for, and not an otherwise empty folder, because vibheun2 ran here
    // too.
    EXPECT_FALSE(dir.exists("rows.csv"));
  }
}

// The end of the options, and a file name that looks like an option after it.
TEST(Options, DoubleDashEndsThem) {
  ScratchDir dir;
  // There is no dan.txt in the folder, so the run can succeed only if the name after the double
  // dash is taken as the input file.
  dir.write("--odd.txt", kExample);
  const RunResult result = vibcompare(dir, {"--run=euler:1", "--", "--odd.txt"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.output.find("vibcompare: --odd.txt, n = 100; runs euler:1\r\n"),
            std::string::npos)
      << result.output;
}

}  // namespace
