// Who a program is, declared once in its source, and the two options that every program of
// the suite answers at its start, --help and --version, in one form for all of them; and
// the one reader of the command line, by a table of the program's options.
//
// A program declares its options as a table and reads its command line in one call:
//
//   constexpr OptionSpec kOptions[] = {
//       {"--degree", ValueKind::text, "D", false, "the degree, 0 to 15 (default 3)"},
//       {"--csv", ValueKind::outputFile, "FILE", false, "CSV: one line per point"},
//   };
//   constexpr OperandSpec kOperands[] = {{"DATA_FILE", ValueKind::inputFile, "data file"}};
//   constexpr OptionTable kTable{kOptions, kOperands};
//   constexpr ProgramIdentity kProgram{"fitview", "1.0", {}, help, &kTable};
//   ...
//   answerStandardOptions(argc, argv, kProgram);
//   const CommandLine line = readCommandLine(argc, argv, kProgram);
//   const std::optional<std::string> csv = optionValue(line, "--csv");
//
// readCommandLine refuses every mistake of the line before the program does anything, with
// the same exit code and words in every program:
// - an option the table does not hold: 106, "unknown option \"--degre\" (fitview --help
//   lists them)" (or, with Extras::ignored, one warning for all of them);
// - an option without its value: 2 for a file ("--csv needs the name of a file", also for
//   an empty name), 106 otherwise ("--degree needs a value");
// - an option that is not repeatable, given again: 106, "--csv is given twice";
// - an operand beyond the table's: 106, "one DATA_FILE only: \"a\" and \"b\" are named";
// - a required operand missing: 2, "no data file named (<the usage line>)";
// - an output that is the same file as an input or another output (links resolved, see
//   platform/samefile.h): 106, "--csv \"./d.txt\" is the same file as DATA_FILE \"d.txt\"";
// - an output that cannot be created: its fault, "--csv: cannot write none/p.csv: path not
//   found (3)" (a temporary is made beside it and removed again; nothing is left).
// --help is made from the table: the usage line (when the identity gives no forms of its
// own), the program's help text, then a line for each option.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numtext/place.h"

namespace numtext {

// What an option's value, or an operand, is.
enum class ValueKind {
  none,        // a switch, given or not, without a value
  text,        // a value that the program reads itself (a number, a rule)
  inputFile,   // the name of a file that the program reads
  outputFile,  // the name of a file that the program writes
};

// One option of the table.
struct OptionSpec {
  std::string_view name;  // "--csv"
  ValueKind kind;
  std::string_view value;       // the value as --help shows it: "FILE", "N"; empty for a switch
  bool repeatable;              // may be given again, every value kept; else a repeat is refused
  std::string_view help;        // what --help tells of it; a '\n' goes on in a line of its own
  std::string_view needs = {};  // a missing value's words: "a number" gives "--scale needs a
                                // number"; empty: "the name of a file" or "a value" by kind
};

// One operand (an argument that is no option), in the order they are given.
struct OperandSpec {
  std::string_view name;  // as the usage shows it: "DATA_FILE"
  ValueKind kind;         // text, inputFile or outputFile
  std::string_view what;  // a required operand's words, "data file": "no data file named";
                          // empty for an optional one
  std::string_view byDefault = {};  // an optional operand's value when it is not given
};

// What becomes of an unknown option or an operand beyond the table's.
enum class Extras {
  refused,  // the run is refused (the study programs)
  ignored,  // one warning names them all; the run goes on
};

// One table of options from its parts, in their order, for a part that several programs
// share (the figure options, study/figureoptions.h):
//   constexpr auto kOptions = joinedOptions(kOwnOptions, study::figureOptions("..."));
template <std::size_t... N>
constexpr std::array<OptionSpec, (N + ...)> joinedOptions(
    const std::array<OptionSpec, N>&... parts) {
  std::array<OptionSpec, (N + ...)> all{};
  auto at = all.begin();
  ((at = std::copy(parts.begin(), parts.end(), at)), ...);
  return all;
}

struct OptionTable {
  std::span<const OptionSpec> options;
  std::span<const OperandSpec> operands;
  Extras extras = Extras::refused;
};

struct ProgramIdentity {
  std::string_view name;     // the program's own name (not the path it was started by)
  std::string_view version;  // e.g. "1.2.0"
  // The forms of the command line besides "[--help | --version]", each after the name:
  // "--png FILE [--scale K]". None for a program that takes no arguments.
  std::span<const std::string_view> usages;
  std::string (*help)();  // what --help tells after the usage lines: lines ended by '\n'
  // The options and operands, read by readCommandLine; --help lists them after the help
  // text, and when `usages` is empty the usage line is made from them.
  const OptionTable* table = nullptr;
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
// that an operand may begin with "-"; "-" alone is an operand. --help and --version are
// answered at the start and passed over here.
struct CommandLine {
  // The options in their order, each with its value; none for a switch, and (in the reading
  // by names below only) when the line ends after it.
  std::vector<std::pair<std::string, std::optional<std::string>>> options;
  std::vector<std::string> operands;  // the table's, defaults filled in
  std::vector<std::string> ignored;   // as they were given (Extras::ignored)
};

// Reads the command line by the program's table (program.table must be set) and refuses
// its mistakes as listed at the top; the warning of the ignored arguments is the caller's
// (warnIgnored). The stops name `where`, the program's own statement.
CommandLine readCommandLine(int argc, char** argv, const ProgramIdentity& program,
                            SourcePlace where = SourcePlace::current());

// The reading by option names alone, which refuses nothing: `valued` are the options, all
// of which take a value, every other option and every operand beyond `operandCount` is
// ignored, and an option at the end of the line has no value.
CommandLine readCommandLine(int argc, char** argv, std::span<const std::string_view> valued,
                            std::size_t operandCount);

// The value of an option that is given at most once; none when it is not given.
std::optional<std::string> optionValue(const CommandLine& line, std::string_view name);
// Every value of an option, in their order.
std::vector<std::string> optionValues(const CommandLine& line, std::string_view name);
// Whether the option (a switch, or any other) is given.
bool optionGiven(const CommandLine& line, std::string_view name);

// The items of a value that is a comma list, in order, empty ones kept: "2,0.5" -> "2",
// "0.5"; "" -> "".
std::vector<std::string_view> listItems(std::string_view list);

// The guard of an output outside the table (vibextract's D.txt, curveplot's picture):
// when it is the same file as one the run has read, or as one of `inputs` that it will
// read (platform/samefile.h), the run is refused with 106 and both names, before anything
// is written to it.
void refuseOverInput(std::string_view output, std::span<const std::string_view> inputs = {},
                     SourcePlace where = SourcePlace::current());

// One warning for all the ignored arguments, "'plot.png' is ignored; <hint>", none when
// there are none.
void warnIgnored(const CommandLine& line, std::string_view hint);

}  // namespace numtext
