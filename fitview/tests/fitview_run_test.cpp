// Whole runs of fitview in a scratch folder: its polynomial line against the fit program's
// report for the same points, count and degree; how it pairs the numbers; its files; and
// every refusal, each before anything is written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::Pattern;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

// The scratch folder's path goes with the run, so the bare file names in the arguments mean the
// files that the test wrote there.
RunResult fitview(const ScratchDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return testsupport::runProgram(testsupport::programPath("fitview"), dir.path(), options);
}

// The fit program's report for the data in danV1.txt and these answers.
std::string lsqfitReport(const ScratchDir& dir, int count, int degree) {
  RunOptions options;
  // The answers are given as input, the count before the degree, each on its own line; the other
  // order would ask for a different fit.
  options.input = std::to_string(count) + "\n" + std::to_string(degree) + "\n";
  const RunResult run =
      testsupport::runProgram(testsupport::programPath("lsqfitv1"), dir.path(), options);
  // EXPECT and not ASSERT, because googletest's fatal assertions return without a value and so
  // cannot stand in a function that returns a string.
  EXPECT_EQ(run.exitCode, 0) << run.output;
  // The report is taken from the file the run leaves in the scratch folder; run.output serves only
  // to explain a failure.
  return dir.read("rezV1.txt").value_or("");
}

// Text that is not made of CR LF lines comes back as one telling line, so a comparison fails with
// that message in sight instead of reading an empty optional.
std::vector<std::string> lines(const std::string& text) {
  return testsupport::crlfLines(text).value_or(std::vector<std::string>{"(not CR LF lines)"});
}

// Times and values, one a line, with 3 decimals as vibextract writes them.
std::string pointsText(const std::vector<double>& ts, const std::vector<double>& vs) {
  std::string text;
  char line[40];
  for (const auto* column : {&ts, &vs}) {
    for (double x : *column) {
      std::snprintf(line, sizeof line, "%.3f\r\n", x);
      text += line;
    }
  }
  return text;
}

// n points of a damped oscillation over [from, to].
std::string oscillation(int n, double from, double to) {
  std::vector<double> ts, vs;
  for (int i = 0; i < n; ++i) {
    // Both ends are among the points, so n must be at least 2. The product is formed in double
    // before the division, so no whole-number division cuts it: 16 points over 0 to 1.5 lie 0.1
    // apart.
    ts.push_back(from + (to - from) * i / (n - 1));
    // The value is taken at the time before pointsText rounds it, so each column carries its own
    // rounding to 3 decimals.
    vs.push_back(1.75 * std::sin(6.5 * ts.back()) * std::exp(-0.2 * ts.back()));
  }
  return pointsText(ts, vs);
}

// One data file with the count and degree for which the two programs must print the same
// polynomial, character for character.
struct LineCase {
  const char* name;
  std::string data;
  int count;  // 0: fitview's default, half the numbers
  int degree;
};

// googletest finds this overload by the argument's type and shows the case by name when it fails,
// instead of dumping the bytes of the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class PolynomialLineTest : public testing::TestWithParam<LineCase> {};

// The last line of standard output is the last line of the fit program's report, byte for
// byte, for the same data, count and degree.
TEST_P(PolynomialLineTest, IsTheFitProgramsLine) {
  const LineCase& c = GetParam();
  ScratchDir dir;
  dir.write("danV1.txt", c.data);
  std::vector<std::string> arguments = {"--degree", std::to_string(c.degree), "danV1.txt"};
  // A count of 0 leaves the option out, which puts fitview's own default to the test. The count is
  // joined to its option by an equals sign while the degree stands apart, so both ways of giving a
  // value are used.
  if (c.count > 0) arguments.insert(arguments.begin(), "--count=" + std::to_string(c.count));
  const RunResult run = fitview(dir, arguments);
  // Fatal, because the lines read below mean nothing after a failed run.
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> shown = lines(run.output);
  ASSERT_FALSE(shown.empty());

  // The fit program has no default and must be told the count. Where fitview chose it, it is read
  // back from fitview's first line: the six numbers of workedExample make that line begin
  // "danV1.txt: 3 point".
  int count = c.count;
  if (count == 0) {
    const auto match = Pattern("^danV1.txt: ([0-9]+) points?,.*").wholeMatch(shown[0]);
    ASSERT_TRUE(match) << shown[0];
    count = std::stoi((*match)[1]);
  }
  const std::string report = lsqfitReport(dir, count, c.degree);
  // The report's last line has no line end of its own, so it is whatever follows the last CR LF;
  // the 2 steps over that pair.
  EXPECT_EQ(shown.back(), report.substr(report.rfind("\r\n") + 2));
}

