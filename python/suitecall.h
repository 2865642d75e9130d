// Calls into the suite's code from Python. The suite keeps a run's state in the process
// (the pending fault, the Explaining in force, the file a stop's words read again), so
// calls take turns, one at a time, with the GIL released while they compute. A fault stop
// does not end the process: the exit trap throws it back here as a SuiteFault, with the
// code, the place and the words that the programs write for it.
#pragma once

#include <pybind11/pybind11.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace vibpy {

namespace py = pybind11;

// A fault stop of the suite's code: its exit code, its place ("SSSS:OOOO", as the message
// line names it), the words of its explanation (after "<program>: ") and the message line.
struct SuiteFault {
  int code = 0;
  std::string location;
  std::string words;
  std::string line;
};

// A bad argument, in the suite's words: raised as ValueError.
struct BadArgument {
  std::string words;
};

namespace detail {

std::mutex& suiteTurn();

// One call's turn and its traps: made, it waits for the turn (the suite to itself) and
// sets the traps; what the suite's code meant for standard error is kept for it.
class Trapped {
 public:
  Trapped();
  ~Trapped();

  // The fault stop whose end the exit trap threw (its code), with its message line and
  // words; the pending fault is cleared for the next call.
  SuiteFault fault(int code) const;
  // The lines written on standard error by a call that ended well (warnings).
  std::vector<std::string> warnings() const;

 private:
  std::lock_guard<std::mutex> turn_;
};

// Thrown by the exit trap: the end of a run, with its exit code.
struct RunEnded {
  int code;
};

// Thrown in place of a RunEnded by a call whose stop was a refusal of its arguments by the
// suite's own reader: raised as ValueError in the refusal's words.
struct Refused {};

void issueWarnings(const std::vector<std::string>& lines);

}  // namespace detail

// Runs `body` (which calls the suite's code) with the GIL released, in its turn; a fault
// stop inside it is thrown as a SuiteFault. What the suite wrote on standard error in a
// call that ended well is issued as Python warnings.
template <class Body>
auto callSuite(Body&& body) {
  std::vector<std::string> warnings;
  auto result = [&] {
    py::gil_scoped_release released;
    detail::Trapped trapped;
    try {
      auto value = body();
      warnings = trapped.warnings();
      return value;
    } catch (const detail::RunEnded& end) {
      throw trapped.fault(end.code);
    } catch (const detail::Refused&) {
      throw BadArgument{trapped.fault(0).words};
    }
  }();
  detail::issueWarnings(warnings);
  return result;
}

// Words that name a file in `folder` (a folder of the module's own, with its slash) name
// it by its own name alone; "" for none.
void setTextFolder(const std::string& folder);

// Ctrl-C in a long call. While a call computes, every look of the suite's code for a break
// (platform::pollBreak: where the page looks for its Stop, and in the module's own loops)
// re-takes the GIL, at most once in a few milliseconds, and raises KeyboardInterrupt (or
// whatever a Python signal handler raised) when a signal is pending.
//
// The same for a long conversion of arguments, with the GIL held: cheap enough for every
// item.
void raiseIfInterrupted();

}  // namespace vibpy
