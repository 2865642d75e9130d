// The command line of the programs that read it by a table (vibcompare, fitview): the same
// mistake ends with the same exit code and words in each, and an output that is the same
// file as an input or another output, by any name, is refused before anything is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

constexpr char kDan[] = "1 1 0.098 0.196 0 0 0 0 100\r\n";
constexpr char kPoints[] = "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n";

// A program with its input file (its name, as its operand) in a scratch folder.
struct Program {
  std::string name;
  std::string input;
  std::string inputBytes;
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

const Program kPrograms[] = {{"vibcompare", "dan.txt", kDan}, {"fitview", "d.txt", kPoints}};

// The files of the folder other than the program's input.
std::vector<std::string> otherFiles(const ScratchDir& dir, const std::string& input) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name != input && name != "sub") names.push_back(name);
  }
  return names;
}

RunResult run(const Program& program, const ScratchDir& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), program.input);
  RunOptions options;
  options.arguments = arguments;
  return testsupport::runProgram(testsupport::programPath(program.name), dir.path(), options);
}

struct Mistake {
  const char* name;
  std::vector<std::string> arguments;  // after the input's name
  int exitCode;
  std::string words;  // after "<program>: "
};

void PrintTo(const Mistake& mistake, std::ostream* os) { *os << mistake.name; }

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

std::string filledIn(std::string words, const Program& program) {
  const auto put = [&](const std::string& key, const std::string& value) {
    for (std::size_t at = words.find(key); at != std::string::npos;
         at = words.find(key, at + value.size())) {
      words.replace(at, key.size(), value);
    }
  };
  put("PROGRAM", program.name);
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
  const std::vector<std::string> expected{"link", "nowhere"};
  std::vector<std::string> others = otherFiles(dir, program.input);
  std::sort(others.begin(), others.end());
  EXPECT_EQ(others, expected);
}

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
  options.arguments = {"--csv",    "/dev/null", "--coefficients", "/dev/null",
                       "--degree", "1",         "d.txt"};
  const RunResult result =
      testsupport::runProgram(testsupport::programPath("fitview"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
}

}  // namespace
