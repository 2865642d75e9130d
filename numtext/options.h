// Who a program is, declared once in its source, and the two options that every program of
// the suite answers at its start, --help and --version, in one form for all of them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace numtext {

struct ProgramIdentity {
  std::string_view name;     // the program's own name (not the path it was started by)
  std::string_view version;  // e.g. "1.2.0"
  // The forms of the command line besides "[--help | --version]", each after the name:
  // "--png FILE [--scale K]". None for a program that takes no arguments.
  std::span<const std::string_view> usages;
  std::string (*help)();  // what --help tells after the usage lines: lines ended by '\n'
};

// The usage line of form `form` (0 is "[--help | --version]", 1 the first of `usages`):
// "vibextract [--scale S] [--vscale S] RESULT_FILE".
std::string usageLine(const ProgramIdentity& program, std::size_t form);

// At the start of every program: names the program in every line of the run on standard
// error (runstop.h); when an argument is --help or --version (the first of them counts),
// writes the answer to standard output and ends the process with exit code 0, else
// returns. Both answers begin with the line "<name> <version>"; --help goes on with
// "Usage: <name> [--help | --version]", a line "   or: <name> <form>" for each other form,
// and the help lines. Every line ends with CR LF, like all the suite's console text. A
// write that fails ends the process with the fault code of the failure and a line on
// standard error in the words of every stop: "<name>: cannot write the answer to --help:
// disk full (101)".
void answerStandardOptions(int argc, char** argv, const ProgramIdentity& program);

}  // namespace numtext
