// Numbers in the study files: the shortest decimal text that reads back as the same
// double ("0.1", "2", "1.7", "-3.0517578125e-05"), as std::to_chars writes it. A 6-byte
// real (40 significant bits, exponents within a double's) is exactly a double, so the
// text of x.toDouble() reads back as the real's own value.
#pragma once

#include <string>
#include <string_view>

#include "numtext/real6.h"

namespace study {

std::string numberText(double x);

// The same text without std::to_chars (which the WebAssembly toolchain's library lacks for
// double), from fmt's shortest digits; numberText there.
std::string portableNumberText(double x);

// A number given on the command line as the files show it: the shortest text of the
// number as `written` ("0.50" is 0.5), or of its 6-byte value when the text is not a plain
// decimal.
std::string writtenNumberText(std::string_view written, numtext::Real6 value);

// `text` filled out with spaces to `width` characters, for a column of a report; a longer
// text stays whole.
std::string padded(std::string text, std::size_t width);

}  // namespace study
