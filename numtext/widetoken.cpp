#include "numtext/widetoken.h"

#include "numtext/tokens.h"

namespace numtext {

namespace {

using wide::Quad;

// 10^n for n = 0..48, each exact (5^48 < 2^113), by multiplication.
Quad exactPowerOfTen(int n) {
  Quad power = 1;
  for (int i = 0; i < n; ++i) power *= 10;
  return power;
}

// digits x 10^n: one rounding while 10^|n| is exact, two steps of at most 10^48 beyond.
Quad scaled(Quad digits, int n) {
  constexpr int kExact = 48;
  while (n > kExact) {
    digits *= exactPowerOfTen(kExact);
    n -= kExact;
  }
  while (n < -kExact) {
    digits /= exactPowerOfTen(kExact);
    n += kExact;
  }
  return n >= 0 ? digits * exactPowerOfTen(n) : digits / exactPowerOfTen(-n);
}

}  // namespace

std::optional<Quad> convertWideRealToken(std::string_view token) {
  // The 6-byte reader decides what a token is, and its range.
  if (!convertRealToken(token)) return std::nullopt;
  std::size_t pos = 0;
  bool negative = false;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-' || token[pos] == ' ')) {
    negative = token[pos] == '-';
    ++pos;
  }
  // The digits as a whole number, exact up to 34 of them (below 2^113); a digit beyond
  // that is taken into the power of ten instead, and a point's digits out of it.
  constexpr int kExactDigits = 34;
  Quad digits = 0;
  int significant = 0;
  int n = 0;
  bool afterPoint = false;
  for (; pos < token.size() && token[pos] != 'E' && token[pos] != 'e'; ++pos) {
    if (token[pos] == '.') {
      afterPoint = true;
      continue;
    }
    const int digit = token[pos] - '0';
    if (significant < kExactDigits) {
      digits = digits * 10 + digit;
      if (digits != 0) ++significant;
      if (afterPoint) --n;
    } else if (!afterPoint) {
      ++n;  // a whole-number digit beyond the exact ones: its place only
    }
  }
  if (pos < token.size()) n += *convertIntegerToken(token.substr(pos + 1));
  const Quad value = scaled(digits, n);
  return negative ? -value : value;
}

}  // namespace numtext
