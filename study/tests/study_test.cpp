// The study pieces: the number text reads back as its double, CSV files hold CR LF lines
// and appear only whole, a fault names the file and leaves nothing behind (also a file
// not finished), each kind of file stops at its own place, and figures are real PNG, SVG
// and PDF files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "numtext/options.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/figureoptions.h"
#include "study/numbertext.h"
#include "tests/support/program_run.h"
#include "tests/support/stop_places.h"

namespace {

namespace fs = std::filesystem;
using study::numberText;
using testsupport::runInChild;
using testsupport::ScratchDir;

// Parses with from_chars, which reports where it stopped: the text must be used up to its last
// character, so "0.1x" fails here although its number is fine. After a failed parse the 0 is
// returned and the caller's comparison goes on.
double readBack(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(error, std::errc());
  EXPECT_EQ(end, text.data() + text.size()) << text;
  return value;
}

struct TextCase {
  double value;
  const char* text;
};

TEST(NumberText, ShortestForms) {
  // The last value is the double just above 0.3, which needs all 17 digits to read back; 1e-300
  // takes the scientific form because the fixed one would need 300 zeros.
  const TextCase cases[] = {
      {0.0, "0"},     {2.0, "2"},         {0.5, "0.5"},         {1.7, "1.7"},
      {-0.1, "-0.1"}, {1e-300, "1e-300"}, {123456.0, "123456"}, {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
}

TEST(NumberText, ReadsBackAsTheSameDouble) {
  // A fixed seed gives the same values in each run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    // Random bits taken as a double spread over all exponents, subnormal numbers included, where a
    // uniform distribution would hardly ever reach the small ones.
    std::memcpy(&value, &bits, sizeof value);
    // NaN compares unequal even to itself, so it could not pass the comparison below; infinities
    // are left out with it.
    if (!std::isfinite(value)) continue;
    EXPECT_EQ(readBack(numberText(value)), value) << numberText(value);
  }
}

TEST(NumberText, ThePortableFormIsToChars) {
  std::mt19937_64 random(11);
  // Values where the choice of form or digits turns: 0.001 ties with 1e-03 at five characters and
  // stays fixed, while 1e-4 is shorter as 1e-04. 5e-324 is the smallest double above 0, and the
  // largest one needs 17 digits.
  std::vector<double> values = {1e-5,    1e-4,     0.001,  123456789012.0,         1e15, 1e16, 1e21,
                                1e22,    1e23,     5e-324, 1.7976931348623157e308, 0.1,  -2.5, 100,
                                1234567, 0.000123, 9.8};
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value)) values.push_back(value);
    // Random bits mostly need 16 or 17 digits; these have at most three decimals (12345 gives
    // 12.345), so the search for the fewest digits also ends early. One is added for every
    // pattern, finite or not.
    values.push_back(static_cast<double>(bits % 100000) / 1000);  // short decimals
  }
  for (double value : values) {
    EXPECT_EQ(study::portableNumberText(value), numberText(value)) << numberText(value);
  }
}

TEST(NumberText, SixByteRealsAreTheirOwnValue) {
  // 40 significant bits fit a double: the text of the double is the real's value exactly.
  using numtext::Real6;
  Real6 x = Real6::fromInteger(1) / Real6::fromInteger(3);
  for (int i = 0; i < 200; ++i) {
    const double d = x.toDouble();
    EXPECT_EQ(readBack(numberText(d)), d);
    x = x * Real6::fromInteger(7) / Real6::fromInteger(5);
  }
}

// A number given on the command line shows as written, not as its 6-byte neighbour (0.1
// is not a 6-byte value); a token that is no plain decimal ("." is 0 to the token rule)
// shows its 6-byte value.
TEST(NumberText, AGivenNumberShowsAsWritten) {
  struct GivenCase {
    const char* written;
    const char* shows;
  };
  for (const GivenCase& c : {GivenCase{"0.50", "0.5"}, GivenCase{"0.1", "0.1"},
                             GivenCase{"2E0", "2"}, GivenCase{".", "0"}}) {
    const std::optional<numtext::Real6> value = numtext::convertRealToken(c.written);
    ASSERT_TRUE(value.has_value()) << c.written;
    EXPECT_EQ(study::writtenNumberText(c.written, *value), c.shows) << c.written;
  }
  EXPECT_NE(numberText(numtext::convertRealToken("0.1")->toDouble()), "0.1");
}

