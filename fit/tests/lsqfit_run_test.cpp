// Whole runs of the fit programs in a scratch folder, with standard input a pipe: the
// dialogue's lines, the report's bytes and the exit code.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/open_watch.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::programPath;
using testsupport::RunOptions;
using testsupport::runProgram;
using testsupport::ScratchDir;

const std::string kCountPrompt = "Vvedite kolichestvo tochek\r\n";
const std::string kDegreePrompt = "Vvedite stepen` polinoma\r\n";
const std::string kImpossible = "Takoi polinom nevozmozhen\r\n";
const std::string kBadCount = "Nevernoe kolichestvo tochek\r\n";
const std::string kTitle = "Metod naimen`hih kvadratov\r\n";

// The worked example: points (0, 1), (1, 3), (2, 5).
const std::string kWorkedData = "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n";
const std::string kWorkedReport = kTitle +
                                  "Ishodnaya matrica (D/F)\r\n"
                                  "   3.00000    3.00000      9.00000\r\n"
                                  "   3.00000    5.00000     13.00000\r\n"
                                  "   Poluchenaya matrica (D/F)\r\n"
                                  "   1.00000    1.00000      3.00000\r\n"
                                  "   0.00000    1.00000      2.00000\r\n"
                                  "Poluchenyi polinom\r\n"
                                  " V=1.0000+(2.0000)t^1";

