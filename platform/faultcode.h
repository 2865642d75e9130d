// The exit codes of the suite's programs: 0 for a normal end, the fault codes of the file
// operations and of the real arithmetic, and the codes of the break and of the graphics
// kit. Codes below 100 are the operating system's own numbers, 150 + n its critical-error
// numbers; the README's table of exit codes lists the same codes.
#pragma once

#include <string_view>

namespace platform {

enum class Fault : int {
  none = 0,                // normal end
  graphicsNotStarted = 1,  // the graphics kit could not start (its own message line)
  fileNotFound = 2,
  pathNotFound = 3,  // a folder of the name does not exist
  tooManyOpenFiles = 4,
  accessDenied = 5,  // also: the name is a folder
  invalidHandle = 6,
  noSystemMemory = 8,  // the operating system has no memory for the operation
  invalidFileAccess = 12,
  notSameDevice = 17,
  diskFull = 101,  // a write that the disk took only in part
  fileNotOpen = 103,
  notOpenForReading = 104,
  notOpenForWriting = 105,
  badNumber = 106,  // a number token that breaks the token rules or is out of range
  writeProtected = 150,
  driveNotReady = 152,
  generalFailure = 162,  // an input/output error, or any other system error
  divisionByZero = 200,
  notEnoughMemory = 203,  // a memory request of the program that cannot be met
  overflow = 205,
  invalidOperation = 207,  // square root of a negative number, logarithm of 0 or less
  breakSignal = 255,       // Ctrl-C; no message line
};

constexpr int exitCode(Fault fault) { return static_cast<int>(fault); }

struct FaultCause {
  Fault fault;
  std::string_view text;
};

// The causes in a few words, as the README's table of exit codes names them.
inline constexpr FaultCause kFaultCauses[] = {
    {Fault::graphicsNotStarted, "graphics cannot start"},
    {Fault::fileNotFound, "file not found"},
    {Fault::pathNotFound, "path not found"},
    {Fault::tooManyOpenFiles, "too many open files"},
    {Fault::accessDenied, "access denied"},
    {Fault::diskFull, "disk full"},
    {Fault::fileNotOpen, "file not open"},
    {Fault::notOpenForReading, "file not open for reading"},
    {Fault::notOpenForWriting, "file not open for writing"},
    {Fault::badNumber, "bad number"},
    {Fault::writeProtected, "write-protected disk"},
    {Fault::driveNotReady, "drive not ready"},
    {Fault::generalFailure, "input/output error"},
    {Fault::divisionByZero, "division by zero"},
    {Fault::notEnoughMemory, "not enough memory"},
    {Fault::overflow, "real out of range"},
    {Fault::invalidOperation, "invalid operation"},
};

constexpr std::string_view faultCause(Fault fault) {
  for (const FaultCause& cause : kFaultCauses) {
    if (cause.fault == fault) return cause.text;
  }
  return "system error";
}

}  // namespace platform
