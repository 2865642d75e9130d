#include "study/numbertext.h"

#include <array>
#include <charconv>
#include <cmath>

namespace study {

std::string numberText(double x) {
  std::array<char, 32> text{};  // the longest shortest form is 24 characters
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), x);
  (void)error;  // cannot fail with room for the longest form
  return std::string(text.data(), end);
}

double exactDouble(numtext::Real6 x) {
  if (x.isZero()) return 0;
  // significand * 2^(e - 129 - 39): 40 bits and a binary exponent from -167 to 87.
  const double magnitude = std::ldexp(static_cast<double>(x.significand()), x.exponent() - 168);
  return x.isNegative() ? -magnitude : magnitude;
}

}  // namespace study
