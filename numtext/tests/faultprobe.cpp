// A small program for the fault stop tests: each scenario ends its run in one way. Before
// the statement that faults it writes that statement's line number to standard error.
#include <csignal>
#include <cstdio>
#include <cstring>

#include "numtext/functions.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "platform/console.h"

using namespace numtext;

namespace {

void expectFaultAt(int line) { std::fprintf(stderr, "%04X", line); }

TextFile out;
TextFile in;

// 30 statements of 10 bytes: 300 bytes, of which the file only has whole buffers so far.
void write300() {
  openWrite(out, "out.txt");
  ioCheck("");
  for (int i = 0; i < 30; ++i) {
    // 5 bytes of text, 3 of number and 2 of line end make the 10. The file stays open, so how it
    // ends is up to the scenario.
    writeText(out, "line ");
    writeInteger(out, i, 3);
    writeLineEnd(out);
    ioCheck("");
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before any scenario, since it sets the exit hook that a stop relies on to write out open
  // files.
  startRun();
  const char* scenario = argc > 1 ? argv[1] : "";
  if (std::strcmp(scenario, "missing") == 0) {
    openRead(in, "missing.txt");
    // The faulting statement must stay on the very next line, here and in the other scenarios, or
    // the announced number is wrong.
    expectFaultAt(__LINE__ + 1);
    ioCheck("");
  } else if (std::strcmp(scenario, "divide") == 0) {
    write300();
    Real6 zero;
    expectFaultAt(__LINE__ + 1);
    Real6 x = 1_r / zero;
    writeReal(out, x, 8, 3);
  } else if (std::strcmp(scenario, "sqrt") == 0) {
    write300();
    // No line end or ioCheck follows, so the stop comes while this line is still incomplete.
    writeText(out, "unfinished statement");
    expectFaultAt(__LINE__ + 1);
    writeReal(out, sqrt(-0.0001_r), 8, 3);
  } else if (std::strcmp(scenario, "overflow") == 0) {
    // Ten times this is 1e39, beyond the largest Real6 of about 1.7e38.
    Real6 x = 1e38_r;
    expectFaultAt(__LINE__ + 1);
    x = x * 10_r;
  } else if (std::strcmp(scenario, "badtoken") == 0) {
    openRead(in, "in.txt");
    ioCheck("");
    // The stop is expected at the ioCheck, not at either read.
    Real6 a = readReal(in);
    Real6 b = readReal(in);
    skipLine(in);
    expectFaultAt(__LINE__ + 1);
    ioCheck("");
    (void)a;
    (void)b;
  } else if (std::strcmp(scenario, "screen") == 0) {
    writeText(screen(), "prompt");
    writeLineEnd(screen());
    ioCheck("");
    writeText(screen(), "pending");
    expectFaultAt(__LINE__ + 1);
    faultStop(Fault::accessDenied);
  } else if (std::strcmp(scenario, "break") == 0) {
    write300();
    std::raise(SIGINT);
  } else if (std::strcmp(scenario, "term") == 0) {
    write300();
    std::raise(SIGTERM);
  } else if (std::strcmp(scenario, "heldterm") == 0) {
    write300();
    {
      const platform::StopHold hold;
      std::raise(SIGTERM);
      std::fputs("after the signal, in the hold", stderr);
    }
    // Appears only if the run outlives the end of the hold.
    std::fputs("; after the hold", stderr);
  } else if (std::strcmp(scenario, "finish") == 0) {
    write300();
    closeFile(out);
    ioCheck("");
    finishRun();
  }
  // Reached when the name is unknown or a scenario failed to end the run.
  return 99;
}