// The fault message with its location replaced by LOC.
std::string withoutLocation(const std::string& output) {
  static const testsupport::Pattern location(" at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
  return location.replaceAll(output, " at LOC.\r\n");
}

std::string faultLine(const char* code) {
  return std::string("Runtime error ") + code + " at LOC.\r\n";
}

// The report: these bytes, no report at all, all of it matching a regular expression, or
// its last line (the polynomial) matching one.
enum class ReportIs { exact, absent, matching, endingIn };

struct RunCase {
  const char* name;
  std::string data;  // danV1.txt
  std::string input;
  int exitCode;
  std::string output;  // standard output, the fault location as LOC
  ReportIs reportIs;
  std::string report;  // the bytes, or a regular expression
};

void PrintTo(const RunCase& run, std::ostream* os) { *os << run.name; }

class FitRun : public testing::TestWithParam<RunCase> {};

TEST_P(FitRun, DialogueReportAndExitCode) {
  const RunCase& c = GetParam();
  ScratchDir dir;
  dir.write("danV1.txt", c.data);
  RunOptions options;
  options.input = c.input;
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(withoutLocation(result.output), c.output);
  // Standard error holds the program's own lines only, and a stop says why.
  for (std::size_t at = 0; at < result.errors.size(); at = result.errors.find('\n', at) + 1) {
    EXPECT_EQ(result.errors.compare(at, 10, "lsqfitv1: "), 0) << result.errors;
    if (result.errors.find('\n', at) == std::string::npos) break;
  }
  if (c.exitCode != 0) {
    EXPECT_NE(result.errors, "");
  }
  const auto report = dir.read("rezV1.txt");
  switch (c.reportIs) {
    case ReportIs::absent:
      EXPECT_FALSE(report.has_value());
      break;
    case ReportIs::exact:
      ASSERT_TRUE(report.has_value());
      EXPECT_EQ(*report, c.report);
      break;
    case ReportIs::matching:
      ASSERT_TRUE(report.has_value());
      EXPECT_TRUE(testsupport::Pattern(c.report).matchesWhole(*report)) << *report;
      break;
    case ReportIs::endingIn:
      ASSERT_TRUE(report.has_value());
      const std::size_t lastLine = report->rfind("\r\n");
      ASSERT_NE(lastLine, std::string::npos);
      EXPECT_TRUE(testsupport::Pattern(c.report).matchesWhole(report->substr(lastLine + 2)))
          << *report;
      break;
  }
}

const std::string kBothPrompts = kCountPrompt + kDegreePrompt;

// Eleven points on V = 1 for the power of ten in the polynomial line.
std::string elevenPoints() {
  std::string data;
  for (int t = 0; t <= 10; ++t) data += std::to_string(t) + "\r\n";
  for (int t = 0; t <= 10; ++t) data += "1\r\n";
  return data;
}

// Twenty points, t = 1..20, V = 2.
std::string twentyPoints() {
  std::string data;
  for (int t = 1; t <= 20; ++t) data += std::to_string(t) + "\n";
  for (int t = 1; t <= 20; ++t) data += "2\n";
  return data;
}

INSTANTIATE_TEST_SUITE_P(
    Dialogue, FitRun,
    testing::Values(
        RunCase{"worked_example", kWorkedData, "3\n1\n", 0, kBothPrompts, ReportIs::exact,
                kWorkedReport},
        RunCase{"degree_zero_is_the_mean", kWorkedData, "3\n0\n", 0, kBothPrompts, ReportIs::exact,
                kTitle + "Ishodnaya matrica (D/F)\r\n"
                         "   3.00000      9.00000\r\n"
                         "   Poluchenaya matrica (D/F)\r\n"
                         "   1.00000      3.00000\r\n"
                         "Poluchenyi polinom\r\n"
                         " V=3.0000"},
        RunCase{"text_behind_the_answers_and_cr_lf", kWorkedData, "3 points\r\n1 st\r\n", 0,
                kBothPrompts, ReportIs::exact, kWorkedReport},
        RunCase{"blank_answer_lines_are_passed_over", kWorkedData, "\n\n  \t\n3\n\r\n\n1\n", 0,
                kBothPrompts, ReportIs::exact, kWorkedReport},
        RunCase{"degree_too_high_then_valid", kWorkedData, "3\n3\n1\n", 0,
                kBothPrompts + kImpossible + kDegreePrompt, ReportIs::exact, kWorkedReport},
        RunCase{"negative_degree_asked_again", kWorkedData, "3\n-1\n-32768\n1\n", 0,
                kBothPrompts + kImpossible + kDegreePrompt + kImpossible + kDegreePrompt,
                ReportIs::exact, kWorkedReport},
        RunCase{"degree_above_fifteen_with_enough_points", twentyPoints(), "20\n16\n0\n", 0,
                kBothPrompts + kImpossible + kDegreePrompt, ReportIs::endingIn, " V=2\\.0000"},
        RunCase{"count_below_one_asked_again", kWorkedData, "0\n-4\n3\n1\n", 0,
                kCountPrompt + kBadCount + kCountPrompt + kBadCount + kCountPrompt + kDegreePrompt,
                ReportIs::exact, kWorkedReport},
        RunCase{"count_keeps_its_low_16_bits", kWorkedData, "65539\n1\n", 0, kBothPrompts,
                ReportIs::exact, kWorkedReport},
        RunCase{"answer_line_cut_at_126", kWorkedData, std::string(125, ' ') + "34\n1\n", 0,
                kBothPrompts, ReportIs::exact, kWorkedReport},
        // Answers from a pipe are read as the lines of a text file: no byte edits the
        // line, a control code separates numbers as a blank does, a CR ends a line and a
        // Ctrl-Z ends the text.
        RunCase{"backspace_from_a_pipe_is_no_edit", kWorkedData, "3\b4\n1\b\b\n", 0, kBothPrompts,
                ReportIs::exact, kWorkedReport},
        RunCase{"tab_from_a_pipe_separates", kWorkedData, "3\t7\n\t1\x01\n", 0, kBothPrompts,
                ReportIs::exact, kWorkedReport},
        RunCase{"delete_from_a_pipe_belongs_to_the_token", kWorkedData, "3\x7f\n1\n", 106,
                kCountPrompt + faultLine("106"), ReportIs::exact, kTitle},
        RunCase{"carriage_return_from_a_pipe_ends_a_line", kWorkedData, "3\r1\r\n", 0, kBothPrompts,
                ReportIs::exact, kWorkedReport},
        RunCase{"ctrl_z_from_a_pipe_ends_the_input", kWorkedData, "3\x1a\n1\n", 255, kBothPrompts,
                ReportIs::exact, kTitle},
        RunCase{"text_behind_data_values", "0 s\r\n1.0 7\r\n2 s\r\n1 V\r\n3\r\n5 end\r\n", "3\n1\n",
                0, kBothPrompts, ReportIs::exact, kWorkedReport},
        RunCase{"lf_only_data_and_blank_lines", "\n0\n\n1\n2\n1\n3\n\n\n5\n", "3\n1\n", 0,
                kBothPrompts, ReportIs::exact, kWorkedReport},
        RunCase{"missing_values_read_as_zero", "0\n1\n2\n1\n", "3\n0\n", 0, kBothPrompts,
                ReportIs::exact,
                kTitle + "Ishodnaya matrica (D/F)\r\n"
                         "   3.00000      1.00000\r\n"
                         "   Poluchenaya matrica (D/F)\r\n"
                         "   1.00000      0.33333\r\n"
                         "Poluchenyi polinom\r\n"
                         " V=0.3333"},
        RunCase{"negative_abscissae", "-1\n0\n1\n-1\n1\n3\n", "3\n1\n", 0, kBothPrompts,
                ReportIs::exact,
                kTitle + "Ishodnaya matrica (D/F)\r\n"
                         "   3.00000    0.00000      3.00000\r\n"
                         "   0.00000    2.00000      4.00000\r\n"
                         "   Poluchenaya matrica (D/F)\r\n"
                         "   1.00000    0.00000      1.00000\r\n"
                         "   0.00000    1.00000      2.00000\r\n"
                         "Poluchenyi polinom\r\n"
                         " V=1.0000+(2.0000)t^1"},
        RunCase{"negative_coefficient_keeps_its_sign", "0\n2\n3\n0\n", "2\n1\n", 0, kBothPrompts,
                ReportIs::endingIn, " V=3\\.0000\\+\\(-1\\.5000\\)t\\^1"},
        RunCase{"power_of_ten_with_all_its_digits", elevenPoints(), "11\n10\n", 0, kBothPrompts,
                ReportIs::endingIn,
                " V=[-0-9.]+(\\+\\([-0-9.]+\\)t\\^[1-9]){9}\\+\\([-0-9.]+\\)t\\^10"},

        // Faults: the message line, its code as exit code, the report as far as written.
        RunCase{"bad_count_token", kWorkedData, "3x\n1\n", 106, kCountPrompt + faultLine("106"),
                ReportIs::exact, kTitle},
        RunCase{"bad_degree_token", kWorkedData, "3\n1.0\n", 106, kBothPrompts + faultLine("106"),
                ReportIs::exact, kTitle},
        RunCase{"bad_data_token", "0\r\n1,5\r\n2\r\n1\r\n3\r\n5\r\n", "3\n1\n", 106,
                kCountPrompt + faultLine("106"), ReportIs::exact, kTitle},
        RunCase{"all_abscissae_zero_stop_while_eliminating", "0\n0\n1\n2\n", "2\n1\n", 200,
                kBothPrompts + faultLine("200"), ReportIs::exact,
                kTitle + "Ishodnaya matrica (D/F)\r\n"
                         "   2.00000    0.00000      3.00000\r\n"
                         "   0.00000    0.00000      0.00000\r\n"},
        // (1e20, 1) and (1, 1): t^2 of 1e20 is out of range; the report keeps the first row
        // and the first element of the second.
        RunCase{"power_out_of_range", "1e20\n1\n1\n1\n", "2\n1\n", 205,
                kBothPrompts + faultLine("205"), ReportIs::matching,
                "Metod naimen`hih kvadratov\r\nIshodnaya matrica \\(D/F\\)\r\n"
                "   2\\.00000  [0-9]{20}\\.[0-9]{5}      2\\.00000\r\n"
                " [0-9]{20}\\.[0-9]{5} "},
        // (1e19, 1e30) and (1, 1): the right-hand side of row 2, t * V = 1e49, is out of
        // range; it stops the run after both entries of that row were written.
        RunCase{"right_hand_side_out_of_range", "1e19\n1\n1e30\n1\n", "2\n1\n", 205,
                kBothPrompts + faultLine("205"), ReportIs::matching,
                "Metod naimen`hih kvadratov\r\nIshodnaya matrica \\(D/F\\)\r\n"
                "   2\\.00000  [0-9]{20}\\.[0-9]{5}   [0-9]{31}\\.[0-9]{5}\r\n"
                " [0-9]{20}\\.[0-9]{5}  [0-9]{39}\\.[0-9]{5} "},
        RunCase{"input_ends_before_the_degree", kWorkedData, "3\n", 255, kBothPrompts,
                ReportIs::exact, kTitle},
        RunCase{"input_ends_with_a_blank_line", kWorkedData, "3\n\n", 255, kBothPrompts,
                ReportIs::exact, kTitle},
        RunCase{"input_ends_after_a_refused_count", kWorkedData, "0", 255,
                kCountPrompt + kBadCount + kCountPrompt, ReportIs::exact, kTitle}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

TEST(FitRunFault, MissingDataFileStopsBeforeTheReportIsCreated) {
  ScratchDir dir;
  RunOptions options;
  options.input = "3\n1\n";
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(withoutLocation(result.output), faultLine("002"));
  EXPECT_FALSE(dir.exists("rezV1.txt"));
}

TEST(FitRunFault, ReportNotCreatable) {
  ScratchDir dir;
  dir.write("danV1.txt", kWorkedData);
  std::filesystem::create_directory(dir / "rezV1.txt");
  RunOptions options;
  options.input = "3\n1\n";
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 5);
  EXPECT_EQ(withoutLocation(result.output), faultLine("005"));
}

TEST(FitRunFault, ClosedInputEndsAsABreak) {
  ScratchDir dir;
  dir.write("danV1.txt", kWorkedData);
  RunOptions options;
  options.closedInput = true;
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 255);
  EXPECT_EQ(result.output, kCountPrompt);
  EXPECT_EQ(dir.read("rezV1.txt"), kTitle);
}

// The place that a stop names ("at SSSS:OOOO") after a run of lsqfitv1 on these points
// with degree 1.
std::string stopPlace(const std::string& data, int points) {
  ScratchDir dir;
  dir.write("danV1.txt", data);
  RunOptions options;
  options.input = std::to_string(points) + "\n1\n";
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 205) << data;
  const std::size_t at = result.output.rfind(" at ");
  return at == std::string::npos ? "" : result.output.substr(at);
}

