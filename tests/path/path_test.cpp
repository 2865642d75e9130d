// The whole path of a user: a simulation run, vibextract on its result file, curveplot's
// picture of the extracted files (decoded and compared with the offscreen screen of the
// same files), and both fits on the extracted data with the count vibextract printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/grkit.h"
#include "tests/plot/picture_check.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::Pattern;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

struct PathCase {
  const char* name;
  const char* simulation;
  const char* resultFile;
  const char* n;
  int count;  // the fits' count: rows, at most 32767
};

// The case by its name, in test names and messages.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

const PathCase kPathCases[] = {
    {"Heun2", "vibheun2", "rez22.txt", "100", 101},
    {"Heun05", "vibheun05", "rez205.txt", "100", 101},
    {"Euler1", "vibeuler1", "rez1.txt", "100", 101},
    {"LongestRun", "vibheun2", "rez22.txt", "32767", 32767},
};

RunResult run(const std::string& program, const ScratchDir& dir,
              std::vector<std::string> arguments = {}, const std::string& input = "") {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.input = input;
  options.closedInput = input.empty();
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  return testsupport::runProgram(testsupport::programPath(program), dir.path(), options);
}

class PathTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathTest, FromARunToItsPictureAndFits) {
  const PathCase& c = GetParam();
  ScratchDir dir;
  dir.write("dan.txt", std::string("1 1 0.098 0.196 0 0 0 0 ") + c.n + "\r\n");
  ASSERT_EQ(run(c.simulation, dir).exitCode, 0);

  const RunResult extracted = run("vibextract", dir, {c.resultFile});
  ASSERT_EQ(extracted.exitCode, 0) << extracted.errors;
  const auto found =
      Pattern("count to answer in the fits' dialogue: (\\d+)\r\n").firstMatch(extracted.output);
  ASSERT_TRUE(found) << extracted.output;
  const std::string count = (*found)[1];
  EXPECT_EQ(count, std::to_string(c.count));

  const RunResult drawn = run("curveplot", dir, {"--png", "plot.png"});
  ASSERT_EQ(drawn.exitCode, 0) << drawn.output << drawn.errors;
  std::string why;
  const std::optional<plottest::Picture> picture = plottest::readPicture(dir / "plot.png", why);
  ASSERT_TRUE(picture) << why;
  const std::vector<std::uint8_t> screen = plottest::offscreenPlot(dir.path());
  EXPECT_GT(std::count(screen.begin(), screen.end(), platform::grkit::blue), 300);   // curve 1
  EXPECT_GT(std::count(screen.begin(), screen.end(), platform::grkit::green), 300);  // curve 2
  EXPECT_EQ(plottest::differingPixels(*picture, screen, 1), 0);

  // The count of points is the first entry of the normal equations, the sum of t^0: a
  // blank, then the field of at least 9 characters with 5 decimals.
  std::string first = count + ".00000";
  first.insert(0, first.size() < 9 ? 9 - first.size() : 0, ' ');
  for (auto [fit, report] :
       {std::pair{"lsqfitv1", "rezV1.txt"}, std::pair{"lsqfitv2", "rezV2.txt"}}) {
    const RunResult fitted = run(fit, dir, {}, count + "\n3\n");
    EXPECT_EQ(fitted.exitCode, 0) << report << fitted.output;
    const std::string text = dir.read(report).value_or("");
    EXPECT_NE(text.find("Ishodnaya matrica (D/F)\r\n " + first + " "), std::string::npos) << text;
    EXPECT_TRUE(Pattern("\r\nPoluchenyi polinom\r\n V=[^\r\n]*t\\^3$").foundIn(text))
        << report << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Simulations, PathTest, testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

using testsupport::readFile;

// examples/plot is the example run carried over by vibextract with no options, and the
// README's picture is curveplot's picture of it.
TEST(ExamplesTest, PlotFilesAndPictureComeFromTheExampleRun) {
  const std::filesystem::path source = SOURCE_DIR;
  ScratchDir dir;
  dir.write("dan.txt", readFile(source / "examples/sim/dan.txt"));
  ASSERT_EQ(run("vibheun2", dir).exitCode, 0);
  ASSERT_EQ(run("vibextract", dir, {"rez22.txt"}).exitCode, 0);
  for (const char* name : {"D.txt", "D2.txt", "V1.txt", "V2.txt"}) {
    EXPECT_EQ(dir.read(name), readFile(source / "examples/plot" / name)) << name;
  }
  std::string why;
  const std::optional<plottest::Picture> picture =
      plottest::readPicture(source / "docs/curveplot.png", why);
  ASSERT_TRUE(picture) << why;
  EXPECT_EQ(plottest::differingPixels(*picture, plottest::offscreenPlot(dir.path()), 1), 0);
}

}  // namespace
