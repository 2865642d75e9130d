// The command line of the programs that read it by a table (vibcompare, fitview): the same
// mistake ends with the same exit code and words in each, and an output that is the same
// file as an input or another output, by any name, is refused before anything is written;
// the same guard holds the fixed outputs of every other program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

// The ninth number, 100, is the n of a simulation run. The same bytes serve as vibcompare's
// operand and as the dan.txt of the over-input cases.
constexpr char kDan[] = "1 1 0.098 0.196 0 0 0 0 100\r\n";
// Six numbers for three points, one on each line. They serve as fitview's d.txt and as danV2.txt,
// where the standard input of the lsqfitv2 case answers 3 for the count and 1 for the degree.
constexpr char kPoints[] = "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n";

// A program with its input file (its name, as its operand) in a scratch folder.
struct Program {
  // Also the prefix expected on the error line, and what filledIn goes by to choose the operand's
  // label.
  std::string name;
  std::string input;
  std::string inputBytes;
};

// GoogleTest finds this by the argument's namespace, so it has to stay in the namespace of
// Program; without it a failure shows the parameter as raw bytes.
void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

const Program kPrograms[] = {{"vibcompare", "dan.txt", kDan}, {"fitview", "d.txt", kPoints}};

// The files of the folder other than the program's input.
std::vector<std::string> otherFiles(const ScratchDir& dir, const std::string& input) {
  // The iterator lists symbolic links too, even one that leads nowhere, and in no fixed order, so
  // the caller sorts the names before comparing.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != input && name != "sub") names.push_back(name);
  }
  return names;
}

RunResult run(const Program& program, const ScratchDir& dir, std::vector<std::string> arguments) {
  // The operand goes first so that a mistake's option can stand last: in "dan.txt --csv" the
  // option has no value, while in "--csv dan.txt" it would take the operand as its value.
  arguments.insert(arguments.begin(), program.input);
  RunOptions options;
  options.arguments = arguments;
  return testsupport::runProgram(testsupport::programPath(program.name), dir.path(), options);
}

struct Mistake {
  const char* name;
  // INPUT here, and PROGRAM, FILE and INPUT in the words, stand for text that filledIn puts in for
  // each program.
  std::vector<std::string> arguments;  // after the input's name
  int exitCode;
  std::string words;  // after "<program>: "
};

void PrintTo(const Mistake& mistake, std::ostream* os) { *os << mistake.name; }

// The rows rely on what the test puts in the folder: "sub/../INPUT" resolves because sub exists,
// and "link" leads to the input. "nowhere" leads to gone.csv, which does not exist, so that clash
// cannot be found by comparing existing files. In the last row o.csv could be made, yet it must
// not be left behind when "." fails.
const Mistake kMistakes[] = {
    {"FileOptionWithoutValue", {"--csv"}, 2, "--csv needs the name of a file"},
    {"FileOptionEmpty", {"--csv="}, 2, "--csv needs the name of a file"},
    {"RepeatedOutput", {"--csv", "a.csv", "--csv", "b.csv"}, 106, "--csv is given twice"},
    {"Unknown", {"--cvs", "a.csv"}, 106, "unknown option \"--cvs\" (PROGRAM --help lists them)"},
    {"OutputIsTheInput",
     {"--csv", "./INPUT"},
     106,
     "--csv \"./INPUT\" is the same file as FILE \"INPUT\""},
    {"OutputByUpAndDown",
     {"--svg", "sub/../INPUT"},
     106,
     "--svg \"sub/../INPUT\" is the same file as FILE \"INPUT\""},
    {"OutputByALink", {"--csv", "link"}, 106, "--csv \"link\" is the same file as FILE \"INPUT\""},
    {"TwoOutputsOneFile",
     {"--csv", "x.csv", "--png", "./x.csv"},
     106,
     "--png \"./x.csv\" is the same file as --csv \"x.csv\""},
    {"TwoOutputsThroughADanglingLink",
     {"--csv", "nowhere", "--pdf", "gone.csv"},
     106,
     "--pdf \"gone.csv\" is the same file as --csv \"nowhere\""},
    {"AnOutputThatCannotBeMade",
     {"--csv", "o.csv", "--svg", "."},
     5,
     "--svg: cannot write .: access denied (5)"},
};

