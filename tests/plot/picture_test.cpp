// curveplot --png: the picture is the offscreen screen pixel for pixel at every scale, it
// needs no display and does not wait, and a run that stops leaves no picture under the
// name asked for (nor a temporary file beside it).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/plot/picture_check.h"
#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

const char* const kPlotFiles[] = {"D.txt", "D2.txt", "V1.txt", "V2.txt"};

void copyExamples(const ScratchDir& dir) {
  for (const char* name : kPlotFiles) fs::copy_file(fs::path(EXAMPLES_PLOT_DIR) / name, dir / name);
}

RunResult picture(const ScratchDir& dir, std::vector<std::string> arguments,
                  std::function<void()> inChild = {}) {
  RunOptions options;
  options.arguments = std::move(arguments);
  options.closedInput = true;  // nothing to wait for
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  options.inChild = std::move(inChild);
  return testsupport::runProgram(testsupport::programPath("curveplot"), dir.path(), options);
}

std::set<std::string> filesIn(const ScratchDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::set<std::string> plotFilesAnd(std::vector<std::string> more) {
  std::set<std::string> names(std::begin(kPlotFiles), std::end(kPlotFiles));
  names.insert(more.begin(), more.end());
  return names;
}

class PictureScaleTest : public testing::TestWithParam<int> {};

TEST_P(PictureScaleTest, IsTheOffscreenScreenPixelForPixel) {
  const int scale = GetParam();
  ScratchDir dir;
  copyExamples(dir);
  const RunResult run = picture(dir, {"--png", "plot.png", "--scale", std::to_string(scale)});
  ASSERT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(filesIn(dir), plotFilesAnd({"plot.png"}));

  std::string why;
  const std::optional<plottest::Picture> png = plottest::readPicture(dir / "plot.png", why);
  ASSERT_TRUE(png) << why;
  EXPECT_EQ(png->width, 640 * scale);
  EXPECT_EQ(png->height, 480 * scale);
  const std::vector<std::uint8_t> screen = plottest::offscreenPlot(dir.path());
  EXPECT_GT(std::count_if(screen.begin(), screen.end(), [](std::uint8_t c) { return c != 0; }),
            3000);  // the plot is on the screen
  EXPECT_EQ(plottest::differingPixels(*png, screen, scale), 0);
}

INSTANTIATE_TEST_SUITE_P(Scales, PictureScaleTest, testing::Values(1, 2, 8),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

struct PictureFault {
  const char* name;
  std::map<std::string, std::string> files;  // replaced or added after the examples; "" removes
  std::vector<std::string> arguments;
  int exitCode;
  std::string errors;  // the line on standard error
  rlim_t sizeLimit = RLIM_INFINITY;
};

// The case by its name, in test names and messages.
void PrintTo(const PictureFault& c, std::ostream* os) { *os << c.name; }

const PictureFault kPictureFaults[] = {
    {"MissingPlotFile", {{"V2.txt", ""}}, {"--png", "plot.png"}, 2, ""},
    {"BadNumber", {{"D2.txt", "0.25 12.5\r\n"}}, {"--png", "plot.png"}, 106, ""},
    {"FolderMissing",
     {},
     {"--png", "pictures/plot.png"},
     3,
     "curveplot: cannot write pictures/plot.png: path not found (3)\n"},
    {"NameIsAFolder", {}, {"--png", "."}, 5, "curveplot: cannot write .: access denied (5)\n"},
    {"DiskFull",
     {},
     {"--png", "plot.png"},
     101,
     "curveplot: cannot write plot.png: disk full (101)\n",
     2000},
    {"NoName", {}, {"--png"}, 2, "curveplot: --png needs the name of the picture file\n"},
    {"ScaleZero",
     {},
     {"--png", "plot.png", "--scale", "0"},
     106,
     "curveplot: --scale \"0\" is not a whole number from 1 to 8\n"},
    {"ScaleNine",
     {},
     {"--png", "plot.png", "--scale", "9"},
     106,
     "curveplot: --scale \"9\" is not a whole number from 1 to 8\n"},
    {"ScaleNotAWholeNumber",
     {},
     {"--scale", "1.5", "--png", "plot.png"},
     106,
     "curveplot: --scale \"1.5\" is not a whole number from 1 to 8\n"},
};

class PictureFaultTest : public testing::TestWithParam<PictureFault> {};

TEST_P(PictureFaultTest, StopsWithItsCodeAndLeavesNoPicture) {
  const PictureFault& c = GetParam();
  ScratchDir dir;
  copyExamples(dir);
  std::set<std::string> before = plotFilesAnd({});
  for (const auto& [name, text] : c.files) {
    if (text.empty()) {
      fs::remove(dir / name);
      before.erase(name);
    } else {
      dir.write(name, text);
    }
  }
  const rlim_t limit = c.sizeLimit;
  const RunResult run = picture(dir, c.arguments, [limit] {
    const rlimit size{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size);
  });
  EXPECT_EQ(run.exitCode, c.exitCode);
  EXPECT_EQ(run.errors, c.errors);
  EXPECT_TRUE(std::regex_match(
      run.output, std::regex("Runtime error \\d{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")))
      << run.output;
  EXPECT_EQ(filesIn(dir), before);  // no picture, no temporary file
}

INSTANTIATE_TEST_SUITE_P(Faults, PictureFaultTest, testing::ValuesIn(kPictureFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture made before stays as it was when a later run stops.
TEST(PictureTest, AStoppedRunKeepsTheEarlierPicture) {
  ScratchDir dir;
  copyExamples(dir);
  ASSERT_EQ(picture(dir, {"--png", "plot.png"}).exitCode, 0);
  const std::optional<std::string> earlier = dir.read("plot.png");
  dir.write("D.txt", "0.1 x\r\n");
  EXPECT_EQ(picture(dir, {"--png", "plot.png"}).exitCode, 106);
  EXPECT_EQ(dir.read("plot.png"), earlier);
}

}  // namespace
