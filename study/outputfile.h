// One output file of a study program, written whole (platform/wholefile.h: under its name
// only when complete, the temporary removed at every stop), for the CSV files and the
// figures alike:
//
//   study::OutputFile file("vibcompare", "out.csv", stopPlace);  // opened here
//   file.write("a,b\r\n");
//   file.finish();                                                // takes its name here
//
// Any fault stops the run with the line "<program>: cannot write NAME: <cause> (<code>)" on
// standard error, the stop line and the fault's exit code, and leaves no file under the
// name. The stop line names `stopPlace`, the owner's marked statement, so each kind of file
// keeps its own place. A file that is not finished is abandoned when it goes: nothing is
// left open and nothing is left behind.
#pragma once

#include <string>
#include <string_view>

#include "numtext/place.h"
#include "platform/faultcode.h"
#include "platform/wholefile.h"

namespace study {

class OutputFile {
 public:
  // Prepares the file (under its temporary name); a fault stops the run.
  OutputFile(std::string_view program, std::string name, numtext::SourcePlace stopPlace);
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // The next bytes, in order; a fault stops the run.
  void write(std::string_view bytes);
  // The same, the fault given back instead: for a writer that must not stop in the middle
  // (a library's stream), which stops with stop() once it is out again.
  platform::Fault tryWrite(std::string_view bytes);
  // The complete file takes its name; a fault stops the run.
  void finish();

  // Abandons the file and stops the run with its one message for `fault`.
  [[noreturn]] void stop(platform::Fault fault);
  // Abandons the file: its temporary goes, the name keeps what it held. For a stop with
  // words of its own.
  void abandon() { file_.abandon(); }

  std::string_view program() const { return program_; }
  const std::string& name() const { return name_; }

 private:
  std::string program_;
  std::string name_;
  numtext::SourcePlace stopPlace_;
  platform::WholeFile file_;  // abandons on destruction what was not committed
};

}  // namespace study
