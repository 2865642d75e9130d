// Conversion of number tokens to values. A token is the run of characters above 32 that
// the reader collected; an empty optional means the token does not follow its syntax,
// has characters left over, or is out of range (the bad-numeric-format fault).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "numtext/decimal.h"
#include "numtext/real6.h"

namespace numtext {

// Integer syntax: an optional sign, then decimal digits or '$' and hexadecimal digits.
// Decimal values lie in the 32-bit signed range; a hexadecimal value is a 32-bit pattern.
constexpr std::optional<std::int32_t> convertIntegerToken(std::string_view token) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-')) {
    negative = token[pos] == '-';
    ++pos;
  }
  std::int64_t magnitude = 0;
  if (pos < token.size() && token[pos] == '$') {
    ++pos;
    if (pos == token.size()) return std::nullopt;
    for (; pos < token.size(); ++pos) {
      const char ch = token[pos];
      int digit;
      if (ch >= '0' && ch <= '9') {
        digit = ch - '0';
      } else if (ch >= 'A' && ch <= 'F') {
        digit = ch - 'A' + 10;
      } else if (ch >= 'a' && ch <= 'f') {
        digit = ch - 'a' + 10;
      } else {
        return std::nullopt;
      }
      magnitude = magnitude * 16 + digit;
      if (magnitude > 0xFFFFFFFFLL) return std::nullopt;
    }
    // The 32-bit pattern, then the sign.
    const auto pattern = static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude));
    return negative ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(pattern)) : pattern;
  }
  if (pos == token.size()) return std::nullopt;
  for (; pos < token.size(); ++pos) {
    const char ch = token[pos];
    if (ch < '0' || ch > '9') return std::nullopt;
    magnitude = magnitude * 10 + (ch - '0');
    if (magnitude > 2147483648LL) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value > 2147483647LL) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

// Real syntax: an optional '+', '-' or space; digits with an optional point and further
// digits (at least a digit or a point); an optional exponent 'E' or 'e' with an integer
// of -63..63. The digits are gathered as acc <- acc * 10 + digit in Real6 arithmetic,
// then scaled by the power of ten.
constexpr std::optional<Real6> convertRealToken(std::string_view token) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-' || token[pos] == ' ')) {
    negative = token[pos] == '-';
    ++pos;
  }

  const Real6 ten = Real6::fromInteger(10);
  Real6 acc;
  Fault fault = Fault::none;
  bool sawDigitOrPoint = false;
  int digitsAfterPoint = 0;
  // While the digits so far make a whole number below 2^40, every step of the rule is
  // exact in Real6: the number is gathered as an integer and taken into acc once it
  // would grow beyond that, or at the end.
  constexpr std::uint64_t kExactLimit = std::uint64_t{1} << Real6::kSignificandBits;
  std::uint64_t whole = 0;
  bool wholeInAcc = false;
  auto gather = [&](char ch) {
    const int digit = ch - '0';
    if (!wholeInAcc) {
      if (whole * 10 + digit < kExactLimit) {
        whole = whole * 10 + digit;
        return;
      }
      acc = roundScaled(false, whole, 0, fault);
      wholeInAcc = true;
    }
    acc = add(multiply(acc, ten, fault), Real6::fromInteger(digit), fault);
  };
  for (; pos < token.size() && token[pos] >= '0' && token[pos] <= '9'; ++pos) {
    gather(token[pos]);
    sawDigitOrPoint = true;
  }
  if (pos < token.size() && token[pos] == '.') {
    ++pos;
    sawDigitOrPoint = true;
    for (; pos < token.size() && token[pos] >= '0' && token[pos] <= '9'; ++pos) {
      gather(token[pos]);
      ++digitsAfterPoint;
    }
  }
  if (!wholeInAcc) acc = roundScaled(false, whole, 0, fault);
  if (!sawDigitOrPoint || fault != Fault::none) return std::nullopt;

  int exponent = 0;
  if (pos < token.size() && (token[pos] == 'E' || token[pos] == 'e')) {
    const std::optional<std::int32_t> e = convertIntegerToken(token.substr(pos + 1));
    if (!e || *e < -63 || *e > 63) return std::nullopt;
    exponent = *e;
    pos = token.size();
  }
  if (pos != token.size()) return std::nullopt;

  int n = exponent - digitsAfterPoint;
  if (n < -36) {
    acc = divide(acc, powerOfTen(36), fault);
    n += 36;
  }
  if (n < -38 || n > 38) return std::nullopt;
  acc = n >= 0 ? multiply(acc, powerOfTen(n), fault) : divide(acc, powerOfTen(-n), fault);
  if (fault != Fault::none) return std::nullopt;
  return negative ? -acc : acc;
}

// Real literals in the programs read like tokens: 9.8_r is the Real6 nearest 9.8.
consteval Real6 operator""_r(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  const std::optional<Real6> value = convertRealToken(std::string_view(text, length));
  if (!value) throw "not a real token";
  return *value;
}

}  // namespace numtext
