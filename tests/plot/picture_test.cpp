// curveplot --png: the picture is the offscreen screen pixel for pixel at every scale, it
// needs no display and does not wait, and a run that stops leaves no picture under the
// name asked for (nor a temporary file beside it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/plot/picture_check.h"
#include "tests/support/pattern.h"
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
  std::string errors;  // the line on standard error; {folder} for the folder of the run
  rlim_t sizeLimit = RLIM_INFINITY;
};

// The case by its name, in test names and messages.
void PrintTo(const PictureFault& c, std::ostream* os) { *os << c.name; }

const PictureFault kPictureFaults[] = {
    {"MissingPlotFile",
     {{"V2.txt", ""}},
     {"--png", "plot.png"},
     2,
     "curveplot: V2.txt not found in {folder} (it holds 100 lines of a time and the velocity "
     "of mass 2 as an integer; its times label the grid); vibextract makes the four plot "
     "files from a run\n"},
    {"BadNumber",
     {{"D2.txt", "0.25 12.5\r\n"}},
     {"--png", "plot.png"},
     106,
     "curveplot: D2.txt line 1: the value of point 1 is '12.5', not a whole number (the height "
     "in whole pixels)\n"},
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
  std::string errors = run.errors;
  const std::string folder = dir.path().string();
  if (const std::size_t at = errors.find(folder); at != std::string::npos) {
    errors.replace(at, folder.size(), "{folder}");
  }
  EXPECT_EQ(errors, c.errors);
  EXPECT_TRUE(testsupport::Pattern("Runtime error \\d{3} at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n")
                  .matchesWhole(run.output))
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

// The name asked for decides how the picture is written: any name the folder allows,
// however long; a device or a fifo takes the bytes itself and is never replaced; a file
// the user may not write is refused, as the suite's other outputs are.
TEST(PictureNameTest, ANameOfTheLongestLengthWorks) {
  ScratchDir dir;
  copyExamples(dir);
  const std::string name(250, 'p');
  const RunResult run = picture(dir, {"--png", name});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(filesIn(dir), plotFilesAnd({name}));
}

// A null device of its own in the scratch folder, so that a fault cannot touch the
// system's /dev/null.
TEST(PictureNameTest, ADeviceIsWrittenNotReplaced) {
  ScratchDir dir;
  copyExamples(dir);
  if (::mknod((dir / "null").c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device can be made here";
  }
  const RunResult run = picture(dir, {"--png", "null"});
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  struct stat st {};
  ASSERT_EQ(::stat((dir / "null").c_str(), &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(filesIn(dir), plotFilesAnd({"null"}));
}

TEST(PictureNameTest, AFifoTakesThePicture) {
  ScratchDir dir;
  copyExamples(dir);
  ASSERT_EQ(::mkfifo((dir / "plot.png").c_str(), 0600), 0);
  const pid_t reader = ::fork();
  if (reader == 0) {  // reads the fifo to its end; exit code 0 when a PNG came through
    const int fd = ::open((dir / "plot.png").c_str(), O_RDONLY);
    char head[8] = {};
    const bool png =
        ::read(fd, head, sizeof head) == 8 && std::string(head, 8) == "\x89PNG\r\n\x1a\n";
    char rest[4096];
    while (::read(fd, rest, sizeof rest) > 0) {
    }
    ::_exit(png ? 0 : 1);
  }
  const RunResult run = picture(dir, {"--png", "plot.png"});
  // A picture that never reached the fifo leaves its reader waiting: it is ended then.
  int status = 0;
  for (int i = 0; i < 200 && ::waitpid(reader, &status, WNOHANG) == 0; ++i) ::usleep(10000);
  if (::kill(reader, SIGKILL) == 0) ::waitpid(reader, &status, 0);
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  struct stat st {};
  ASSERT_EQ(::stat((dir / "plot.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(filesIn(dir), plotFilesAnd({"plot.png"}));
}

// Run as nobody when the tests run as root, whose rights the permission bits do not stop;
// nobody runs a copy of the program, as the build folder may be closed to others.
TEST(PictureNameTest, AFileThatMayNotBeWrittenIsRefused) {
  ScratchDir dir;
  copyExamples(dir);
  fs::permissions(dir.path(), fs::perms::all);
  dir.write("plot.png", "earlier");
  fs::permissions(dir / "plot.png",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ScratchDir bin;
  fs::permissions(bin.path(), fs::perms::all);
  const fs::path program = bin / "curveplot";
  fs::copy_file(testsupport::programPath("curveplot"), program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
  RunOptions options;
  options.arguments = {"--png", "plot.png"};
  options.closedInput = true;
  options.environment = {"DISPLAY=", "WAYLAND_DISPLAY="};
  options.inChild = [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(98);
  };
  const RunResult run = testsupport::runProgram(program, dir.path(), options);
  EXPECT_EQ(run.exitCode, 5);
  EXPECT_EQ(run.errors, "curveplot: cannot write plot.png: access denied (5)\n");
  EXPECT_EQ(dir.read("plot.png"), "earlier");
  EXPECT_EQ(filesIn(dir), plotFilesAnd({"plot.png"}));
}

}  // namespace
