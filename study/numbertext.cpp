#include "study/numbertext.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace study {

// The form std::to_chars gives, for a toolchain whose library lacks it for double: the
// fewest significant digits (1 to 17) whose correctly rounded text reads back as x, then
// the shorter of the fixed and the scientific form of those digits, the fixed one on a tie
// (a whole number in the fixed form with its exact digits, the nearest of that length).
std::string portableNumberText(double x) {
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  std::array<char, 40> text{};
  int precision = 1;
  for (; precision < 17; ++precision) {
    std::snprintf(text.data(), text.size(), "%.*e", precision - 1, x);
    if (std::strtod(text.data(), nullptr) == x) break;
  }
  std::snprintf(text.data(), text.size(), "%.*e", precision - 1, x);
  // text: [-]d[.ddd]e(+|-)XX
  const std::string s(text.data());
  const bool negative = s[0] == '-';
  const std::size_t e = s.find('e');
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i) {
    if (s[i] != '.') digits += s[i];
  }
  const int exponent = std::atoi(s.c_str() + e + 1);
  const int count = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (count > 1) scientific += "." + digits.substr(1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  scientific += exponent < 0 ? "e-" : "e+";
  if (magnitude < 10) scientific += "0";
  scientific += std::to_string(magnitude);

  std::string fixed;
  if (exponent >= count - 1) {
    // A whole number: of the texts of this length the one nearest x, its exact digits.
    std::array<char, 320> whole{};
    std::snprintf(whole.data(), whole.size(), "%.0f", std::abs(x));
    fixed = whole.data();
  } else if (exponent >= 0) {
    fixed = digits.substr(0, static_cast<std::size_t>(exponent) + 1) + "." +
            digits.substr(static_cast<std::size_t>(exponent) + 1);
  } else {
    fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  const std::string& shorter = scientific.size() < fixed.size() ? scientific : fixed;
  return negative ? "-" + shorter : shorter;
}

std::string numberText(double x) {
#ifdef __EMSCRIPTEN__
  return portableNumberText(x);
#else
  std::array<char, 32> text{};  // the longest shortest form is 24 characters
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), x);
  (void)error;  // cannot fail with room for the longest form
  return std::string(text.data(), end);
#endif
}

}  // namespace study