TEST(FitRunFault, AStopNamesTheFirstOperationOutOfRangeInTheOrderOfThePoints) {
  // The entry t^2 summed over the points: 1e19 squared twice is a sum out of range; 1e20
  // squared is a power out of range. Whichever the points meet first stops the run.
  const std::string sumAlone = stopPlace("1e19\n1e19\n1\n1\n", 2);
  const std::string powerAlone = stopPlace("1e20\n1\n1\n1\n", 2);
  EXPECT_NE(sumAlone, powerAlone);
  EXPECT_EQ(stopPlace("1e19\n1e19\n1e20\n1\n1\n1\n", 3), sumAlone);
  EXPECT_EQ(stopPlace("1e20\n1e19\n1e19\n1\n1\n1\n", 3), powerAlone);
}

TEST(FitRunLimits, TheLargestCountFillsThePointTables) {
  // 32767 points, all but the first few missing from the file (zeros): the sums run over
  // every point.
  ScratchDir dir;
  dir.write("danV1.txt", "1\n2\n3\n");
  RunOptions options;
  options.input = "32767\n1\n";
  const auto result = runProgram(programPath("lsqfitv1"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 0);
  const auto report = dir.read("rezV1.txt");
  ASSERT_TRUE(report.has_value());
  const std::string assembled = kTitle +
                                "Ishodnaya matrica (D/F)\r\n"
                                " 32767.00000    6.00000      0.00000\r\n"
                                "   6.00000   14.00000      0.00000\r\n";
  EXPECT_EQ(report->substr(0, assembled.size()), assembled);
}

struct Build {
  const char* program;
  const char* dataFile;
  const char* reportFile;
  const char* otherDataFile;
};

void PrintTo(const Build& build, std::ostream* os) { *os << build.program; }

class FitBuild : public testing::TestWithParam<Build> {};

TEST_P(FitBuild, ReadsAndWritesItsOwnFiles) {
  const Build& b = GetParam();
  ScratchDir dir;
  dir.write(b.dataFile, kWorkedData);
  RunOptions options;
  options.input = "3\n1\n";
  options.arguments = {"-x", "anything"};  // ignored
  const auto result = runProgram(programPath(b.program), dir.path(), options);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output, kBothPrompts);
  EXPECT_EQ(dir.read(b.reportFile), kWorkedReport);

  ScratchDir other;
  other.write(b.otherDataFile, kWorkedData);
  const auto missing = runProgram(programPath(b.program), other.path(), options);
  EXPECT_EQ(missing.exitCode, 2);
}

