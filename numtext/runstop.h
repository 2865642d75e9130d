// The two ends of a run: the fault stop with its message line, and the normal end. Both
// end through the console, whose exit hook (set by startRun, textfile.h) writes out the
// completed output of the files still open.
#pragma once

#include <string>
#include <string_view>

#include "numtext/place.h"
#include "platform/faultcode.h"

namespace numtext {

// The fault codes, as the whole runtime names them.
using platform::Fault;

// Writes "Runtime error NNN at SSSS:OOOO." (CR LF) on standard output and ends the run
// with the code as exit code. SSSS numbers the source file, OOOO is the line.
[[noreturn]] void faultStop(Fault code, SourcePlace where = SourcePlace::current());

// A stop that the program explains: the line "<program>: <why>" on standard error, then
// the fault stop of `code`.
[[noreturn]] void refuseRun(std::string_view program, std::string_view why, Fault code,
                            SourcePlace where = SourcePlace::current());

// The cause of a fault as the message line names it: "access denied (5)".
std::string faultCauseText(Fault code);

// The normal end: exit code 0, no message.
[[noreturn]] void finishRun();

}  // namespace numtext