// The names directly in the folder, in no particular order: a test that expects more than one must
// sort them.
std::vector<std::string> leftovers(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(CsvFile, LinesEndWithCrLfAndTheFileAppearsWhenComplete) {
  ScratchDir dir;
  // A child whose body runs to its end is expected to exit with 99, so an early stop inside the
  // body shows in the exit code.
  const auto result = runInChild(dir.path(), [&] {
    study::CsvFile csv("prog", "out.csv");
    csv.line("a,b");
    csv.line({"1", numberText(0.25), "x"});
    // Not under its name before it is complete.
    if (fs::exists("out.csv")) std::_Exit(3);
    csv.finish();
  });
  EXPECT_EQ(result.exitCode, 99) << result.errors;
  EXPECT_EQ(dir.read("out.csv"), "a,b\r\n1,0.25,x\r\n");
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{"out.csv"});
}

TEST(CsvFile, ALongFilePassesTheChunksOnWhole) {
  ScratchDir dir;
  std::string expected;
  const auto result = runInChild(dir.path(), [&] {
    study::CsvFile csv("prog", "long.csv");
    // The rows differ in length, as 1 * 0.1 is written "0.1" but 3 * 0.1 is "0.30000000000000004",
    // so a lost or doubled piece at any offset would show.
    for (int i = 0; i < 30000; ++i) csv.line({std::to_string(i), numberText(i * 0.1)});
    csv.finish();
  });
  for (int i = 0; i < 30000; ++i)
    expected += std::to_string(i) + "," + numberText(i * 0.1) + "\r\n";
  EXPECT_EQ(result.exitCode, 99) << result.errors;
  EXPECT_EQ(dir.read("long.csv"), expected);
}

TEST(CsvFile, ALinkStaysAndItsFileIsReplaced) {
  ScratchDir dir;
  dir.write("real.csv", "old\r\n");
  // The link holds a relative target, which is resolved from the link's own folder, here the
  // scratch folder.
  fs::create_symlink("real.csv", dir / "link.csv");
  const auto result = runInChild(dir.path(), [&] {
    study::CsvFile csv("prog", "link.csv");
    csv.line("new");
    csv.finish();
  });
  EXPECT_EQ(result.exitCode, 99) << result.errors;
  // A rename onto the link's own name would turn link.csv into a plain file and leave "old" in
  // real.csv; this check and the next tell the two apart.
  EXPECT_TRUE(fs::is_symlink(dir / "link.csv"));
  EXPECT_EQ(dir.read("real.csv"), "new\r\n");
  std::vector<std::string> names = leftovers(dir);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.csv", "real.csv"}));
}

TEST(CsvFile, ADeviceIsWrittenDirectly) {
  // /dev/stdout is not replaced by a plain file: the lines go to standard output.
  ScratchDir dir;
  const auto result = runInChild(dir.path(), [&] {
    study::CsvFile csv("prog", "/dev/stdout");
    csv.line("a,b");
    csv.finish();
  });
  EXPECT_EQ(result.exitCode, 99) << result.errors;
  EXPECT_EQ(result.output, "a,b\r\n");
  EXPECT_TRUE(leftovers(dir).empty());
}

// A fault at the end of the file (its name taken by a folder meanwhile, so the rename that
// completes it fails): the run stops with its words, and nothing is left under either name.
TEST(CsvFile, AFaultOfTheCompletionStopsTheRun) {
  ScratchDir dir;
  const auto result = runInChild(dir.path(), [&] {
    study::CsvFile csv("prog", "out.csv");
    csv.line("a,b");
    fs::create_directory("out.csv");
    csv.finish();
  });
  EXPECT_NE(result.exitCode, 99) << "the fault was not seen";
  EXPECT_EQ(result.errors.rfind("prog: cannot write out.csv: ", 0), 0u) << result.errors;
  EXPECT_EQ(result.output.rfind("Runtime error ", 0), 0u) << result.output;
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{"out.csv"});
  EXPECT_TRUE(fs::is_directory(dir / "out.csv") && fs::is_empty(dir / "out.csv"));
}

// A file that is not finished (the writer left by an exception, or simply not finished)
// is abandoned when its writer goes: no descriptor stays open and nothing is left.
TEST(CsvFile, NotFinishedLeavesNothingOpenAndNothingBehind) {
  ScratchDir dir;
  dir.write("out.csv", "old\r\n");
  const auto result = runInChild(dir.path(), [&] {
    const auto openFiles = [] {
      return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    const auto before = openFiles();
    {
      study::CsvFile csv("prog", "out.csv");
      csv.line("new");
    }
    if (openFiles() != before) std::_Exit(4);
  });
  EXPECT_EQ(result.exitCode, 99) << "4: a descriptor was left open";
  EXPECT_EQ(dir.read("out.csv"), "old\r\n");
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{"out.csv"});
}