INSTANTIATE_TEST_SUITE_P(
    Fits, PolynomialLineTest,
    testing::Values(LineCase{"workedExample", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n", 0, 1},
                    LineCase{"mean", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n", 0, 0},
                    LineCase{"cubic101", oscillation(101, 0, 1.884), 0, 3},
                    LineCase{"degree9", oscillation(101, 0, 1.884), 0, 9},
                    LineCase{"degree15", oscillation(101, 0, 1.884), 0, 15},
                    LineCase{"sixteenPointsDegree15", oscillation(16, 0, 1.5), 0, 15},
                    LineCase{"negativeTimes", oscillation(30, -2, 2), 0, 5},
                    LineCase{"fewerThanHalf", oscillation(101, 0, 1.884), 50, 4},
                    LineCase{"moreThanHalf", oscillation(20, 0, 1), 24, 2}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

// A count N takes numbers 1 to N as times and N + 1 to 2N as values. Of ten numbers, N = 4 leaves
// two unread, N = 7 finds three values and lacks four, and N = 10 finds no value at all.
TEST(Fitview, SaysHowACountOtherThanHalfPairsTheNumbers) {
  struct Case {
    int count;
    std::string line;
  } cases[] = {
      {4,
       "--count 4 pairs the 10 numbers of d.txt thus: times numbers 1 to 4, values numbers 5 "
       "to 8; numbers 9 to 10 not read"},
      {7,
       "--count 7 pairs the 10 numbers of d.txt thus: times numbers 1 to 7, values numbers 8 "
       "to 10; the 4 missing at the end read as 0"},
      {10,
       "--count 10 pairs the 10 numbers of d.txt thus: times numbers 1 to 10, values none of "
       "them; the 10 missing at the end read as 0"},
  };
  ScratchDir dir;
  dir.write("d.txt", "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n");
  for (const Case& c : cases) {
    const RunResult run =
        fitview(dir, {"--count", std::to_string(c.count), "--degree", "1", "d.txt"});
    // A count that does not fit the file is told to the user but is no error, so the run must
    // still succeed.
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    const std::vector<std::string> shown = lines(run.output);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[1], c.line);
  }
  // Half the numbers, given or not: no such line.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--count", "5", "d.txt"}, std::vector<std::string>{"d.txt"}}) {
    const RunResult run = fitview(dir, arguments);
    // The second line is blank when there is no pairing to explain. Reading it with at() makes
    // output that is too short throw instead of reading past the end.
    EXPECT_EQ(lines(run.output).at(1), "");
  }
}

// The files: CSV with CR LF, one row per power and per point; the figures in their formats.
// Whether this build draws figures (PLplot built in); without, fitview refuses the options.
constexpr bool kFigures = FIGURES_BUILT;

TEST(Fitview, WritesTheFilesAskedFor) {
  ScratchDir dir;
  dir.write("danV1.txt", oscillation(21, 0, 1.884));
  std::vector<std::string> arguments = {"--csv=p.csv", "--coefficients", "c.csv", "--summary",
                                        "s.csv"};
  // The figure options go in only where figures can be drawn, since elsewhere they would end the
  // run with code 106 before the CSV files could be looked at.
  if (kFigures) {
    arguments.insert(arguments.end(), {"--png", "f.png", "--svg", "f.svg", "--pdf", "f.pdf",
                                       "--x-label", "t (ms)", "--y-label=V (mm/s)"});
  }
  // The double dash ends the options, so the name after it is taken as the data file.
  arguments.insert(arguments.end(), {"--", "danV1.txt"});
  const RunResult run = fitview(dir, arguments);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  const std::vector<std::string> coefficients = lines(dir.read("c.csv").value_or(""));
  // No degree is given, so these five lines also pin the default degree at 3.
  ASSERT_EQ(coefficients.size(), 5u);  // the header, the powers 0 to 3
  EXPECT_EQ(coefficients[0], "power,suite,reference,std_error,ci_low,ci_high");
  // All five figures must be numbers here: the word "undefined", which stands for a figure that is
  // open, would not match.
  EXPECT_TRUE(Pattern("3(,[-0-9.e]+){5}").matchesWhole(coefficients[4])) << coefficients[4];
  const std::vector<std::string> summary = lines(dir.read("s.csv").value_or(""));
  ASSERT_EQ(summary.size(), 3u);  // the header, the suite's fit, the reference fit
  EXPECT_EQ(summary[0],
            "fit,rms,max_abs,r2,adj_r2,sd,aic,bic,durbin_watson,cond_x,cond_normal,digits_kept");
  // Ten numbers and then the digits kept, a whole number without sign or point. The plus sign is
  // allowed because large condition numbers may be written with an exponent such as e+10.
  EXPECT_TRUE(Pattern("suite(,[-0-9.e+]+){10},[0-9]+").matchesWhole(summary[1])) << summary[1];
  EXPECT_TRUE(Pattern("reference(,[-0-9.e+]+){10},[0-9]+").matchesWhole(summary[2])) << summary[2];
  const std::vector<std::string> points = lines(dir.read("p.csv").value_or(""));
  // The header and one row for each of the 21 points.
  ASSERT_EQ(points.size(), 22u);
  EXPECT_EQ(points[0], "t,value,suite_fit,reference_fit,suite_residual,reference_residual");
  // The first point as read: t = 0, and the value's 6-byte real in its shortest text.
  EXPECT_EQ(points[1].substr(0, 2), "0,");
  if (kFigures) {
    // Only the opening marks of each format are looked at, which shows the kind of file but says
    // nothing about the drawing in it.
    EXPECT_EQ(dir.read("f.png").value_or("").substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_NE(dir.read("f.svg").value_or("").find("<svg"), std::string::npos);
    EXPECT_EQ(dir.read("f.pdf").value_or("").substr(0, 5), "%PDF-");
  }
  // The data and the files asked for, nothing left under a temporary name.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            kFigures ? 7 : 4);
}

TEST(Fitview, ABuildWithoutFiguresRefusesTheirOptions) {
  if (kFigures) GTEST_SKIP() << "this build draws figures";
  ScratchDir dir;
  dir.write("d.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n");
  // A CSV file is asked for beside the figure, so that its absence afterwards shows that the
  // refusal came before any output, not just before the drawing.
  const RunResult run =
      fitview(dir, {"--degree", "1", "--csv", "p.csv", "--svg", "f.svg", "d.txt"});
  EXPECT_EQ(run.exitCode, 106);
  EXPECT_EQ(run.errors, "fitview: this build draws no figures (--png, --svg, --pdf)\n");
  EXPECT_FALSE(dir.exists("p.csv"));
}

// The arguments that a case adds to the common output options, with the code and the message it
// must end in.
struct RefusalCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  std::string error;  // the line on standard error, without its line end
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class RefusalTest : public testing::TestWithParam<RefusalCase> {};

// Each refusal: one line naming the option or the file and the cause, the stop line with
// the code, and nothing written.
TEST_P(RefusalTest, StopsBeforeAnythingIsWritten) {
  const RefusalCase& c = GetParam();
  ScratchDir dir;
  // Six numbers, so three points: enough for degree 2, while degree 3 is refused for want of a
  // fourth.
  dir.write("d.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n");
  dir.write("odd.txt", "0\r\n1\r\n2\r\n");
  dir.write("bad.txt", "0\r\n\r\n1,5\r\n2\r\n");
  dir.write("empty.txt", "");
  dir.write("zeros.txt", "0\r\n0\r\n1\r\n2\r\n");
  // Every case asks for output files, or the check that none exists would prove nothing. Their
  // names also give the cases about equal files something to collide with.
  std::vector<std::string> arguments = {"--csv", "p.csv", "--coefficients", "c.csv"};
  if (kFigures) arguments.insert(arguments.end(), {"--png", "f.png"});
  // The case's own arguments come last, so in a clash its option is the later one, which the
  // message names first.
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  const RunResult run = fitview(dir, arguments);
  EXPECT_EQ(run.exitCode, c.exitCode);
  // The whole of standard error is compared, so a second message would fail the case as well.
  EXPECT_EQ(run.errors, "fitview: " + c.error + "\n");
  char code[4];
  // The stop line shows the code in three digits, 2 as 002; the buffer holds these and the closing
  // null.
  std::snprintf(code, sizeof code, "%03d", c.exitCode);
  // The address is matched only by its form, four hexadecimal digits on each side of the colon. As
  // the pattern must cover the whole output, nothing else may have been printed before the stop.
  EXPECT_TRUE(Pattern(std::string("Runtime error ") + code + " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")
                  .matchesWhole(run.output))
      << run.output;
  for (const char* file : {"p.csv", "c.csv", "f.png"}) EXPECT_FALSE(dir.exists(file)) << file;
}

// The codes tell the kinds of refusal apart: 2 for a data file not named or not found, 5 for a
// folder in its place, 106 for arguments or contents that cannot be used. The cases about equal
// files also run in a build without figures, so there their message must come before the refusal
// of the figure options. "./c.csv" against "c.csv" shows that files are compared and not the text
// of their names.
INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    testing::Values(
        RefusalCase{"noDataFile",
                    {},
                    2,
                    "no data file named (fitview [--count N] [--degree D] [--csv FILE] "
                    "[--coefficients FILE] [--summary FILE] [--png FILE] [--svg FILE] "
                    "[--pdf FILE] [--x-label TEXT] [--y-label TEXT] DATA_FILE)"},
        RefusalCase{"missingFile", {"none.txt"}, 2, "none.txt: file not found (2)"},
        RefusalCase{"folder", {"."}, 5, ".: access denied (5)"},
        RefusalCase{"twoDataFiles",
                    {"d.txt", "odd.txt"},
                    106,
                    "one DATA_FILE only: \"d.txt\" and \"odd.txt\" are named"},
        RefusalCase{"unknownOption",
                    {"--degre", "2", "d.txt"},
                    106,
                    "unknown option \"--degre\" (fitview --help lists them)"},
        RefusalCase{"noValue", {"d.txt", "--degree"}, 106, "--degree needs a value"},
        RefusalCase{"degreeNotANumber",
                    {"--degree=two", "d.txt"},
                    106,
                    "--degree \"two\" is not a whole number"},
        RefusalCase{"degreeAbove15",
                    {"--degree", "16", "d.txt"},
                    106,
                    "--degree 16: the degree is 0 to 15"},
        RefusalCase{"degreeNegative",
                    {"--degree", "-1", "d.txt"},
                    106,
                    "--degree -1: the degree is 0 to 15"},
        RefusalCase{"degreeTooHighForThePoints",
                    {"--degree", "3", "d.txt"},
                    106,
                    "--degree 3 needs at least 4 points, there are 3"},
        RefusalCase{"countZero",
                    {"--count", "0", "d.txt"},
                    106,
                    "--count 0: the count of points is 1 to 32767"},
        RefusalCase{"countAbove16Bits",
                    {"--count", "32768", "d.txt"},
                    106,
                    "--count 32768: the count of points is 1 to 32767"},
        RefusalCase{"oddNumbers",
                    {"odd.txt"},
                    106,
                    "odd.txt: holds 3 numbers, an odd number, so not N times and N values; give "
                    "--count to say how many points"},
        RefusalCase{"noNumbers", {"empty.txt"}, 106, "empty.txt: holds no numbers"},
        RefusalCase{"badNumber",
                    {"bad.txt"},
                    106,
                    "bad.txt, line 3: \"1,5\" is not a number or out of range"},
        RefusalCase{"outputIsTheData",
                    {"--svg", "d.txt", "d.txt"},
                    106,
                    "--svg \"d.txt\" is the same file as DATA_FILE \"d.txt\""},
        RefusalCase{"sameOutputTwice",
                    {"--pdf", "p.csv", "d.txt"},
                    106,
                    "--pdf \"p.csv\" is the same file as --csv \"p.csv\""},
        RefusalCase{"sameOutputByAnotherName",
                    {"--svg", "./c.csv", "d.txt"},
                    106,
                    "--svg \"./c.csv\" is the same file as --coefficients \"c.csv\""}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

// When the 6-byte fit stops (here a zero pivot: all times 0 at degree 1), the reference
// fit, its statistics and its files are still written, the stop is named in plain words,
// and the run ends with the fit programs' stop line and code.
TEST(Fitview, WritesTheReferenceWhenTheSuitesFitStops) {
  ScratchDir dir;
  // With times 0, 0 and values 1, 2 the normal matrix at degree 1 is (2 0; 0 0), whose second
  // pivot is 0.
  dir.write("zeros.txt", "0\r\n0\r\n1\r\n2\r\n");
  std::vector<std::string> arguments = {"--csv",     "p.csv", "--coefficients", "c.csv",
                                        "--summary", "s.csv", "--degree",       "1"};
  if (kFigures) arguments.insert(arguments.end(), {"--png", "f.png"});
  arguments.push_back("zeros.txt");
  const RunResult run = fitview(dir, arguments);
  // The code reports the stopped fit even though the files asked for have been written.
  EXPECT_EQ(run.exitCode, 200);
  // Standard error carries the program's and the file's name before the sentence; standard output
  // repeats it without them, just above the stop line.
  EXPECT_EQ(run.errors,
            "fitview: zeros.txt: the suite's fit in 6-byte reals of degree 1 stopped, as the fit "
            "programs would: a zero pivot in the elimination (200): the 6-byte normal equations "
            "are singular\n");
  const std::vector<std::string> shown = lines(run.output);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_TRUE(Pattern("Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.").matchesWhole(shown.back()))
      << run.output;
  EXPECT_EQ(shown[shown.size() - 2],
            "the suite's fit in 6-byte reals of degree 1 stopped, as the fit programs would: a "
            "zero pivot in the elimination (200): the 6-byte normal equations are singular");
  // The times leave the slope open: the reference fits the mean, 1.5.
  const std::vector<std::string> coefficients = lines(dir.read("c.csv").value_or(""));
  // The header and the powers 0 and 1: a coefficient the data leave open still has its row.
  ASSERT_EQ(coefficients.size(), 3u);
  // The reference value is (1 + 2) / 2. Its error and interval are undefined because the rank is 1
  // of 2, which leaves the covariance factor empty and so gives no coefficient statistics.
  EXPECT_EQ(coefficients[1], "0,undefined,1.5,undefined,undefined,undefined");
  const std::vector<std::string> summary = lines(dir.read("s.csv").value_or(""));
  ASSERT_EQ(summary.size(), 2u);  // no line for the suite's fit
  EXPECT_EQ(summary[1].substr(0, 10), "reference,");
  const std::vector<std::string> points = lines(dir.read("p.csv").value_or(""));
  ASSERT_EQ(points.size(), 3u);
  // The columns hold time 0, value 1, no suite fit, reference fit 1.5, no suite residual, and the
  // reference residual 1 - 1.5 = -0.5, value less fit.
  EXPECT_EQ(points[1], "0,1,undefined,1.5,undefined,-0.5");
  if (kFigures) {
    EXPECT_TRUE(dir.exists("f.png"));
  }
}

TEST(Fitview, AFileThatCannotBeWrittenIsNamedAndLeavesNothing) {
  ScratchDir dir;
  dir.write("d.txt", "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n");
  // The folder in the path does not exist, so the arguments and the data are in order and only the
  // writing can fail.
  const RunResult run = fitview(dir, {"--csv", "no/such/folder.csv", "--degree", "1", "d.txt"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.errors, "fitview: --csv: cannot write no/such/folder.csv: path not found (3)\n");
  // Only d.txt may remain; a temporary file or a folder made on the way would make the count 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(Fitview, AnswersHelpAndVersionInTheSuitesForm) {
  ScratchDir dir;
  const RunResult version = fitview(dir, {"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, std::string("fitview ") + VERSION_STRING + "\r\n");
  // Help is answered although another option stands before it and no data file is named, which
  // would otherwise end in code 2.
  const RunResult help = fitview(dir, {"--degree", "2", "--help"});
  EXPECT_EQ(help.exitCode, 0);
  const std::vector<std::string> shown = lines(help.output);
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[1], "Usage: fitview [--help | --version]");
  // After "--" a name is a file, even --help.
  const RunResult file = fitview(dir, {"--", "--help"});
  // Code 2 and the message show that the name was looked for as a file; as an option it would have
  // ended with 0 and the help text.
  EXPECT_EQ(file.exitCode, 2);
  EXPECT_EQ(file.errors, "fitview: --help: file not found (2)\n");
}

}  // namespace