TEST_P(FitBuild, HelpAndVersion) {
  const Build& b = GetParam();
  ScratchDir dir;
  RunOptions options;
  options.closedInput = true;
  options.arguments = {"--help"};
  const auto help = runProgram(programPath(b.program), dir.path(), options);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.output.find(b.dataFile), std::string::npos);
  EXPECT_NE(help.output.find(b.reportFile), std::string::npos);

  options.arguments = {"--version"};
  const auto version = runProgram(programPath(b.program), dir.path(), options);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_TRUE(testsupport::Pattern(std::string(b.program) + " [0-9]+\\.[0-9]+\\.[0-9]+\r\n")
                  .matchesWhole(version.output))
      << version.output;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// The dialogue is the program's console output: a console that does not take it (a full
// disk) stops the run with the fault, said on standard error, as a file would.
TEST_P(FitBuild, ALostDialogueIsAFault) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const Build& b = GetParam();
  ScratchDir dir;
  dir.write(b.dataFile, kWorkedData);
  RunOptions options;
  options.input = "3\n1\n";
  options.inChild = [] { ::dup2(::open("/dev/full", O_WRONLY), 1); };
  const auto result = runProgram(programPath(b.program), dir.path(), options);
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.errors,
            std::string(b.program) + ": cannot write standard output: disk full (101)\n");
  EXPECT_EQ(dir.read(b.reportFile), kTitle);  // stopped at the first question
}