// Each kind of file stops at its own marked place, although both share one writer.
struct PlaceCase {
  const char* name;
  void (*write)();   // writes none/f, in a folder that is not there
  const char* line;  // the stop line, places by marker
};

void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.name; }

class StopPlaces : public testing::TestWithParam<PlaceCase> {};

TEST_P(StopPlaces, NameTheKindOfFile) {
  const PlaceCase& c = GetParam();
  if (std::string(c.name) != "csv" && !study::figuresBuilt())
    GTEST_SKIP() << "this build draws no figures";
  ScratchDir dir;
  const auto result = runInChild(dir.path(), [&] {
    numtext::setProgramName("vibcompare");  // as the program's start names it
    c.write();
  });
  EXPECT_EQ(result.exitCode, 3) << result.errors;
  EXPECT_EQ(result.output, testsupport::withStopPlaces("vibcompare", c.line));
}

INSTANTIATE_TEST_SUITE_P(Cases, StopPlaces,
                         testing::Values(PlaceCase{"csv",
                                                   [] {
                                                     study::CsvFile csv("vibcompare", "none/f");
                                                     csv.finish();
                                                   },
                                                   "Runtime error 003 at {study.csvWrite}.\r\n"},
                                         PlaceCase{
                                             "figure",
                                             [] {
                                               study::writeFigure("vibcompare", study::Figure{},
                                                                  study::FigureFormat::svg,
                                                                  "none/f");
                                             },
                                             "Runtime error 003 at {study.figureWrite}.\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FaultCase {
  const char* name;
  const char* file;  // the file to write
  bool fullDisk;     // the process may write only 1000 bytes
  int exitCode;
  const char* errors;  // standard error
};

// GoogleTest finds this by the argument's namespace and prints the case's name in place of its raw
// bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class CsvFaults : public testing::TestWithParam<FaultCase> {};

TEST_P(CsvFaults, NameTheFileAndLeaveNothing) {
  const FaultCase& c = GetParam();
  ScratchDir dir;
  // Serves as the target of the Folder case, and in every case as the one entry that must remain,
  // still empty.
  fs::create_directory(dir / "folder");
  testsupport::RunOptions options;
  if (c.fullDisk) {
    options.inChild = [] {
      // By default this signal ends a process that writes past its limit; ignored, it lets the
      // write fail with an error that the program can report.
      std::signal(SIGXFSZ, SIG_IGN);
      // Set in the child, since a lowered hard limit cannot be raised again without privileges and
      // would hold for the tests that follow.
      const rlimit limit{1000, 1000};
      setrlimit(RLIMIT_FSIZE, &limit);
    };
  }
  const auto result = runInChild(
      dir.path(),
      [&] {
        study::CsvFile csv("prog", c.file);
        // The rows come to 48890 bytes, far past the 1000 of the full disk.
        for (int i = 0; i < 5000; ++i) csv.line({"row", std::to_string(i)});
        csv.finish();
      },
      options);
  EXPECT_EQ(result.exitCode, c.exitCode);
  EXPECT_EQ(result.errors, c.errors);
  // rfind with position 0 looks at the start only: the stop line must come first on standard
  // output.
  EXPECT_EQ(result.output.rfind("Runtime error ", 0), 0u) << result.output;
  std::vector<std::string> expected{"folder"};
  EXPECT_EQ(leftovers(dir), expected);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvFaults,
    testing::Values(FaultCase{"MissingFolder", "none/out.csv", false, 3,
                              "prog: cannot write none/out.csv: path not found (3)\n"},
                    FaultCase{"Folder", "folder", false, 5,
                              "prog: cannot write folder: access denied (5)\n"},
                    FaultCase{"FullDisk", "out.csv", true, 101,
                              "prog: cannot write out.csv: disk full (101)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The figure options as a part of a program's table: in their place among its own, and the
// files asked for taken in the line's order, the other options passed over.
TEST(FigureOptions, JoinTheTableAndAreReadInTheLinesOrder) {
  constexpr auto kOwn = std::to_array<numtext::OptionSpec>(
      {{"--csv", numtext::ValueKind::outputFile, "FILE", false, "rows"}});
  constexpr auto kTable = numtext::joinedOptions(kOwn, study::figureOptions("what it shows"));
  std::vector<std::string> names;
  for (const numtext::OptionSpec& option : kTable) names.emplace_back(option.name);
  EXPECT_EQ(names, (std::vector<std::string>{"--csv", "--png", "--svg", "--pdf"}));
  EXPECT_EQ(kTable[1].help, "what it shows");

  numtext::CommandLine line;
  line.options = {{"--svg", "a.svg"}, {"--csv", "c.csv"}, {"--png", "b.png"}};
  const std::vector<study::FigureRequest> requests = study::figureRequests(line);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].format, study::FigureFormat::svg);
  EXPECT_EQ(requests[0].option, "--svg");
  EXPECT_EQ(requests[0].file, "a.svg");
  EXPECT_EQ(requests[1].format, study::FigureFormat::png);
  EXPECT_EQ(requests[1].file, "b.png");
}

study::Figure sampleFigure() {
  study::Figure figure;
  figure.width = 600;
  figure.panelHeight = 250;
  figure.panels.resize(2);
  study::Panel& lines = figure.panels[0];
  lines.title = "sine";
  lines.x = {"t (s)", study::AxisScale::linear};
  lines.y = {"y (m)", study::AxisScale::linear};
  study::Panel& logs = figure.panels[1];
  logs.title = "powers";
  logs.x = {"n", study::AxisScale::logarithmic};
  logs.y = {"e (m)", study::AxisScale::logarithmic};
  // Both curves are copied into their panels at the end, so their points must be complete before
  // that.
  study::Curve sine{"sin t", {}, {}, study::curveColour(0), study::LineStyle::solid};
  study::Curve power{"1/n^2", {}, {}, study::curveColour(1), study::LineStyle::dashed};
  for (int i = 0; i <= 100; ++i) {
    sine.x.push_back(i * 0.1);
    sine.y.push_back(std::sin(i * 0.1));
    power.x.push_back(i);  // n = 0 cannot stand on the logarithmic axis: left out
    // The 0 avoids a division by zero at n = 0; the last value is 1/10000, so the curve spans four
    // decades.
    power.y.push_back(i == 0 ? 0 : 1.0 / (double(i) * i));
  }
  lines.curves.push_back(sine);
  logs.curves.push_back(power);
  return figure;
}

struct FormatCase {
  const char* name;
  study::FigureFormat format;
  std::string header;  // the first bytes of every file of the format
};

void PrintTo(const FormatCase& c, std::ostream* out) { *out << c.name; }

class Figures : public testing::TestWithParam<FormatCase> {};

TEST_P(Figures, AreFilesOfTheirFormatAndLeaveNoTemporaryFile) {
  if (!study::figuresBuilt()) GTEST_SKIP() << "this build draws no figures";
  const FormatCase& c = GetParam();
  ScratchDir dir;
  // The case's name is also the file's extension.
  const std::string name = std::string("figure.") + c.name;
  const auto result =
      runInChild(dir.path(), [&] { study::writeFigure("prog", sampleFigure(), c.format, name); });
  EXPECT_EQ(result.exitCode, 99) << result.errors;
  EXPECT_EQ(result.errors, "");
  const auto bytes = dir.read(name);
  // ASSERT ends the test here when there is no file, before the optional is dereferenced.
  ASSERT_TRUE(bytes.has_value());
  // A file with little more than its header would pass the header check alone.
  EXPECT_GT(bytes->size(), 1000u);
  EXPECT_EQ(bytes->substr(0, c.header.size()), c.header);
  EXPECT_EQ(leftovers(dir), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Cases, Figures,
                         testing::Values(FormatCase{"png", study::FigureFormat::png,
                                                    "\x89PNG\r\n\x1a\n"},
                                         FormatCase{"svg", study::FigureFormat::svg, "<?xml"},
                                         FormatCase{"pdf", study::FigureFormat::pdf, "%PDF-"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Figures, AFaultNamesTheFileAndLeavesNothing) {
  if (!study::figuresBuilt()) GTEST_SKIP() << "this build draws no figures";
  ScratchDir dir;
  testsupport::RunOptions options;
  options.inChild = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit must stay below the size of the finished PNG, or no write would fail.
    const rlimit limit{2000, 2000};
    setrlimit(RLIMIT_FSIZE, &limit);
  };
  const auto result = runInChild(
      dir.path(),
      [&] { study::writeFigure("prog", sampleFigure(), study::FigureFormat::png, "f.png"); },
      options);
  EXPECT_EQ(result.exitCode, 101);
  EXPECT_EQ(result.errors, "prog: cannot write f.png: disk full (101)\n");
  EXPECT_TRUE(leftovers(dir).empty());

  // Runs without the options, so the size limit is gone and the missing folder is the only fault.
  const auto missing = runInChild(dir.path(), [&] {
    study::writeFigure("prog", sampleFigure(), study::FigureFormat::svg, "no/f.svg");
  });
  EXPECT_EQ(missing.exitCode, 3);
  EXPECT_EQ(missing.errors, "prog: cannot write no/f.svg: path not found (3)\n");
}

}  // namespace
