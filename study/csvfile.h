// A CSV file of a study program: lines ended by CR LF, like every file of the suite,
// written whole through the study programs' output file (study/outputfile.h: under its name
// only when complete, the temporary removed at every stop). Any fault stops the run with
// the line "<program>: cannot write FILE: <cause> (<code>)" on standard error, the stop line
// and the fault's exit code, and leaves no file under the name; a file not finished is
// abandoned when the CsvFile goes.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "study/outputfile.h"

namespace study {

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
  void flush();

  OutputFile file_;
  std::string buffer_;
};

}  // namespace study
