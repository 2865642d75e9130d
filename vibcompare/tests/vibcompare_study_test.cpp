// What vibcompare measures, as a student would check it: the observed order of every rule
// with the force's switch taken once per step, the runs that blow up, the energy balance of
// the exact motion and the target search, each from vibcompare's own files.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"
#include "tests/support/pattern.h"
#include "tests/support/program_run.h"

namespace {

using testsupport::crlfLines;
using testsupport::Pattern;
using testsupport::RunOptions;
using testsupport::RunResult;
using testsupport::ScratchDir;

RunResult vibcompare(const ScratchDir& dir, std::vector<std::string> arguments) {
  RunOptions options;
  options.arguments = std::move(arguments);
  return testsupport::runProgram(testsupport::programPath("vibcompare"), dir.path(), options);
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = line.find(',', start);
    fields.push_back(line.substr(start, end - start));
    if (end == std::string::npos) return fields;
    start = end + 1;
  }
}

double number(const std::string& text) {
  double value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// The lines of a CSV file after its header, as fields, by the header's names.
struct Csv {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
  std::size_t column(const std::string& name) const {
    for (std::size_t k = 0; k < header.size(); ++k) {
      if (header[k] == name) return k;
    }
    ADD_FAILURE() << "no column " << name;
    return 0;
  }
};

Csv readCsv(const ScratchDir& dir, const std::string& name) {
  Csv csv;
  const auto bytes = dir.read(name);
  EXPECT_TRUE(bytes.has_value()) << name;
  if (!bytes) return csv;
  const auto lines = crlfLines(*bytes);
  EXPECT_TRUE(lines.has_value()) << name << ": not CR LF lines";
  if (!lines || lines->empty()) return csv;
  csv.header = split(lines->front());
  for (std::size_t i = 1; i < lines->size(); ++i) csv.rows.push_back(split((*lines)[i]));
  return csv;
}

const char* const kInputs[] = {
    "1 1 0.098 0.196 0 0 0 0 100",    // the README's example
    "1 1 0.5 0.01 0.1 0 0 0 400",     // lightly damped
    "1 10 0.098 0.5 0 0 0 0 200",     // the force near a mode
    "0.01 1 0.0001 0.1 0 0 0 0 100",  // stiff
};

struct RuleOrder {
  const char* run;
  double order;
};
constexpr RuleOrder kOrders[] = {{"euler:1", 1},   {"symplectic:1", 1},     {"heun:1", 2},
                                 {"newmark:1", 2}, {"newmark-linear:1", 2}, {"rk4:1", 4}};

// With every step on one side of the switch, each rule shows its order: log2 of the ratio
// of the largest errors of y1 at n and 2n, at the finest such pair of even counts from 100
// whose errors still lie above what the 6-byte arithmetic's rounding adds up to over n
// steps (2e-12 n of the largest y1) and still fall (by 2^-0.5 at least: RK4 meets its
// rounding from n = 800 on), and where neither run blew up.
TEST(Orders, AreTheRulesOwnWithTheSwitchPerStep) {
  // The stiff input from n = 800 on: below it its explicit rules blow up (the Blowups tests
  // hold that), and each blow-up costs a stability analysis.
  struct OrderInput {
    const char* dan;
    const char* steps;
  };
  const OrderInput inputs[] = {
      {kInputs[0], "100,200,400,800,1600,3200,6400,12800"},
      {kInputs[1], "100,200,400,800,1600,3200,6400,12800"},
      {kInputs[2], "100,200,400,800,1600,3200,6400,12800"},
      {"0.01 1 0.0001 0.1 0 0 0 0 800", "800,1600,3200,6400,12800"},
  };
  for (const auto& [dan, steps] : inputs) {
    ScratchDir dir;
    dir.write("dan.txt", std::string(dan) + "\r\n");
    std::vector<std::string> arguments = {"--pulse", "steps",    "--steps",
                                          steps,     "--errors", "errors.csv"};
    for (const RuleOrder& r : kOrders) arguments.insert(arguments.end(), {"--run", r.run});
    const RunResult result = vibcompare(dir, arguments);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const Csv errors = readCsv(dir, "errors.csv");
    const std::size_t error = errors.column("err_y1"), peak = errors.column("peak_y1"),
                      state = errors.column("state");
    for (const RuleOrder& r : kOrders) {
      std::map<int, double> byCount;  // the stable runs' largest error of y1
      for (const auto& row : errors.rows) {
        if (row[0] != r.run || row[state] != "stable") continue;
        const int n = std::stoi(row[3]);
        if (number(row[error]) >= 2e-12 * n * number(row[peak])) byCount[n] = number(row[error]);
      }
      std::optional<double> order;
      int at = 0;
      for (const auto& [n, e] : byCount) {
        if (byCount.count(2 * n) != 0 && byCount[2 * n] <= e / std::sqrt(2.0)) {
          order = std::log2(e / byCount[2 * n]);
          at = n;
        }
      }
      ASSERT_TRUE(order.has_value()) << dan << ": " << r.run << " has no pair";
      EXPECT_NEAR(*order, r.order, 0.2) << dan << ": " << r.run << " at " << at << " -> " << 2 * at;
    }
  }
}

// The programs' pulse: the report says that the switch limits the order.
TEST(Orders, TheReportNamesTheSwitch) {
  ScratchDir dir;
  dir.write("dan.txt", "1 10 0.098 0.5 0 0 0 0 200\r\n");
  const RunResult result = vibcompare(dir, {"--run", "rk4:1"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(Pattern("where it is m1 g sin\\(omega Tmax / 2\\) = -0\\.99[0-9]* m1 g")
                  .foundIn(result.output))
      << result.output;
  EXPECT_NE(result.output.find("--pulse steps puts every step on one side"), std::string::npos);
}

// A run that blows up is marked at its step, keeps its rows up to there, and the others go
// on: the stiff input at n = 100, where only Newmark's average acceleration stays stable;
// and a start beyond the range of the reals' products, which overflows in the first step.
TEST(Blowups, AreMarkedAndTheOthersGoOn) {
  struct Case {
    const char* dan;
    std::vector<std::string> unstable, stable;
    bool overflows;  // in the step after the last row kept, else beyond the limit
  };
  const Case cases[] = {
      {"0.01 1 0.0001 0.1 0 0 0 0 100", {"euler:1", "heun:2", "rk4:1"}, {"newmark:1"}, false},
      {"1 1 0.098 0.196 1e38 -1e38 0 0 100", {"euler:1", "heun:2", "newmark:1"}, {}, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("dan.txt", std::string(c.dan) + "\r\n");
    std::vector<std::string> arguments = {"--csv", "rows.csv", "--errors", "errors.csv"};
    for (const auto* list : {&c.unstable, &c.stable}) {
      for (const std::string& run : *list) arguments.insert(arguments.end(), {"--run", run});
    }
    const RunResult result = vibcompare(dir, arguments);
    ASSERT_EQ(result.exitCode, 0) << c.dan << result.errors << result.output;
    const Csv errors = readCsv(dir, "errors.csv");
    const Csv rows = readCsv(dir, "rows.csv");
    const std::size_t state = errors.column("state"), step = errors.column("unstable_step");
    for (const auto& row : errors.rows) {
      const bool shouldBlow =
          std::find(c.unstable.begin(), c.unstable.end(), row[0]) != c.unstable.end();
      EXPECT_EQ(row[state], shouldBlow ? "unstable" : "stable") << c.dan << " " << row[0];
      std::size_t kept = 0;
      for (const auto& r : rows.rows) kept += r[0] == row[0];
      if (!shouldBlow) {
        EXPECT_EQ(kept, 101u) << row[0];
        continue;
      }
      // The rows before the one that blew up are kept (the one an overflowing step starts
      // from is not handed on), and the report names the step and its time.
      EXPECT_EQ(kept, static_cast<std::size_t>(std::stoi(row[step]) - (c.overflows ? 1 : 0)))
          << row[0];
      const Pattern line("  " + Pattern("\\.").replaceAll(row[0], "\\.") +
                         " n=100: unstable from step " + row[step] +
                         " \\(t = [0-9.]+ s\\); stable (from n = "
                         "[0-9]+|at no n up to 32767)");
      EXPECT_TRUE(line.foundIn(result.output)) << row[0] << "\n" << result.output;
    }
  }
}

// The stability limit that a blown-up run names (vibmodes' analysis) holds for the runs:
// at that n and at twice it, every run of the stiff input stays within bounds.
TEST(Blowups, TheStabilityLimitHolds) {
  ScratchDir dir;
  dir.write("dan.txt", "0.01 1 0.0001 0.1 0 0 0 0 100\r\n");
  for (const char* run : {"rk4:1", "heun:2"}) {
    const RunResult first = vibcompare(dir, {"--run", run});
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    const auto found = Pattern("stable from n = ([0-9]+)").firstMatch(first.output);
    ASSERT_TRUE(found) << run << "\n" << first.output;
    const int n = std::stoi((*found)[1]);
    const RunResult at =
        vibcompare(dir, {"--run", run, "--steps", std::to_string(n) + "," + std::to_string(2 * n),
                         "--errors", "e.csv"});
    ASSERT_EQ(at.exitCode, 0) << at.errors;
    const Csv errors = readCsv(dir, "e.csv");
    for (const auto& row : errors.rows) {
      if (row[3] == "100") continue;
      EXPECT_EQ(row[errors.column("state")], "stable") << run << " at n = " << row[3];
    }
  }
}

// The energies: for the exact motion E + D - W stays E(0) within 1e-9 of E's scale; Euler
// adds energy (its balance grows), Heun much less at the same n.
TEST(Energy, TheExactMotionBalances) {
  for (const char* dan : kInputs) {
    ScratchDir dir;
    dir.write("dan.txt", std::string(dan) + "\r\n");
    const RunResult result = vibcompare(
        dir, {"--run", "euler:1", "--run", "heun:1", "--steps", "1000", "--energy", "energy.csv"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const Csv energy = readCsv(dir, "energy.csv");
    ASSERT_EQ(energy.header, (std::vector<std::string>{"run", "rule", "damping", "n", "row", "t",
                                                       "E", "W", "D", "balance"}));
    double scale = 0, worst = 0;
    std::map<std::string, double> lastBalance;  // run at n = 1000
    for (const auto& row : energy.rows) {
      if (row[3] != "1000") continue;
      if (row[1] == "exact") {
        scale = std::max(scale, std::abs(number(row[6])));
        worst = std::max(worst, std::abs(number(row[9])));
      } else {
        lastBalance[row[0]] = number(row[9]);
      }
    }
    ASSERT_GT(scale, 0) << dan;
    EXPECT_LE(worst, 1e-9 * scale) << dan;
    EXPECT_GT(lastBalance["euler:1"], 0) << dan << ": Euler adds energy";
    EXPECT_LT(std::abs(lastBalance["heun:1"]), lastBalance["euler:1"]) << dan;
  }
}

// The target: at the n found every largest error is within the percentage of the exact
// motion's largest value, at n - 1 one is not.
TEST(Target, IsTheSmallestCountThatMeetsIt) {
  ScratchDir dir;
  dir.write("dan.txt", "1 1 0.098 0.196 0 0 0 0 100\r\n");
  const RunResult result =
      vibcompare(dir, {"--run", "heun:2", "--run", "euler:1", "--target", "1.5"});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  for (const char* run : {"heun:2", "euler:1"}) {
    const auto found =
        Pattern(std::string("\r\n") + run + " +n = ([0-9]+)\r\n").firstMatch(result.output);
    ASSERT_TRUE(found) << result.output;
    const int n = std::stoi((*found)[1]);
    ASSERT_GT(n, 1);
    ScratchDir at;
    at.write("dan.txt", std::to_string(1) + " 1 0.098 0.196 0 0 0 0 " + std::to_string(n) + "\r\n");
    ASSERT_EQ(vibcompare(at, {"--run", run, "--steps", std::to_string(n - 1), "--errors", "e.csv"})
                  .exitCode,
              0);
    const Csv errors = readCsv(at, "e.csv");
    ASSERT_EQ(errors.rows.size(), 2u);
    for (const auto& row : errors.rows) {
      bool within = true;
      for (int q = 0; q < 4; ++q) {
        within = within && number(row[4 + q]) <= 0.015 * number(row[8 + q]);
      }
      EXPECT_EQ(within, std::stoi(row[3]) == n) << run << " at n = " << row[3];
    }
  }
}

// Memory that runs out is fault 203 with words, and nothing is left behind: with 4 MB of
// data the exact motion of n = 32767 cannot be held.
TEST(Memory, RunningOutIsFault203) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own memory does not fit the limit";
#endif
  ScratchDir dir;
  dir.write("dan.txt", "1 1 0.098 0.196 0 0 0 0 32767\r\n");
  RunOptions options;
  options.arguments = {"--csv", "rows.csv", "--energy", "energy.csv"};
  options.inChild = [] {
    const rlimit limit{4 << 20, 4 << 20};
    setrlimit(RLIMIT_DATA, &limit);
  };
  const RunResult result =
      testsupport::runProgram(testsupport::programPath("vibcompare"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 203) << result.errors;
  EXPECT_EQ(result.errors.rfind("vibcompare: out of memory while ", 0), 0u) << result.errors;
  EXPECT_TRUE(
      Pattern("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n").matchesWhole(result.output))
      << result.output;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"dan.txt"});
}

}  // namespace
