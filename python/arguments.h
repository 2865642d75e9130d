// The arguments of the module's functions as the suite takes them: numbers by the token
// rule of the files (a float stands for its shortest decimal text, as a user types it),
// dan as the file the simulations read, the rule and the damping factor as vibcompare
// takes them. A refused argument is a BadArgument (ValueError) in the suite's words.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "numtext/real6.h"
#include "sim/model.h"
#include "sim/steppers.h"

namespace vibpy {

namespace py = pybind11;
using numtext::Real6;

// A double that is exactly a 6-byte real, as that real.
std::optional<Real6> exactReal6(double x);

// A number for the suite: a 6-byte real's own value as it is, any other float by its
// shortest decimal text, an int by its digits, a str as a number token; `what` names it
// in the words of a refusal.
Real6 realOf(py::handle x, const std::string& what);

// The same for a sequence of numbers (a list, a tuple, a 1-D numpy array).
std::vector<Real6> realsOf(py::handle xs, const std::string& what);

// The text of a number as it would stand in a file: a float by its shortest decimal text,
// an int by its digits, a str as it is.
std::string tokenOf(py::handle x, const std::string& what);

// dan as the simulations read it: the path of a file, or a text (dan.txt's own, or the
// nine numbers written as one line) to be read from a dan.txt of the module's own.
struct DanSource {
  std::string path;                 // a file named by the caller
  std::optional<std::string> text;  // or the text of a dan.txt
  // From a sequence of nine numbers: the eight reals as given, which the run takes in
  // place of what the reader makes of their text.
  std::array<std::optional<Real6>, 8> given{};
};
DanSource danSourceOf(py::handle dan);

// The file that a DanSource is read from: a text is written as dan.txt into a folder of
// its own, removed with the object. Made and used inside a call (no Python objects).
class DanFile {
 public:
  explicit DanFile(const DanSource& source);
  ~DanFile();
  DanFile(const DanFile&) = delete;
  DanFile& operator=(const DanFile&) = delete;

  const std::string& path() const { return path_; }
  // The folder of a text's dan.txt with its slash ("" for a caller's file): words that
  // name the file name it as dan.txt.
  const std::string& folder() const { return folder_; }

 private:
  std::string path_;
  std::string folder_;
};

// The nine numbers of dan through the simulations' own reader; a fault stops as theirs do.
simulation::SimInput readDan(const DanFile& file, const DanSource& source);

// vibcompare's check of dan's n: as written, a step count 1 to 32767 (106 otherwise).
void checkCompareCount(const DanFile& file, const simulation::SimInput& input);

// vibcompare's check of the model at dan's n before anything runs: the constants of every
// run's factor and its first step, so that a fault that is no overflow stops as there.
void checkCompareModel(const std::vector<std::pair<const simulation::Stepper*, Real6>>& runs,
                       const simulation::SimInput& input);

// The damping factor as vibcompare takes it (a positive number), with its text as the
// files show it ("2", "0.5").
struct Damping {
  Real6 factor;
  std::string text;
};
Damping dampingOf(py::handle damping);

// The step rule by its name in vibcompare's options (the table of steppers).
const simulation::Stepper& ruleOf(const std::string& name);

// A step count of vibcompare's --steps: 1 to 32767.
std::int16_t stepCountOf(py::handle n);

// Words for a value in a refusal: the value as Python shows it, quoted and cut short.
std::string shownValue(py::handle x);

}  // namespace vibpy
