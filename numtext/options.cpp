/*
 * Answers --help and --version at the start of a program and sorts the rest of its command line
 * into options, operands and ignored words. The start-up scan ends the process when it answers, so
 * code after it runs for ordinary command lines; a program without usages has its arguments parsed
 * right there, just to warn of them. Other programs call the parser themselves and can hand its
 * result to the warning.
 */
#include "numtext/options.h"

#include <string>

#include "numtext/runstop.h"
#include "platform/console.h"
#include "platform/faultcode.h"
#include "platform/osfile.h"

namespace numtext {

using platform::Fault;

namespace {

void addLine(std::string& text, std::string_view line) {
  text += line;
  text += "\r\n";
}

// The answer to `option`, every line ended by CR LF.
std::string answerText(std::string_view option, const ProgramIdentity& program) {
  std::string text;
  addLine(text, std::string(program.name) + " " + std::string(program.version));
  if (option == "--version") return text;
  addLine(text, "Usage: " + usageLine(program, 0));
  for (std::size_t form = 1; form <= program.usages.size(); ++form) {
    // A long form goes on over lines of its own, as the program wrote it.
    std::string_view lines = program.usages[form - 1];
    addLine(text, "   or: " + std::string(program.name) + " " +
                      std::string(lines.substr(0, lines.find('\n'))));
    // For "A\nB" the "or:" line above took A; each pass drops one line and its '\n', so B follows
    // as written, without the program name.
    while (lines.find('\n') != std::string_view::npos) {
      lines.remove_prefix(lines.find('\n') + 1);
      addLine(text, lines.substr(0, lines.find('\n')));
    }
  }
  const std::string help = program.help();
  std::string_view rest = help;
  // Help that ends in '\n' gives no extra blank line, while an empty line inside it is kept:
  // "a\n\nb\n" gives three lines.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    addLine(text, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return text;
}

}  // namespace

// `form` must lie in 0..usages.size(); it is not checked, and form 1 reads usages[0].
std::string usageLine(const ProgramIdentity& program, std::size_t form) {
  const std::string_view shape = form == 0 ? "[--help | --version]" : program.usages[form - 1];
  return std::string(program.name) + " " + std::string(shape);
}

void answerStandardOptions(int argc, char** argv, const ProgramIdentity& program) {
  setProgramName(program.name);
  for (int a = 1; a < argc; ++a) {
    const std::string_view option = argv[a];
    // What follows "--" is an operand, so "-- --help" is not answered.
    if (option == "--") break;
    if (option != "--help" && option != "--version") continue;
    const int err = platform::standardOutputWrite(answerText(option, program));
    if (err == 0) platform::exitProcess(Fault::none);
    const Fault fault = platform::faultForErrno(err);
    platform::errorWrite(std::string(program.name) + ": cannot write the answer to " +
                         std::string(option) + ": " + faultCauseText(fault) + "\n");
    platform::exitProcess(fault);
  }
  // A program without other forms takes no arguments at all.
  if (program.usages.empty()) {
    warnIgnored(readCommandLine(argc, argv, {}, 0),
                "it takes no arguments and works on the files of the current folder (" +
                    std::string(program.name) + " --help)");
  }
}

CommandLine readCommandLine(int argc, char** argv, std::span<const std::string_view> valued,
                            std::size_t operandCount) {
  CommandLine line;
  bool optionsEnded = false;
  for (int a = 1; a < argc; ++a) {
    const std::string argument = argv[a];
    // A lone "-" is an operand, and so is everything after "--".
    const bool option = !optionsEnded && argument.starts_with("-") && argument != "-";
    if (!option) {
      (line.operands.size() < operandCount ? line.operands : line.ignored).push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "--version") {
      // answered at the start
    } else {
      // Only the first "=" splits: "--a=b=c" has the value "b=c", and "--a=" has an empty value,
      // which differs from none.
      const std::size_t equals = argument.find('=');
      const std::string name = argument.substr(0, equals);
      bool known = false;
      for (std::string_view v : valued) known = known || v == name;
      // An unknown option does not take the next argument with it: of "--other 2", the 2 is still
      // read as an operand.
      if (!known) {
        line.ignored.push_back(argument);
      } else if (equals != std::string::npos) {
        line.options.emplace_back(name, argument.substr(equals + 1));
      } else if (a + 1 < argc) {
        // The next argument is taken whatever it looks like, so "--scale -3" gives "-3"; advancing
        // `a` keeps it from being read again.
        line.options.emplace_back(name, argv[++a]);
      } else {
        line.options.emplace_back(name, std::nullopt);
      }
    }
  }
  return line;
}

void warnIgnored(const CommandLine& line, std::string_view hint) {
  if (line.ignored.empty()) return;
  std::string words;
  for (const std::string& argument : line.ignored) {
    words += (words.empty() ? "'" : ", '") + argument + "'";
  }
  words += line.ignored.size() == 1 ? " is ignored" : " are ignored";
  if (!hint.empty()) words += "; " + std::string(hint);
  warn(words);
}

}  // namespace numtext