// For vibcompare, FILE "INPUT" becomes DAN_FILE "dan.txt"; for fitview it becomes DATA_FILE
// "d.txt".
std::string filledIn(std::string words, const Program& program) {
  const auto put = [&](const std::string& key, const std::string& value) {
    // The search goes on after the inserted value, because a value may contain its own key:
    // DAN_FILE " holds FILE " four characters in, and searching again from the same place would
    // never end.
    for (std::size_t at = words.find(key); at != std::string::npos;
         at = words.find(key, at + value.size())) {
      words.replace(at, key.size(), value);
    }
  };
  put("PROGRAM", program.name);
  // The key includes the blank and the quote, so only the label in front of a quoted name is
  // replaced.
  put("FILE \"", (program.name == "vibcompare" ? "DAN_FILE \"" : "DATA_FILE \""));
  put("INPUT", program.input);
  return words;
}

class CommandLineMistakes : public testing::TestWithParam<std::tuple<Program, Mistake>> {};

TEST_P(CommandLineMistakes, EndAlikeBeforeAnythingIsWritten) {
  const auto& [program, mistake] = GetParam();
  ScratchDir dir;
  dir.write(program.input, program.inputBytes);
  fs::create_directory(dir / "sub");
  // A relative target is resolved from the folder that holds the link, so the bare name reaches
  // the input beside it.
  fs::create_symlink(program.input, dir / "link");
  fs::create_symlink("gone.csv", dir / "nowhere");
  std::vector<std::string> arguments;
  for (const std::string& argument : mistake.arguments) {
    arguments.push_back(filledIn(argument, program));
  }
  const RunResult result = run(program, dir, arguments);
  EXPECT_EQ(result.exitCode, mistake.exitCode);
  EXPECT_EQ(result.errors, program.name + ": " + filledIn(mistake.words, program) + "\n");
  EXPECT_EQ(*dir.read(program.input), program.inputBytes);
  // In sorted order, to match the sorted listing. A gone.csv made through the dangling link, or
  // any other output, would show up as an extra name.
  const std::vector<std::string> expected{"link", "nowhere"};
  std::vector<std::string> others = otherFiles(dir, program.input);
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, expected);
}

// Each program meets each mistake, and the joined name, such as fitview_Unknown, keeps the tests'
// names distinct.
INSTANTIATE_TEST_SUITE_P(StudyPrograms, CommandLineMistakes,
                         testing::Combine(testing::ValuesIn(kPrograms),
                                          testing::ValuesIn(kMistakes)),
                         [](const auto& info) {
                           return std::get<0>(info.param).name + "_" + std::get<1>(info.param).name;
                         });

