// Runs under a limit of the address space (ulimit -v): the programs whose tables are large
// start under 8000 KB and run a small case, and a memory request that cannot be met stops
// the run with fault 203 and its words, leaving nothing but the files a stop keeps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

constexpr char kRez22[] =
    "  t       y1      y2      V1      V2\r\n0.000   0.100   0.000   0.000   0.000\r\n0.019   "
    "0.200   0.000   0.017   0.000\r\n\r\n";
constexpr char kPoints[] = "0\r\n1\r\n2\r\n1\r\n3\r\n5\r\n";

struct MemoryCase {
  const char* name;
  const char* program;
  std::vector<std::string> arguments;
  std::string input;  // standard input
  long kilobytes;     // the limit of the address space
  int exitCode;
  std::string errors;  // standard error, after "<program>: "; empty: not checked
};

void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

const MemoryCase kMemoryCases[] = {
    {"VibextractStartsIn8000KB", "vibextract", {"rez22.txt"}, "", 8000, 0, ""},
    {"LsqfitStartsIn8000KB", "lsqfitv2", {}, "3\n1\n", 8000, 0, ""},
    {"LsqfitWithoutRoomForItsTables",
     "lsqfitv2",
     {},
     "3\n1\n",
     5000,
     203,
     "out of memory while running\n"},
};

class MemoryLimit : public testing::TestWithParam<MemoryCase> {};

TEST_P(MemoryLimit, StartsOrStopsWith203) {
  const MemoryCase& c = GetParam();
  ScratchDir dir;
  dir.write("rez22.txt", kRez22);
  dir.write("danV2.txt", kPoints);
  dir.write("d.txt", kPoints);
  RunOptions options;
  options.arguments = c.arguments;
  options.input = c.input;
  options.inChild = [&] {
    const rlimit limit{static_cast<rlim_t>(c.kilobytes) * 1024,
                       static_cast<rlim_t>(c.kilobytes) * 1024};
    setrlimit(RLIMIT_AS, &limit);
  };
  const RunResult result =
      testsupport::runProgram(testsupport::programPath(c.program), dir.path(), options);
  EXPECT_EQ(result.exitCode, c.exitCode) << result.errors;
  if (!c.errors.empty()) {
    EXPECT_EQ(result.errors, std::string(c.program) + ": " + c.errors);
  }
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".vibtmp.")) << entry.path();
  }
  EXPECT_FALSE(dir.exists("o.csv"));
}

INSTANTIATE_TEST_SUITE_P(Programs, MemoryLimit, testing::ValuesIn(kMemoryCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
