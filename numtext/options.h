// Who a program is, declared once in its source, and the two options that every program of
// the suite answers at its start, --help and --version, in one form for all of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A command line read by the suite's rules. An option that takes a value takes the next
// argument ("--scale 2") or what follows its "=" ("--scale=2"); "--" ends the options, so
// that an operand may begin with "-". --help and --version (answered at the start), any
// other option, and the operands beyond the program's own are ignored.
struct CommandLine {
  // The options in their order, each with its value; none when the line ends after it.
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  std::vector<std::string> operands;  // at most the program's own number of them
  std::vector<std::string> ignored;   // as they were given
};

// `valued`: the options of the program, all of which take a value; `operandCount`: how many
// operands it takes.
CommandLine readCommandLine(int argc, char** argv, std::span<const std::string_view> valued,
                            std::size_t operandCount);

// One warning for all the ignored arguments, "'plot.png' is ignored; <hint>", none when
// there are none.
void warnIgnored(const CommandLine& line, std::string_view hint);

}  // namespace numtext