INSTANTIATE_TEST_SUITE_P(Builds, FitBuild,
                         testing::Values(Build{"lsqfitv1", "danV1.txt", "rezV1.txt", "danV2.txt"},
                                         Build{"lsqfitv2", "danV2.txt", "rezV2.txt", "danV1.txt"}),
                         [](const testing::TestParamInfo<Build>& info) {
                           return std::string(info.param.program);
                         });

// The data file is opened once, and what the warnings and stops say of it comes from that
// reading: the count of its values (the reading's, then the rest of the file read on) and
// the line of a bad number. {p} is the program, {f} its data file.
struct OnceCase {
  const char* name;
  std::string data;
  const char* answers;
  int exitCode;
  const char* errors;  // standard error
};

void PrintTo(const OnceCase& c, std::ostream* os) { *os << c.name; }

// Values 1..count, one a line.
std::string values(int count) {
  std::string data;
  for (int i = 1; i <= count; ++i) data += std::to_string(i) + "\r\n";
  return data;
}

std::string filledIn(std::string text, const Build& build) {
  for (const auto& [mark, with] : {std::pair{"{p}", build.program}, {"{f}", build.dataFile}}) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, 3, with);
  }
  return text;
}

class FitReadsOnce : public testing::TestWithParam<OnceCase> {};