// The same file by two names that are both fine apart: a device written twice is no clash.
TEST(CommandLine, ADeviceMayTakeTwoOutputs) {
  ScratchDir dir;
  dir.write("d.txt", kPoints);
  RunOptions options;
  // Here the operand comes last, after the options, and three points are enough for a line of
  // degree 1.
  options.arguments = {"--csv",    "/dev/null", "--coefficients", "/dev/null",
                       "--degree", "1",         "d.txt"};
  const RunResult result =
      testsupport::runProgram(testsupport::programPath("fitview"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

// A program whose output, by its fixed name or by one given, is its input under another
// name: refused with 106 and both names, the input as it was, nothing else written.
struct OverInput {
  const char* program;
  // Each link takes the place of an ordinary file of that name, and its target is relative to the
  // scratch folder.
  std::vector<std::pair<std::string, std::string>> links;  // name, where it leads
  std::vector<std::string> arguments;
  std::string standardInput;
  std::string words;  // after "<program>: "
};

void PrintTo(const OverInput& c, std::ostream* os) { *os << c.program; }

const OverInput kOverInputs[] = {
    {"vibheun2",
     {{"rez22.txt", "dan.txt"}},
     {},
     "",
     "rez22.txt is the same file as dan.txt, which the run reads; nothing is written over an "
     "input"},
    {"vibeuler1",
     {{"rez1.txt", "sub/../dan.txt"}},
     {},
     "",
     "rez1.txt is the same file as dan.txt, which the run reads; nothing is written over an "
     "input"},
    {"lsqfitv2",
     {{"rezV2.txt", "danV2.txt"}},
     {},
     "3\n1\n",
     "rezV2.txt is the same file as danV2.txt, which the run reads; nothing is written over an "
     "input"},
    {"vibextract",
     {{"V1.txt", "rez22.txt"}},
     {"rez22.txt"},
     "",
     "V1.txt is the same file as rez22.txt, which the run reads; nothing is written over an "
     "input"},
    {"curveplot",
     {},
     {"--png", "./V2.txt"},
     "",
     "./V2.txt is the same file as V2.txt, which the run reads; nothing is written over an "
     "input"},
};

class OutputOverInput : public testing::TestWithParam<OverInput> {};

TEST_P(OutputOverInput, IsRefusedAndTheInputKept) {
  const OverInput& c = GetParam();
  ScratchDir dir;
  fs::create_directory(dir / "sub");
  // Every case gets the input files of all five programs, so one folder layout serves the whole
  // table.
  const std::map<std::string, std::string> inputs = {
      {"dan.txt", kDan},
      {"danV2.txt", kPoints},
      {"rez22.txt",
       "  t       y1      y2      V1      V2\r\n0.000   0.100   0.000   0.000   "
       "0.000\r\n0.019   0.200   0.000   0.017   0.000\r\n\r\n"},
      {"D.txt", "0.0 0\r\n"},
      {"D2.txt", "0.0 0\r\n"},
      {"V1.txt", "0.0 0\r\n"},
      {"V2.txt", "0.0 0\r\n"}};
  std::map<std::string, std::string> expected = inputs;
  for (const auto& [name, bytes] : inputs) {
    const bool linked = std::any_of(c.links.begin(), c.links.end(),
                                    [&](const auto& link) { return link.first == name; });
    // A linked name must not exist as a file first, or create_symlink would throw. With V1.txt
    // linked to rez22.txt, six of the seven files are written and expected.
    if (linked) expected.erase(name);
    if (!linked) dir.write(name, bytes);
  }
  for (const auto& [name, target] : c.links) fs::create_symlink(target, dir / name);
  RunOptions options;
  options.arguments = c.arguments;
  options.input = c.standardInput;
  // Empty display variables keep the run from depending on the desktop it is started from.
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  const RunResult result =
      testsupport::runProgram(testsupport::programPath(c.program), dir.path(), options);
  EXPECT_EQ(result.exitCode, 106);
  EXPECT_EQ(result.errors, std::string(c.program) + ": " + c.words + "\n");
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    // is_symlink looks at the entry itself. What a link leads to is compared under its own name.
    if (entry.is_symlink() || name == "sub") continue;
    ++files;
    // The assertion ends the test here, before expected.at would throw for an unknown name.
    ASSERT_TRUE(expected.count(name)) << name << " was written";
    EXPECT_EQ(*dir.read(name), expected.at(name)) << name;
  }
  // The loop sees only files that are still there, so the count is what catches a deleted input.
  EXPECT_EQ(files, expected.size());
}

// The program alone names the test, so a second row for the same program would need a longer name.
INSTANTIATE_TEST_SUITE_P(EveryProgram, OutputOverInput, testing::ValuesIn(kOverInputs),
                         [](const auto& info) { return std::string(info.param.program); });

}  // namespace
