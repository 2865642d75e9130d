// The ends of a run, as whole program runs in a scratch folder.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "tests/support/program_run.h"

namespace {

using testsupport::RunOptions;
using testsupport::ScratchDir;

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    std::string n = std::to_string(i);
    text += "line " + std::string(3 - n.size(), ' ') + n + "\r\n";
  }
  return text;
}

struct StopCase {
  const char* scenario;
  int exitCode;
  const char* messageCode;   // the three digits of the message line, "" for none
  const char* screenBefore;  // screen text shown before the message line
  int completedLines;        // lines of out.txt that must be there; -1: no out.txt
};

TEST(FaultStop, MessageLineExitCodeAndCompletedOutput) {
  const StopCase cases[] = {
      {"missing", 2, "002", "", -1},    {"divide", 200, "200", "", 30},
      {"sqrt", 207, "207", "", 30},     {"overflow", 205, "205", "", -1},
      {"badtoken", 106, "106", "", -1}, {"screen", 5, "005", "prompt\r\npending", -1},
      {"break", 255, "", "", 30},       {"finish", 0, "", "", 30},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.scenario);
    ScratchDir dir;
    dir.write("in.txt", "1,5 2\r\n");
    RunOptions options;
    options.arguments = {c.scenario};
    const auto result =
        testsupport::runProgram(testsupport::programPath("faultprobe"), dir.path(), options);
    EXPECT_EQ(result.exitCode, c.exitCode);
    std::string expected = c.screenBefore;
    if (*c.messageCode != '\0') {
      // The probe marks no statement: the location is its source file's number and the line.
      ASSERT_EQ(result.errors.size(), 4u);
      const std::string prefix = expected + "Runtime error " + c.messageCode + " at ";
      ASSERT_EQ(result.output.size(), prefix.size() + 12);
      EXPECT_EQ(result.output.substr(0, prefix.size()), prefix);
      EXPECT_EQ(result.output.substr(prefix.size() + 4), ":" + result.errors + ".\r\n");
    } else {
      EXPECT_EQ(result.output, expected);
    }
    if (c.completedLines >= 0) {
      EXPECT_EQ(dir.read("out.txt").value_or("(none)"), lines(c.completedLines));
    } else {
      EXPECT_FALSE(dir.exists("out.txt"));
    }
  }
}

// SIGTERM ends the run as a break does, then by the signal itself; taken while a block is
// being passed on (a StopHold), it waits for the end of the hold.
TEST(StopSignal, WritesTheCompletedOutputAndEndsByTheSignal) {
  const struct {
    const char* scenario;
    const char* errors;
  } cases[] = {{"term", ""}, {"heldterm", "after the signal, in the hold"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    ScratchDir dir;
    RunOptions options;
    options.arguments = {c.scenario};
    const auto result =
        testsupport::runProgram(testsupport::programPath("faultprobe"), dir.path(), options);
    EXPECT_EQ(result.exitCode, 128 + SIGTERM);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(dir.read("out.txt").value_or("(none)"), lines(30));
  }
}

// A run started with SIGTERM ignored (as nohup does with SIGHUP) keeps ignoring it.
TEST(StopSignal, AnIgnoredSignalStaysIgnored) {
  ScratchDir dir;
  RunOptions options;
  options.arguments = {"term"};
  options.inChild = [] { ::signal(SIGTERM, SIG_IGN); };
  const auto result =
      testsupport::runProgram(testsupport::programPath("faultprobe"), dir.path(), options);
  EXPECT_EQ(result.exitCode, 99);  // went on past the signal to the end of the probe
}

}  // namespace
