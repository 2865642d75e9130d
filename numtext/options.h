// The two options that every program of the suite answers at its start, --help and
// --version, in one form for all of them. Any other argument is ignored.
#pragma once

#include <string_view>

namespace numtext {

struct ProgramText {
  std::string_view name;     // the program's own name (not the path it was started by)
  std::string_view version;  // e.g. "1.2.0"
  std::string_view help;     // what --help tells after the usage line: lines ended by '\n'
};

// When an argument is --help or --version (the first of them counts), writes the answer
// to standard output and ends the process with exit code 0, else returns. Both answers
// begin with the line "<name> <version>"; --help goes on with "Usage: <name> [--help |
// --version]" and the help lines. Every line ends with CR LF, like all the suite's
// console text. A write that fails ends the process with the fault code of the failure
// (101 for a full disk) and the line "<name>: cannot write the answer to --help: <cause>"
// on standard error.
void answerStandardOptions(int argc, char** argv, const ProgramText& program);

}  // namespace numtext
