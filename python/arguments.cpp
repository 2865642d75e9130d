/*
 * Turns Python arguments into what the simulations take: 6-byte reals, a step count, a damping
 * factor, a rule, and the input file called dan. Numbers become a text token first and are then
 * parsed, except that a float which a Real6 holds exactly skips the text. For dan, danSourceOf
 * sorts the argument into a path or a text, DanFile gives either one a path on disk, and readDan
 * reads that path and lays the exactly given reals over the result. The DanFile must outlive the
 * reading, because its end deletes a file it made.
 */
#include "arguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "sim/daninput.h"
#include "sim/driver.h"
#include "study/numbertext.h"
#include "suitecall.h"

namespace vibpy {

namespace {

using numtext::Fault;

// For a value out of range or unreadable; an argument of the wrong kind raises py::type_error
// instead.
[[noreturn]] void refuseArgument(const std::string& words) { throw BadArgument{words}; }

bool isFloat(py::handle x) { return PyFloat_Check(x.ptr()) != 0; }

// Python's int, numpy's integers (not bool: True is no number of a file).
bool isInteger(py::handle x) {
  // Python's bool is a subclass of int and would pass the index test below.
  if (PyBool_Check(x.ptr())) return false;
  return PyIndex_Check(x.ptr()) != 0 && !isFloat(x);
}

// numpy's floats and anything else that turns into a float.
bool isRealNumber(py::handle x) {
  // An integer passes too, since it also has __float__, so callers that want only fractional types
  // add !isInteger.
  return isFloat(x) ||
         (!PyBool_Check(x.ptr()) && !py::isinstance<py::str>(x) && py::hasattr(x, "__float__"));
}

}  // namespace

std::string shownValue(py::handle x) {
  return numtext::quotedText(py::repr(x).cast<std::string>());
}

std::optional<Real6> exactReal6(double x) {
  if (x == 0) return Real6();
  if (!std::isfinite(x)) return std::nullopt;
  int e = 0;
  const double m = std::frexp(std::abs(x), &e);                  // x = m * 2^e, m in [0.5, 1)
  const double scaled = std::ldexp(m, Real6::kSignificandBits);  // 40 bits when exact
  if (scaled != std::floor(scaled)) return std::nullopt;
  const int exponent = e - 1 + Real6::kBias;  // value = (2 m) * 2^(e - 1)
  if (exponent < 1 || exponent > 255) return std::nullopt;
  return Real6::fromParts(x < 0, exponent, static_cast<std::uint64_t>(scaled));
}

// A string passes through unchecked, so the caller's conversion has to refuse a bad one. Integers
// are tested before reals so that they keep all their digits instead of passing through a double.
std::string tokenOf(py::handle x, const std::string& what) {
  if (py::isinstance<py::str>(x)) return x.cast<std::string>();
  if (isInteger(x)) return py::str(py::int_(py::reinterpret_borrow<py::object>(x)));
  if (isRealNumber(x)) return study::numberText(py::float_(py::reinterpret_borrow<py::object>(x)));
  throw py::type_error(what + " is " + shownValue(x) + ": give a number");
}

Real6 realOf(py::handle x, const std::string& what) {
  if (isRealNumber(x) && !isInteger(x)) {
    const double value = py::float_(py::reinterpret_borrow<py::object>(x));
    // A float with no exact Real6 falls through to its text and is rounded, or refused, by the
    // same conversion as a typed number.
    if (const std::optional<Real6> exact = exactReal6(value)) return *exact;
  }
  const std::string token = tokenOf(x, what);
  const std::optional<Real6> value = numtext::convertRealToken(token);
  if (!value) {
    refuseArgument(what + " is " + numtext::quotedToken(token) +
                   ", not a number the suite reads (digits with a point, an exponent of "
                   "-63 to 63, magnitudes from 2.9e-39 to 1.7e38)");
  }
  return *value;
}

std::vector<Real6> realsOf(py::handle xs, const std::string& what) {
  // A string is iterable as well: without this test "12" would be read as the two numbers 1 and 2.
  if (py::isinstance<py::str>(xs) || !py::isinstance<py::iterable>(xs)) {
    throw py::type_error(what + " is " + shownValue(xs) + ": give a sequence of numbers");
  }
  std::vector<Real6> values;
  std::size_t i = 0;
  for (py::handle x : xs) {
    values.push_back(realOf(x, what + "[" + std::to_string(i) + "]"));
    ++i;
    raiseIfInterrupted();
  }
  return values;
}

DanSource danSourceOf(py::handle dan) {
  DanSource source;
  const py::module_ os = py::module_::import("os");
  if (py::isinstance(dan, os.attr("PathLike")) || py::isinstance<py::bytes>(dan)) {
    source.path = py::str(os.attr("fsdecode")(dan));
    return source;
  }
  if (py::isinstance<py::str>(dan)) {
    const std::string text = dan.cast<std::string>();
    // A text holds a line end, or begins with a number and names no file.
    const std::size_t first = text.find_first_not_of(" \t");
    // "3 4 5" is a text, but "3.txt" is a path if such a file exists. "run.txt" is a path even
    // when no file is there.
    const bool numberFirst =
        first != std::string::npos &&
        std::string_view("+-.$0123456789").find(text[first]) != std::string_view::npos;
    if (text.find_first_of("\r\n") != std::string::npos ||
        (numberFirst && !std::filesystem::is_regular_file(text))) {
      source.text = text;
    } else {
      source.path = text;
    }
    return source;
  }
  if (!py::isinstance<py::sequence>(dan) && !py::isinstance<py::iterable>(dan)) {
    throw py::type_error("dan is " + shownValue(dan) +
                         ": give the path of dan.txt, its text, or the nine numbers m1 m2 d1 d2 "
                         "y10 y20 V10 V20 n");
  }
  // The copy into a list lets a generator, which can be walked only once, be counted and then
  // indexed.
  const py::list numbers(py::reinterpret_borrow<py::object>(dan));
  if (numbers.size() != 9) {
    refuseArgument("dan holds " + std::to_string(numbers.size()) +
                   " numbers; give nine: m1 m2 d1 d2 y10 y20 V10 V20 n");
  }
  std::string line;
  for (std::size_t k = 0; k < 9; ++k) {
    const py::handle x = numbers[k];
    const std::string what = std::string("dan's ") + (k < 8 ? kDanReals[k].name : "n");
    std::string token;
    if (k < 8) {
      // The file holds the number's text, for the words of a stop; the run takes a 6-byte
      // real's own value as it is (its text might read back a last bit apart).
      token = tokenOf(x, what);
      source.given[k] = realOf(x, what);
    } else {
      if (isRealNumber(x) && !isInteger(x)) {
        const double value = py::float_(py::reinterpret_borrow<py::object>(x));
        // The floor test catches fractions and NaN; infinity equals its own floor and needs the
        // second test. A float 100.0 goes on as "100".
        if (value != std::floor(value) || !std::isfinite(value)) {
          refuseArgument("dan's n is " + shownValue(x) +
                         ": n is the number of steps, a whole number from 1 to 32767");
        }
        token = py::str(py::int_(py::float_(value)));
      } else {
        token = tokenOf(x, what);
      }
    }
    line += (k == 0 ? "" : " ") + token;
  }
  source.text = line + "\r\n";
  return source;
}

DanFile::DanFile(const DanSource& source) {
  if (!source.text) {
    path_ = source.path;
    return;
  }
  std::error_code noFolder;
  const std::string temporary = std::filesystem::temp_directory_path(noFolder).string();
  std::string pattern = temporary + "/vibsuite-XXXXXX";
  // mkdtemp replaces the X's inside pattern itself, so from here on pattern holds the real folder
  // name.
  if (noFolder || ::mkdtemp(pattern.data()) == nullptr) {
    const std::string where = noFolder ? "the temporary folder: " + noFolder.message() : temporary;
    numtext::refuse(Fault::generalFailure,
                    "cannot make a folder for dan's text in " + where);  // @stop vibsuite.danFolder
  }
  // Removed however the object's making ends: a stop below too.
  folder_.reset(new std::string(pattern + "/"));
  path_ = *folder_ + "dan.txt";
  setTextFolder(*folder_);
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  const std::string& text = *source.text;
  bool written = fd >= 0;
  // A short write continues after the bytes already taken; a result of 0 or -1 ends the loop as a
  // failure.
  for (std::size_t done = 0; written && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    written = n > 0;
    if (written) done += static_cast<std::size_t>(n);
  }
  if (fd >= 0) ::close(fd);
  if (!written) {
    numtext::refuse(Fault::generalFailure,
                    "cannot write dan's text to " + path_);  // @stop vibsuite.danWrite
  }
}

// The file goes before the folder, as rmdir removes only an empty one, and the string is deleted
// last because both paths are built from it.
void DanFile::Removal::operator()(const std::string* folder) const {
  setTextFolder("");
  ::unlink((*folder + "dan.txt").c_str());
  ::rmdir(folder->c_str());
  delete folder;
}

simulation::SimInput readDan(const DanFile& file, const DanSource& source) {
  simulation::SimInput input = simulation::readDanFile(file.path());
  for (std::size_t k = 0; k < source.given.size(); ++k) {
    // Index k means the same entry of kDanReals here as in danSourceOf. The step count is not
    // among these reals and comes from the file's text alone.
    if (source.given[k]) input.*kDanReals[k].value = *source.given[k];
  }
  return input;
}

void checkCompareCount(const DanFile& file, const simulation::SimInput& input) {
  const std::optional<std::string> why = simulation::stepCountRefusal(input, file.path());
  if (why) numtext::refuse(Fault::badNumber, *why);  // @stop vibsuite.stepCount
}

Damping dampingOf(py::handle damping) {
  const std::string token = tokenOf(damping, "damping");
  const std::optional<Real6> value = numtext::convertRealToken(token);
  // Refuses zero and negative factors as well as unreadable text.
  if (!value || !(*value > Real6())) {
    refuseArgument("the damping factor " + numtext::quotedText(token) +
                   " is not a positive number");
  }
  // The text of the files: the shortest text of the number as given, else of its real.
  char* end = nullptr;
  const double asWritten = std::strtod(token.c_str(), &end);
  // strtod must take the whole token, and an empty one would otherwise pass. Using its double
  // keeps 0.1 as given, where the Real6 would bring in its 40-bit rounding.
  const bool plain =
      !token.empty() && end == token.c_str() + token.size() && std::isfinite(asWritten);
  return Damping{*value, study::numberText(plain ? asWritten : value->toDouble())};
}

const simulation::Stepper& ruleOf(const std::string& name) {
  const simulation::Stepper* rule = simulation::findStepper(name);
  if (rule == nullptr) {
    std::string names;
    for (const simulation::Stepper& stepper : simulation::kSteppers) {
      names += (names.empty() ? "" : ", ") + std::string(stepper.name);
    }
    // The refusal lists every name in kSteppers, so a new rule appears in it by itself.
    refuseArgument("the rule " + numtext::quotedText(name) + " is none of " + names);
  }
  return *rule;
}

std::int16_t stepCountOf(py::handle n) {
  // Stricter than dan's n: a float such as 100.0 is refused here.
  if (!isInteger(n))
    throw py::type_error("n is " + shownValue(n) + ": give a whole number of steps");
  const long long count = n.cast<long long>();
  // Tested in the wide type, before the narrowing: 65537 cast to 16 bits would pass as 1.
  if (count < 1 || count > 32767) {
    refuseArgument("n = " + std::to_string(count) + " is not a step count from 1 to 32767");
  }
  return static_cast<std::int16_t>(count);
}

}  // namespace vibpy
