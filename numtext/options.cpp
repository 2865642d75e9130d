#include "numtext/options.h"

#include "numtext/runstop.h"

#include <cstring>
#include <string>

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
std::string answerText(std::string_view option, const ProgramText& program) {
  std::string text;
  addLine(text, std::string(program.name) + " " + std::string(program.version));
  if (option == "--version") return text;
  addLine(text, "Usage: " + std::string(program.name) + " [--help | --version]");
  std::string_view rest = program.help;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    addLine(text, rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  }
  return text;
}

}  // namespace

void answerStandardOptions(int argc, char** argv, const ProgramText& program) {
  setProgramName(program.name);
  for (int a = 1; a < argc; ++a) {
    const std::string_view option = argv[a];
    if (option != "--help" && option != "--version") continue;
    const int err = platform::standardOutputWrite(answerText(option, program));
    if (err == 0) platform::exitProcess(Fault::none);
    platform::errorWrite(std::string(program.name) + ": cannot write the answer to " +
                         std::string(option) + ": " + std::strerror(err) + "\n");
    platform::exitProcess(platform::faultForErrno(err));
  }
}

}  // namespace numtext