TEST_P(FitReadsOnce, WarningsAndStopsFromTheOneReading) {
  const OnceCase& c = GetParam();
  for (const Build& build : {Build{"lsqfitv1", "danV1.txt", "rezV1.txt", ""},
                             Build{"lsqfitv2", "danV2.txt", "rezV2.txt", ""}}) {
    ScratchDir dir;
    dir.write(build.dataFile, c.data);
    testsupport::OpenWatch watch({dir / build.dataFile});
    RunOptions options;
    options.input = c.answers;
    const auto result = runProgram(programPath(build.program), dir.path(), options);
    EXPECT_EQ(result.exitCode, c.exitCode) << build.program;
    EXPECT_EQ(result.errors, filledIn(c.errors, build));
    // Under another build's runtime (VIB_PROGRAM_DIR) that runtime's own opens count too.
    if (watch.available() && std::getenv("VIB_PROGRAM_DIR") == nullptr) {
      EXPECT_EQ(watch.opens(), std::vector<int>{1}) << build.program << " opens " << build.dataFile;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    DataFile, FitReadsOnce,
    testing::Values(
        OnceCase{"Exact", kWorkedData, "3\n1\n", 0, ""},
        OnceCase{"TooFew", kWorkedData, "4\n1\n", 0,
                 "{p}: {f} holds 6 values, fewer than the 8 (4 times t, then 4 values V) that "
                 "the count 4 needs: the missing ones read as 0\n"},
        OnceCase{"TooMany", kWorkedData, "2\n1\n", 0,
                 "{p}: {f} holds 6 values, not 2 x 2: the times t are its first 2 values, the "
                 "values V the next 2, the rest is not read (the count for the whole file is "
                 "3)\n"},
        OnceCase{"OddCount", kWorkedData + "7\r\n", "3\n1\n", 0,
                 "{p}: {f} holds 7 values, not 2 x 3: the times t are its first 3 values, the "
                 "values V the next 3, the rest is not read\n"},
        // 2000 values fill many blocks beyond what the reading took.
        OnceCase{"ManyBlocksBeyondTheReading", values(2000), "10\n1\n", 0,
                 "{p}: {f} holds 2000 values, not 2 x 10: the times t are its first 10 values, "
                 "the values V the next 10, the rest is not read (the count for the whole file "
                 "is 1000)\n"},
        OnceCase{"BlankLinesAndSecondTokens", "0 9\r\n\r\n1\t8\n2\r\r\n1\r\n3\r\n5", "3\n1\n", 0,
                 ""},
        OnceCase{"CtrlZAfterTheValues", kWorkedData + "\x1a" + "7\r\n8\r\n", "3\n1\n", 0, ""},
        OnceCase{"CtrlZAmongTheValues", "0\r\n1\r\n2\x1a\r\n1\r\n3\r\n5\r\n", "3\n1\n", 0,
                 "{p}: {f} holds 3 values, fewer than the 6 (3 times t, then 3 values V) that "
                 "the count 3 needs: the missing ones read as 0\n"},
        OnceCase{"BadTokenOnLine6", "0\r\n1\r\n\r\n2\r\n1\r\nx3\r\n5\r\n", "3\n1\n", 106,
                 "{p}: {f} line 6: the value V of point 2 is 'x3', not a number (letters are "
                 "not digits)\n"},
        OnceCase{"BadTokenAfterAFill", values(40) + "0,5\r\n", "30\n1\n", 106,
                 "{p}: {f} line 41: the value V of point 11 is '0,5', not a number (decimals "
                 "take a point)\n"}),
    [](const testing::TestParamInfo<OnceCase>& info) { return std::string(info.param.name); });

}  // namespace
