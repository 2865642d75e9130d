// The arguments of the module's functions as the suite takes them: numbers by the token
// rule of the files (a float stands for its shortest decimal text, as a user types it),
// dan as the file the simulations read, the rule and the damping factor as vibcompare
// takes them. A refused argument is a BadArgument (ValueError) in the suite's words.
#pragma once

#include <pybind11/pybind11.h>

#include <array>
#include <cstdint>
#include <memory>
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

// dan's eight reals in the order of the file (n is the ninth number), by name.
struct DanReal {
  const char* name;
  Real6 simulation::SimInput::*value;
};
inline constexpr DanReal kDanReals[] = {
    {"m1", &simulation::SimInput::m1},   {"m2", &simulation::SimInput::m2},
    {"d1", &simulation::SimInput::d1},   {"d2", &simulation::SimInput::d2},
    {"y10", &simulation::SimInput::y10}, {"y20", &simulation::SimInput::y20},
    {"V10", &simulation::SimInput::V10}, {"V20", &simulation::SimInput::V20}};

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

  const std::string& path() const { return path_; }

 private:
  // The end of a text's folder (its name with its slash): its dan.txt and the folder
  // removed, and words no longer name the file by its own name.
  struct Removal {
    void operator()(const std::string* folder) const;
  };
  std::string path_;
  std::unique_ptr<const std::string, Removal> folder_;
};

// The nine numbers of dan through the simulations' own reader; a fault stops as theirs do.
simulation::SimInput readDan(const DanFile& file, const DanSource& source);

// vibcompare's check of dan's n: as written, a step count 1 to 32767 (106 otherwise).
void checkCompareCount(const DanFile& file, const simulation::SimInput& input);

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
