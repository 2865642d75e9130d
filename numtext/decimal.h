// Powers of ten, the twelve decimal digits of a real, and the fixed-point field.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "numtext/real6.h"

namespace numtext {

// T[k] = 10^(4k), the Real6 nearest the exact power, for k = 0..9 (10^0 .. 10^36).
constexpr std::array<Real6, 10> makePowerTable() {
  std::array<Real6, 10> table{};
  Uint128 power = 1;
  for (int k = 0; k < 10; ++k) {
    Fault unused = Fault::none;
    table[k] = roundScaled(false, power, 0, unused);
    power *= 10000;
  }
  return table;
}
inline constexpr std::array<Real6, 10> kPowersOfTen4 = makePowerTable();

// 10^n for n = 0..38: T[n / 4] multiplied by 10, (n mod 4) times, each product rounded.
constexpr Real6 formPowerOfTen(int n) {
  Real6 p = kPowersOfTen4[n / 4];
  const Real6 ten = Real6::fromInteger(10);
  for (int i = 0; i < n % 4; ++i) {
    Fault unused = Fault::none;
    p = multiply(p, ten, unused);
  }
  return p;
}

// The powers as formed above, for n = 0..38, made once at compile time.
constexpr std::array<Real6, 39> makePowers() {
  std::array<Real6, 39> powers{};
  for (int n = 0; n < 39; ++n) powers[n] = formPowerOfTen(n);
  return powers;
}
inline constexpr std::array<Real6, 39> kPowersOfTen = makePowers();

constexpr Real6 powerOfTen(int n) { return kPowersOfTen[n]; }

// |x| is about D[0].D[1]D[2]... * 10^exponent; the digits are cut, not rounded.
struct DecimalDigits {
  std::array<char, 12> digits;
  int exponent;
};

DecimalDigits decimalDigits(Real6 x);

// The text of a fixed-point field before padding: '-' for a negative value, the integer
// part, and when decimals > 0 the point and the decimals. At most 1 + 39 + 1 + 11 characters.
struct FieldText {
  std::array<char, 64> text;  // the first `length` characters are the field's
  int length = 0;
  std::string_view view() const { return {text.data(), static_cast<std::size_t>(length)}; }
};
FieldText fieldText(Real6 x, int decimals);

// The same field as a whole number, for writing it straight into a buffer: the shown
// digits of D after the rounding, `zeros` digits '0' after them, the last `decimals` of
// these digits after the point. The rounding on the digit string is the rounding of this
// number, since D is the exact expansion cut after twelve digits.
struct RoundedField {
  std::uint64_t shown = 0;  // the shown digits, without leading zeros (0 when none)
  int zeros = 0;
  int decimals = 0;  // 0..11
  bool negative = false;
  int length = 0;  // of the text: sign, digits (at least decimals + 1), point
};
RoundedField roundedField(Real6 x, int decimals);
// Writes the text of `field` in the `field.length` characters before `end`.
void writeFieldText(const RoundedField& field, char* end);

// The text of the fixed-point field of x with `decimals` decimals (above 11 counts as 11),
// cut on the right to `capacity` characters (at most 255) when longer, with spaces in
// front up to min(width, capacity) characters.
std::string formatReal(Real6 x, int width, int decimals, int capacity = 255);

}  // namespace numtext
