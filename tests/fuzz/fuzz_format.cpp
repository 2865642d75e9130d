// The fixed-point field over arbitrary Real6 bit patterns, widths and decimals, checked
// as properties of the field.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "numtext/decimal.h"
#include "numtext/tokens.h"

using namespace numtext;

namespace {

void check(bool property, const char* what, const std::string& field) {
  if (!property) {
    std::fprintf(stderr, "property failed: %s: [%s]\n", what, field.c_str());
    std::abort();
  }
}

long double toLongDouble(Real6 x) {
  const long double m = std::ldexp(static_cast<long double>(x.significand()), x.exponent() - 168);
  return x.isNegative() ? -m : m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const Real6 x = Real6::fromBytes({data[0], data[1], data[2], data[3], data[4], data[5]});
  const int width = data[6];
  const int decimals = data[7] % 16;
  const int shownDecimals = decimals > 11 ? 11 : decimals;

  const std::string field = formatReal(x, width, decimals);
  // The field that writeReal writes straight from the number is the text of the rule.
  const RoundedField rounded = roundedField(x, decimals);
  char written[64];
  writeFieldText(rounded, written + rounded.length);
  check(std::string(written, static_cast<std::size_t>(rounded.length)) ==
            std::string(fieldText(x, decimals).view()),
        "the field written from its rounded number", field);
  // Length: at least the width, never cut at the full capacity.
  check(static_cast<int>(field.size()) >= std::min(width, 255), "field reaches its width", field);
  const std::size_t start = field.find_first_not_of(' ');
  check(start != std::string::npos, "field has text", field);
  const std::string text = field.substr(start);
  check(start == 0 || static_cast<int>(field.size()) == width, "padding only up to the width",
        field);
  // Sign: '-' exactly for negative values.
  check((text[0] == '-') == x.isNegative(), "minus sign for negative values", field);
  const std::string digits = x.isNegative() ? text.substr(1) : text;
  // Digits, then a point and exactly the shown decimals.
  const std::size_t point = digits.find('.');
  if (shownDecimals == 0) {
    check(point == std::string::npos, "no point without decimals", field);
  } else {
    check(point != std::string::npos &&
              digits.size() - point - 1 == static_cast<std::size_t>(shownDecimals),
          "the decimals", field);
  }
  for (std::size_t i = 0; i < digits.size(); ++i) {
    check(i == point || (digits[i] >= '0' && digits[i] <= '9'), "only digits", field);
  }
  check(point != 0 && (digits.size() == 1 || digits[0] != '0' || digits[1] == '.'),
        "no leading zeros", field);

  // Round trip: with 11 significant digits shown, the text reads back within 1e-10.
  if (!x.isZero()) {
    const DecimalDigits dd = decimalDigits(x);
    const int d = dd.exponent >= 10 ? 0 : 10 - dd.exponent;
    if (d <= 11) {
      const std::string full = formatReal(x, 0, d);
      if (full.size() <= 64) {
        const std::optional<Real6> back = convertRealToken(full);
        check(back.has_value(), "the field reads back", full);
        const long double a = toLongDouble(x), b = toLongDouble(*back);
        check(std::fabs(a - b) <= 1e-10L * std::fabs(a), "read back within 1e-10", full);
      }
    }
  }
  return 0;
}
