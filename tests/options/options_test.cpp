// --help and --version of every program: one form for all, the program's own name also
// when it is started by a path, CR LF line ends, and a write that fails is an error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::crlfLines;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

// Every program of the suite (suite_program), by name and path.
struct Program {
  std::string name;
  std::filesystem::path path;
};

void PrintTo(const Program& program, std::ostream* os) { *os << program.name; }

std::vector<Program> suitePrograms() {
  std::vector<Program> programs;
  for (const std::string& name : testsupport::suitePrograms()) {
    programs.push_back({name, testsupport::programPath(name)});
  }
  return programs;
}

RunResult answer(const Program& program, const std::string& option, RunOptions options = {}) {
  ScratchDir dir;  // no input files: the options need none
  options.arguments = {option};
  options.closedInput = true;
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  return testsupport::runProgram(program.path, dir.path(), options);
}

class OptionsTest : public testing::TestWithParam<Program> {};

TEST_P(OptionsTest, VersionIsOneLineWithTheProgramsOwnName) {
  const Program& program = GetParam();
  const RunResult result = answer(program, "--version");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(crlfLines(result.output),
            std::optional(std::vector<std::string>{program.name + " " + VERSION_STRING}));
}

TEST_P(OptionsTest, HelpBeginsAlikeAndNeverShowsThePathItWasStartedBy) {
  const Program& program = GetParam();
  ASSERT_TRUE(program.path.is_absolute());  // so argv[0] is a whole path
  const RunResult result = answer(program, "--help");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.errors, "");
  const std::optional<std::vector<std::string>> crlf = crlfLines(result.output);
  ASSERT_TRUE(crlf.has_value()) << "every line ends with CR LF: " << result.output;
  const std::vector<std::string>& lines = *crlf;
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], program.name + " " + VERSION_STRING);
  EXPECT_EQ(lines[1], "Usage: " + program.name + " [--help | --version]");
  EXPECT_EQ(result.output.find(program.path.parent_path().string()), std::string::npos)
      << result.output;
}

// `--help > /dev/full`: nothing can be written, and the run says so.
TEST_P(OptionsTest, AFailedWriteIsAnError) {
  const Program& program = GetParam();
  for (const std::string option : {"--help", "--version"}) {
    RunOptions options;
    options.inChild = [] {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full < 0 || ::dup2(full, 1) < 0) ::_exit(125);
    };
    const RunResult result = answer(program, option, options);
    if (result.exitCode == 125) GTEST_SKIP() << "no /dev/full here";
    EXPECT_EQ(result.exitCode, 101) << option;  // disk full
    EXPECT_EQ(result.errors,
              program.name + ": cannot write the answer to " + option + ": disk full (101)\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, OptionsTest, testing::ValuesIn(suitePrograms()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
