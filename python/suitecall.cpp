#include "suitecall.h"

#include <time.h>

#include <string_view>

#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "platform/console.h"

namespace vibpy::detail {

namespace {

// The program name that begins the suite's lines on standard error.
constexpr std::string_view kProgram = "vibsuite";

// What the call wrote, taken by the message trap (read under the call's turn).
std::string errorText;
std::string lastLine;
std::string textFolder;

[[noreturn]] void endOfRun(int code) { throw RunEnded{code}; }

// The break look of a call: a look at Python's signals, at most every few milliseconds
// (the coarse clock costs a few nanoseconds; a look re-takes the GIL).
constexpr long long kMillisecondsBetweenLooks = 5;
long long lastLook = 0;

long long milliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void lookForInterrupt() {
  const long long now = milliseconds();
  if (now - lastLook < kMillisecondsBetweenLooks) return;
  lastLook = now;
  const py::gil_scoped_acquire held;
  raiseIfInterrupted();
}

void takeMessage(platform::MessageKind kind, std::string_view text) {
  std::string taken(text);
  for (std::size_t at; !textFolder.empty() && (at = taken.find(textFolder)) != std::string::npos;) {
    taken.erase(at, textFolder.size());
  }
  (kind == platform::MessageKind::errorText ? errorText : lastLine) += taken;
}

// The lines of standard error, each without "vibsuite: " and its line end.
std::vector<std::string> errorLines() {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < errorText.size()) {
    std::size_t end = errorText.find('\n', start);
    if (end == std::string::npos) end = errorText.size();
    std::string line = errorText.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string prefix = std::string(kProgram) + ": ";
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::mutex& suiteTurn() {
  static std::mutex turn;
  return turn;
}

Trapped::Trapped() : turn_(suiteTurn()) {
  errorText.clear();
  lastLine.clear();
  numtext::setProgramName(kProgram);
  platform::setMessageTrap(takeMessage);
  platform::setExitTrap(endOfRun);
  lastLook = 0;
  platform::setBreakLook(lookForInterrupt);
}

Trapped::~Trapped() {
  platform::setBreakLook(nullptr);
  platform::setExitTrap(nullptr);
  platform::setMessageTrap(nullptr);
  numtext::pendingIoFault = platform::Fault::none;
}

SuiteFault Trapped::fault(int code) const {
  SuiteFault f;
  f.code = code;
  f.line = lastLine;
  while (!f.line.empty() && (f.line.back() == '\n' || f.line.back() == '\r')) f.line.pop_back();
  // "Runtime error NNN at SSSS:OOOO."
  const std::size_t at = f.line.find(" at ");
  if (at != std::string::npos && f.line.size() >= at + 4 + 9) f.location = f.line.substr(at + 4, 9);
  const std::vector<std::string> lines = errorLines();
  for (const std::string& line : lines) {
    if (!f.words.empty()) f.words += "; ";
    f.words += line;
  }
  numtext::pendingIoFault = platform::Fault::none;
  return f;
}

std::vector<std::string> Trapped::warnings() const { return errorLines(); }

void issueWarnings(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (PyErr_WarnEx(PyExc_UserWarning, line.c_str(), 1) != 0) throw py::error_already_set();
  }
}

}  // namespace vibpy::detail

namespace vibpy {

void setTextFolder(const std::string& folder) { detail::textFolder = folder; }

void raiseIfInterrupted() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

}  // namespace vibpy
