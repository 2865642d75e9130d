// The ends of a run: the check after each statement, the fault stop with its message line,
// and the normal end.
#pragma once

#include <cstdint>

#include "numtext/place.h"
#include "platform/faultcode.h"

namespace numtext {

using platform::Fault;

// The code of a failed text operation, 0 when none is pending.
extern std::int16_t pendingIoFault;

// Called first by every program: console channels, the break signal, the exit hook that
// writes out the completed output of files still open at a stop.
void startRun();

// The check after every opening, closing and read or write statement: stops the run
// when a fault is pending. Marks the end of the statement for the files being written.
void ioCheck(SourcePlace where = SourcePlace::current());

// Writes "Runtime error NNN at SSSS:OOOO." (CR LF) on standard output and ends the run
// with the code's low 8 bits as exit code. SSSS numbers the source file, OOOO is the line.
[[noreturn]] void faultStop(Fault code, SourcePlace where = SourcePlace::current());

// The normal end: exit code 0, no message.
[[noreturn]] void finishRun();

}  // namespace numtext
