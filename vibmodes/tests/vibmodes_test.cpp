// Whole runs of vibmodes in scratch folders: the example's report (its modes, Euler's
// limits and the lines of the unstable rules), the frequency response's CSV form and rows,
// the figures written whole, and bad input refused with one line naming the cause.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <string>
#include <vector>

#include "study/numbertext.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::crlfLines;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

const fs::path kVibmodes = testsupport::programPath("vibmodes");
// Nine numbers on one CR LF line: the second is m2 in kg and the last is n, the number of steps.
// The refusal cases below change single fields of this line, so a new value here also changes the
// figures expected in most tests.
const std::string kExample = "1 1 0.098 0.196 0 0 0 0 100\r\n";

RunResult vibmodes(const ScratchDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return testsupport::runProgram(kVibmodes, dir.path(), options);
}

// Cuts at each comma and reads no quotes. Empty fields are kept, so "a,,b" gives three fields and
// an empty line gives one empty field; the CSV test relies on this when it counts six fields in a
// row.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(',', start);
    // On the last field end is npos, and end - start is then a huge count that substr cuts to what
    // is left of the line.
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

// The whole text must be one number: "10x" or an empty field fails the test. The failure is not
// fatal, so the caller goes on with whatever value was parsed, or 0.
double number(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
  return value;
}

// Compares whole lines, so a wrong figure or extra words at either end of a report line count as
// missing.
bool hasLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Report, TheExamplesModesAndEulersLimits) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  const RunResult result = vibmodes(dir, {});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors, "");
  const auto lines = crlfLines(result.output);
  ASSERT_TRUE(lines.has_value());
  // These are looked up as substrings, so digits after them are left free: 16.180339887 is the
  // start of 16.180339887508367.
  for (const char* piece : {"1     6.1803398875", "2     16.180339887", "underdamped",
                            "x1        0.098", " rad/s", " N s/m", "not proportional"}) {
    EXPECT_NE(result.output.find(piece), std::string::npos) << piece;
  }
  // Euler is past its limit at n = 100 for the factors 0.5 and 1, not for 2 (stable from 84).
  EXPECT_TRUE(hasLine(*lines,
                      "euler, damping x1: unstable at n = 100 (grows 1.05x per cycle in mode 1); "
                      "stable from n = 116"));
  EXPECT_TRUE(hasLine(*lines,
                      "euler, damping x0.5: unstable at n = 100 (grows 1.21x per cycle in mode 1); "
                      "stable from n = 211"));
  EXPECT_EQ(result.output.find("euler, damping x2: unstable"), std::string::npos);
  // The row for x2 must be there; otherwise the missing unstable line above could just mean that
  // Euler was not run with that factor.
  EXPECT_NE(result.output.find("  euler           x2        "), std::string::npos);
}

