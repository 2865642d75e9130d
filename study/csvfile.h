// A CSV file of a study program: lines ended by CR LF, like every file of the suite,
// written whole (platform/wholefile.h: under its name only when complete, the temporary
// removed at every stop) through the suite's file layer. Any fault stops the
// run with the line "<program>: cannot write FILE: <cause> (<code>)" on standard error,
// the stop line and the fault's exit code, and leaves no file under the name.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/faultcode.h"
#include "platform/osfile.h"
#include "platform/wholefile.h"

namespace study {

using platform::Fault;

class CsvFile {
 public:
  // Creates the file (under its temporary name); `program` names the messages.
  CsvFile(std::string_view program, std::string name);
  // One line: the fields joined by commas, then CR LF. Fields are written as given
  // (numbers from numberText, names without commas or quotes).
  void line(std::initializer_list<std::string_view> fields);
  // The text of one line as it stands, CR LF added.
  void line(std::string_view text);
  // Writes what is left and gives the file its name.
  void finish();

 private:
  [[noreturn]] void stop(Fault fault);
  void flush();

  std::string program_;
  std::string name_;
  platform::WholeFile file_;
  std::string buffer_;
};

}  // namespace study
