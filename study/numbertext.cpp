#include "study/numbertext.h"

#include <fmt/compile.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace study {

namespace {

// The shortest digits of x (> 0, finite), without trailing zeros, and the decimal exponent
// of the first: x reads back from d1.d2d3... x 10^exponent. Taken from fmt's shortest
// text, which is [d]d...[.d...] or d[.d...]e(+|-)XX.
struct ShortestDigits {
  std::array<char, 24> digits{};
  int count = 0;
  int exponent = 0;
};

ShortestDigits shortestDigits(double x) {
  std::array<char, 40> text{};
  const char* end = fmt::format_to(text.data(), FMT_COMPILE("{}"), x);
  ShortestDigits out;
  int leadingZeros = 0;  // zeros before the first other digit
  int beforePoint = -1;  // digits (leading zeros too) before the point
  const char* p = text.data();
  for (; p < end && *p != 'e'; ++p) {
    if (*p == '.') {
      beforePoint = out.count + leadingZeros;
    } else if (*p == '0' && out.count == 0) {
      ++leadingZeros;
    } else {
      out.digits[static_cast<std::size_t>(out.count++)] = *p;
    }
  }
  if (beforePoint < 0) beforePoint = out.count + leadingZeros;
  int written = 0;  // the exponent written after the e
  if (p < end) std::from_chars(p + (p[1] == '+' ? 2 : 1), end, written);
  while (out.count > 1 && out.digits[static_cast<std::size_t>(out.count - 1)] == '0') --out.count;
  out.exponent = beforePoint - leadingZeros - 1 + written;
  return out;
}

}  // namespace

// The form std::to_chars gives, for a toolchain whose library lacks it for double: the
// fewest significant digits (1 to 17) that read back as x (fmt's shortest digits), then
// the shorter of the fixed and the scientific form of those digits, the fixed one on a tie
// (a whole number in the fixed form with its exact digits, the nearest of that length).
// Each form is measured first and only the one written is made.
std::string portableNumberText(double x) {
  if (x == 0) return std::signbit(x) ? "-0" : "0";
  if (std::isnan(x)) return std::signbit(x) ? "-nan" : "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  const auto [digits, count, exponent] = shortestDigits(std::abs(x));
  const std::string_view shortest(digits.data(), static_cast<std::size_t>(count));
  const std::string_view sign = x < 0 ? "-" : "";
  const int magnitude = exponent < 0 ? -exponent : exponent;

  // d[.ddd]e(+|-)XX, the exponent in two digits at least.
  const int scientificLength = count + (count > 1 ? 1 : 0) + 2 + (magnitude >= 100 ? 3 : 2);
  // ddd000, ddd.ddd or 0.000ddd
  const int fixedLength = exponent >= count - 1 ? exponent + 1
                          : exponent >= 0       ? count + 1
                                                : count + 1 - exponent;
  std::string text(sign);
  if (scientificLength < fixedLength) {
    text += shortest[0];
    if (count > 1) (text += '.') += shortest.substr(1);
    text += exponent < 0 ? "e-" : "e+";
    std::array<char, 4> power{};
    char* end = std::to_chars(power.data(), power.data() + power.size(), magnitude).ptr;
    if (magnitude < 10) text += '0';
    text.append(power.data(), static_cast<std::size_t>(end - power.data()));
  } else if (exponent >= count - 1) {
    // A whole number: of the texts of this length the one nearest x, its exact digits.
    // Below 2^53 the whole numbers are doubles one apart, so those are the digits and zeros.
    if (std::abs(x) < 0x1p53) {
      (text += shortest).append(static_cast<std::size_t>(exponent - count + 1), '0');
    } else {
      std::array<char, 320> whole{};
      std::snprintf(whole.data(), whole.size(), "%.0f", std::abs(x));
      text += whole.data();
    }
  } else if (exponent >= 0) {
    const auto point = static_cast<std::size_t>(exponent) + 1;
    ((text += shortest.substr(0, point)) += '.') += shortest.substr(point);
  } else {
    (text += "0.").append(static_cast<std::size_t>(-exponent - 1), '0') += shortest;
  }
  return text;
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

std::string writtenNumberText(std::string_view written, numtext::Real6 value) {
  const std::string text(written);
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(number)) {
    return numberText(number);
  }
  return numberText(value.toDouble());
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace study