TEST(Report, AStiffInputIsUnstableForEulerAtEveryN) {
  ScratchDir dir;
  dir.write("dan.txt", "0.01 1 0.0001 0.1 0 0 0 0 100\r\n");
  // One input for both rules shows that the search for a stable n is made for each rule: Heun
  // finds one at 1759, while Euler reaches 32767, the largest n the input accepts, without one.
  const RunResult result = vibmodes(dir, {"--rules", "euler,heun", "--damping", "1"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto lines = crlfLines(result.output);
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(hasLine(*lines,
                      "euler, damping x1: unstable at n = 100 (grows 7.89x per cycle in mode 2); "
                      "stable at no n up to 32767"));
  EXPECT_TRUE(hasLine(*lines,
                      "heun, damping x1: unstable at n = 100 (grows 26.2x per cycle in mode 2); "
                      "stable from n = 1759"));
}

// --- The frequency response -----------------------------------------------------------

TEST(FrequencyResponse, CsvFormAndRows) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  // 0, 5, ..., 50: omega = 10 is a grid point; the two natural frequencies are added.
  const RunResult result =
      vibmodes(dir, {"--damping", "2,0.50", "--omega", "0:50:11", "--frf=frf.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto lines = crlfLines(*dir.read("frf.csv"));
  ASSERT_TRUE(lines.has_value()) << "not CR LF lines";
  // The header, then 13 rows for each of the two factors: 11 grid points and the two natural
  // frequencies. The force's omega, 10, is already on the grid and must not add a row.
  ASSERT_EQ(lines->size(), 1u + 2 * 13);
  EXPECT_EQ(lines->front(), "damping,omega,amp_y1,phase_y1,amp_y2,phase_y2");
  std::vector<std::string> omegas;
  for (std::size_t i = 1; i < lines->size(); ++i) {
    const auto fields = split((*lines)[i]);
    ASSERT_EQ(fields.size(), 6u) << (*lines)[i];
    // Rows come in blocks, in the order the factors were given and not sorted: rows 1 to 13 are
    // for 2, rows 14 to 26 for 0.5. The factor is written in its shortest form, so the argument
    // 0.50 comes back as 0.5.
    EXPECT_EQ(fields[0], i <= 13 ? "2" : "0.5");
    for (std::size_t f = 1; f < 6; ++f) {
      // The shortest text that reads back as the same double.
      EXPECT_EQ(study::numberText(number(fields[f])), fields[f]);
    }
    // Only the first block is kept, because omega starts again at 0 in row 14 and the order check
    // below would fail there.
    if (i <= 13) omegas.push_back(fields[1]);
  }
  // Compared as numbers, since as text "10" would sort before "5". Equal neighbours pass this
  // check; the counts below catch a repeat of the three special frequencies.
  EXPECT_TRUE(std::is_sorted(
      omegas.begin(), omegas.end(),
      [](const std::string& a, const std::string& b) { return number(a) < number(b); }));
  // The natural frequencies as the report gives them, and the force's omega.
  for (const char* omega : {"6.180339887502546", "16.180339887508367", "10"}) {
    EXPECT_EQ(std::count(omegas.begin(), omegas.end(), omega), 1) << omega;
  }
  // At omega = 10, k1 - omega^2 m1 and k2 - omega^2 m2 are 0: y1's amplitude does not
  // depend on the damping.
  std::vector<std::string> atTen;
  for (const std::string& line : *lines) {
    // The commas on both sides make this match a whole field, so 10.5 or 110 is not taken for 10.
    // Field 2 is amp_y1.
    if (line.find(",10,") != std::string::npos) atTen.push_back(split(line)[2]);
  }
  ASSERT_EQ(atTen.size(), 2u);
  // Equal text here means equal doubles, because the loop above has shown that each field is the
  // shortest text for its value.
  EXPECT_EQ(atTen[0], atTen[1]);
}

TEST(FrequencyResponse, DefaultRange) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  const RunResult result = vibmodes(dir, {"--damping", "1", "--frf", "frf.csv"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto lines = crlfLines(*dir.read("frf.csv"));
  ASSERT_TRUE(lines.has_value());
  // 2000 frequencies from 0 to 3 x 16.18 rad/s, and the three extra rows.
  ASSERT_EQ(lines->size(), 1u + 2003);
  EXPECT_EQ(split((*lines)[1])[1], "0");
  EXPECT_NEAR(number(split(lines->back())[1]), 3 * 16.180339887508367, 1e-12);
}

struct FigureCase {
  // Holds the leading dashes; the tests skip them with + 2 to get the file's extension and the
  // test's name.
  const char* option;
  std::string header;
};
// Googletest calls this to show the parameter, which keeps the raw header bytes out of its
// messages.
void PrintTo(const FigureCase& c, std::ostream* os) { *os << c.option; }

class Figures : public testing::TestWithParam<FigureCase> {};

TEST_P(Figures, AreWrittenWhole) {
  ScratchDir dir;
  dir.write("dan.txt", kExample);
  const std::string file = std::string("frf.") + (GetParam().option + 2);
  const RunResult result = vibmodes(dir, {GetParam().option, file});
#if !VIB_FIGURES_BUILT
  // Without the figure code the option must still be refused with its own exit code and leave no
  // file. The return ends the test here, as the checks below need a drawn figure.
  EXPECT_EQ(result.exitCode, 162);
  EXPECT_EQ(result.errors, std::string("vibmodes: ") + GetParam().option +
                               ": this build draws no figures (--frf holds the same data)\n");
  EXPECT_FALSE(dir.exists(file));
  return;
#endif
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  const auto bytes = dir.read(file);
  ASSERT_TRUE(bytes.has_value());
  // A file shorter than the header fails the comparison, since substr cuts the count to the length
  // there is.
  EXPECT_EQ(bytes->substr(0, GetParam().header.size()), GetParam().header);
  // Through a temporary name: nothing else is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  // directory_iterator gives entries in no set order, so the names are sorted before they are
  // compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dan.txt", file}));
}

// The name function drops the dashes because googletest allows only letters, digits and
// underscores in these names.
INSTANTIATE_TEST_SUITE_P(Formats, Figures,
                         testing::Values(FigureCase{"--png", "\x89PNG\r\n\x1a\n"},
                                         FigureCase{"--svg", "<?xml"},
                                         FigureCase{"--pdf", "%PDF-"}),
                         [](const auto& info) { return std::string(info.param.option + 2); });

// --- Refusals -------------------------------------------------------------------------

struct Refusal {
  // Becomes part of the test's name, so it may hold only letters, digits and underscores, and must
  // differ from case to case.
  const char* name;
  std::string dan;
  std::vector<std::string> arguments;
  int exitCode;
  std::string errors;  // the whole of standard error
};
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Uses kExample, which must stay defined above it in this file so that it is initialised first.
// The two 16-bit cases wrap by 65536: 40000 becomes -25536 and 65636 becomes 100. The second shows
// that the number as written is checked, since 100 alone would be accepted.
const Refusal kRefusals[] = {
    {"DampingNotPositive",
     kExample,
     {"--damping", "1,0"},
     106,
     "vibmodes: --damping \"1,0\": \"0\" is not a positive number\n"},
    {"DampingTwice",
     kExample,
     {"--damping", "2,2.0"},
     106,
     "vibmodes: --damping \"2.0\" is the same factor as \"2\"\n"},
    {"UnknownRule",
     kExample,
     {"--rules", "euler,leapfrog"},
     106,
     "vibmodes: --rules \"euler,leapfrog\": \"leapfrog\" is none of euler heun rk4 symplectic "
     "newmark "
     "newmark-linear\n"},
    {"RuleTwice",
     kExample,
     {"--rules", "heun,heun"},
     106,
     "vibmodes: --rules: \"heun\" is given twice\n"},
    {"OmegaForm",
     kExample,
     {"--omega", "0:50"},
     106,
     "vibmodes: --omega \"0:50\": give A:B:N, such as 0:50:2000\n"},
    {"OmegaBackwards",
     kExample,
     {"--omega", "50:0:10"},
     106,
     "vibmodes: --omega \"50:0:10\": give 0 <= A < B\n"},
    {"OmegaOneFrequency",
     kExample,
     {"--omega", "0:50:1"},
     106,
     "vibmodes: --omega \"0:50:1\": N is the number of frequencies, 2 to 1000000\n"},
    {"StepsZero",
     "1 1 0.098 0.196 0 0 0 0 0\r\n",
     {},
     106,
     "vibmodes: n is '0' in dan.txt (n is the number of steps, 1 to 32767)\n"},
    {"StepsNegative",
     "1 1 0.098 0.196 0 0 0 0 -5\r\n",
     {},
     106,
     "vibmodes: n is '-5' in dan.txt (n is the number of steps, 1 to 32767)\n"},
    {"StepsBeyond16Bits",
     "1 1 0.098 0.196 0 0 0 0 40000\r\n",
     {},
     106,
     "vibmodes: n is '40000' in dan.txt, kept in 16 bits as -25536 (n is the number of steps, 1 to "
     "32767)\n"},
    {"StepsWrappedPositive",
     "1 1 0.098 0.196 0 0 0 0 65636\r\n",
     {},
     106,
     "vibmodes: n is '65636' in dan.txt, kept in 16 bits as 100 (n is the number of steps, 1 to "
     "32767)\n"},
    {"NegativeMassAndDeflection",
     "1 -0.5 0.098 -0.196 0 0 0 0 100\r\n",
     {},
     106,
     "vibmodes: m2 (kg) is -0.5 with dan.txt's numbers: the modes need masses and stiffnesses "
     "above "
     "0\n"},
};

class Refusals : public testing::TestWithParam<Refusal> {};

TEST_P(Refusals, OneLineNamingTheCause) {
  const Refusal& r = GetParam();
  ScratchDir dir;
  dir.write("dan.txt", r.dan);
  std::vector<std::string> arguments = r.arguments;
  // Each case also asks for a response file, so the last check can show that a refused run leaves
  // none behind.
  arguments.insert(arguments.end(), {"--frf", "frf.csv"});
  const RunResult result = vibmodes(dir, arguments);
  EXPECT_EQ(result.exitCode, r.exitCode);
  EXPECT_EQ(result.errors, r.errors);
  EXPECT_FALSE(dir.exists("frf.csv"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Refusals, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST can share the name Refusals with the fixture, because the table's cases are
// registered under Cases/Refusals.
TEST(Refusals, BadNumberInTheSimulationsWords) {
  // The simulations' own reader: the same stop line and words as vibheun2 gives.
  ScratchDir dir;
  dir.write("dan.txt", "1 1 0.098 x 0 0 0 0 100\r\n");
  const RunResult modes = vibmodes(dir, {});
  // Runs in the same folder on the same dan.txt, so the expected words come from vibheun2 itself
  // and are not repeated here.
  const RunResult heun = testsupport::runProgram(testsupport::programPath("vibheun2"), dir.path());
  EXPECT_EQ(modes.exitCode, 106);
  EXPECT_EQ(modes.exitCode, heun.exitCode);
  // With position 0, rfind looks only at the start. The prefix is 10 characters long, and checking
  // it first makes the substr(10) below cut exactly the program's name.
  ASSERT_EQ(heun.errors.rfind("vibheun2: ", 0), 0u);
  EXPECT_EQ(modes.errors, "vibmodes: " + heun.errors.substr(10));
}

TEST(Refusals, MissingFile) {
  ScratchDir dir;
  // The folder is left empty. A file that is not there ends with code 2, apart from the 106 for
  // bad content, and only the file's name is looked for in the message.
  const RunResult result = vibmodes(dir, {"none.txt"});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_NE(result.errors.find("none.txt"), std::string::npos) << result.errors;
}

}  // namespace
