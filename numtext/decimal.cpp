#include "numtext/decimal.h"

#include <algorithm>

namespace numtext {

namespace {

// Floor division for the exponent estimate, which may be negative.
constexpr int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

DecimalDigits decimalDigits(Real6 x) {
  DecimalDigits result{};
  result.digits.fill('0');
  result.exponent = 0;
  if (x.isZero()) return result;

  // 1. The decimal exponent from the binary one.
  const int a = x.exponent() - 128;
  int c = floorDiv(77 * a + 5, 256);
  if (c == -39) c = -38;

  // 2. v = |x| * 10^-c, the power formed from the table.
  Fault unused = Fault::none;
  const Real6 p = powerOfTen(c < 0 ? -c : c);
  Real6 v = c <= 0 ? multiply(abs(x), p, unused) : divide(abs(x), p, unused);

  // 3. Bring v to 1 or more.
  if (v < Real6::fromInteger(1)) {
    v = multiply(v, Real6::fromInteger(10), unused);
    --c;
  }
  result.exponent = c;

  // 4. The first 12 digits of the exact expansion of v: floor(v * 10^11).
  //    v = m * 2^(e - 168), with e - 129 in 0..3 for v in [1, 10).
  Uint128 scaled = Uint128{v.significand()} * 100000000000ULL;
  scaled >>= (Real6::kBias + 39) - v.exponent();
  for (int i = 11; i >= 0; --i) {
    result.digits[i] = static_cast<char>('0' + static_cast<int>(scaled % 10));
    scaled /= 10;
  }
  return result;
}

std::string formatReal(Real6 x, int width, int decimals, int capacity) {
  capacity = std::clamp(capacity, 0, 255);
  if (decimals < 0) decimals = 0;
  if (decimals > 11) decimals = 11;

  DecimalDigits dd = decimalDigits(x);
  std::array<char, 12>& D = dd.digits;
  int c = dd.exponent;
  int shown = 12;  // digits of D that count; later positions are '0'

  // 1. Round D at position k = d + c + 1 (at most 11), half up on the digit string.
  int k = decimals + c + 1;
  if (k < 0) {
    shown = 0;
  } else {
    if (k > 11) k = 11;
    const bool roundUp = D[k] >= '5';
    shown = k;
    if (roundUp) {
      int i = k - 1;
      while (i >= 0 && D[i] == '9') {
        D[i] = '0';
        --i;
      }
      if (i >= 0) {
        ++D[i];
      } else {  // carried out of D[0]: D becomes the single digit 1
        D.fill('0');
        D[0] = '1';
        shown = 1;
        ++c;
      }
    }
  }
  auto digit = [&](int pos) { return pos >= 0 && pos < shown ? D[pos] : '0'; };

  // 2. Sign, integer part, point and decimals.
  std::string text;
  if (x.isNegative()) text += '-';
  int next = 0;  // position in D of the next digit to show
  if (c >= 0) {
    for (; next <= c; ++next) text += digit(next);
  } else {
    text += '0';
  }
  if (decimals > 0) {
    text += '.';
    int zeros = c < -1 ? std::min(decimals, -c - 1) : 0;
    text.append(static_cast<std::size_t>(zeros), '0');
    for (int i = zeros; i < decimals; ++i) text += digit(next++);
  }

  // 3. Cut to the capacity, then pad in front.
  if (static_cast<int>(text.size()) > capacity) text.resize(static_cast<std::size_t>(capacity));
  const int fieldWidth = std::min(width, capacity);
  if (static_cast<int>(text.size()) < fieldWidth) {
    text.insert(0, static_cast<std::size_t>(fieldWidth) - text.size(), ' ');
  }
  return text;
}

}  // namespace numtext
