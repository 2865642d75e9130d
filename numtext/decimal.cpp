#include "numtext/decimal.h"

#include <algorithm>

namespace numtext {

namespace {

// "00", "01", ... "99": the two digits of each number below 100.
constexpr std::array<char, 200> makeDigitPairs() {
  std::array<char, 200> pairs{};
  for (int n = 0; n < 100; ++n) {
    pairs[2 * n] = static_cast<char>('0' + n / 10);
    pairs[2 * n + 1] = static_cast<char>('0' + n % 10);
  }
  return pairs;
}
constexpr std::array<char, 200> kDigitPairs = makeDigitPairs();

// Floor division for the exponent estimate, which may be negative.
constexpr int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// 10^0 .. 10^19, the whole powers of ten that 64 bits hold.
constexpr std::array<std::uint64_t, 20> makeWholePowersOfTen() {
  std::array<std::uint64_t, 20> powers{};
  std::uint64_t p = 1;
  for (std::uint64_t& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}
constexpr std::array<std::uint64_t, 20> kWholePowersOfTen = makeWholePowersOfTen();

// v = |x| * 10^-c in [1, 10) and the decimal exponent c of a non-zero x, by steps 1 to 3
// of the digit rule.
struct UnitScaled {
  Real6 v;
  int c;
};

UnitScaled unitScaled(Real6 x) {
  // 1. The decimal exponent from the binary one.
  const int a = x.exponent() - 128;
  int c = floorDiv(77 * a + 5, 256);
  if (c == -39) c = -38;

  // 2. v = |x| * 10^-c, the power formed from the table (10^0 = 1: v = |x|).
  Fault unused = Fault::none;
  const Real6 p = powerOfTen(c < 0 ? -c : c);
  Real6 v = c == 0 ? abs(x) : c < 0 ? multiply(abs(x), p, unused) : divide(abs(x), p, unused);

  // 3. Bring v to 1 or more (below 1 its exponent is below the bias).
  constexpr Real6 kTen = Real6::fromInteger(10);
  if (v.exponent() < Real6::kBias) {
    v = multiply(v, kTen, unused);
    --c;
  }
  return {v, c};
}

// floor(v * 10^k) for v in [1, 10) and k in 0..11: v = m * 2^(e - 168), with e - 129 in
// 0..3; the product has up to 77 bits, the result fits in 64.
std::uint64_t scaledDigits(Real6 v, int k) {
  return static_cast<std::uint64_t>((Uint128{v.significand()} * kWholePowersOfTen[k]) >>
                                    ((Real6::kBias + 39) - v.exponent()));
}

}  // namespace

DecimalDigits decimalDigits(Real6 x) {
  DecimalDigits result{};
  result.digits.fill('0');
  result.exponent = 0;
  if (x.isZero()) return result;
  const auto [v, c] = unitScaled(x);
  result.exponent = c;

  // 4. The first 12 digits of the exact expansion of v: floor(v * 10^11).
  const std::uint64_t scaled = scaledDigits(v, 11);
  // Six pairs of digits: the halves of six digits in 32-bit arithmetic, each as three
  // pairs from the table of two-digit numbers.
  const auto high = static_cast<std::uint32_t>(scaled / 1000000);
  const auto low = static_cast<std::uint32_t>(scaled % 1000000);
  const std::uint32_t pairs[6] = {high / 10000, high / 100 % 100, high % 100,
                                  low / 10000,  low / 100 % 100,  low % 100};
  for (int i = 0; i < 6; ++i) {
    result.digits[2 * i] = kDigitPairs[2 * pairs[i]];
    result.digits[2 * i + 1] = kDigitPairs[2 * pairs[i] + 1];
  }
  return result;
}

FieldText fieldText(Real6 x, int decimals) {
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
        D[0] = '1';
        shown = 1;
        ++c;
      }
    }
  }
  auto digit = [&](int pos) { return pos >= 0 && pos < shown ? D[pos] : '0'; };

  // 2. Sign, integer part, point and decimals.
  FieldText field;
  auto append = [&field](char ch) { field.text[field.length++] = ch; };
  if (x.isNegative()) append('-');
  int next = 0;  // position in D of the next digit to show
  if (c >= 0) {
    for (; next <= c; ++next) append(digit(next));
  } else {
    append('0');
  }
  if (decimals > 0) {
    append('.');
    const int zeros = c < -1 ? std::min(decimals, -c - 1) : 0;
    for (int i = 0; i < zeros; ++i) append('0');
    for (int i = zeros; i < decimals; ++i) append(digit(next++));
  }
  return field;
}

RoundedField roundedField(Real6 x, int decimals) {
  RoundedField field;
  field.decimals = decimals < 0 ? 0 : decimals > 11 ? 11 : decimals;
  field.negative = x.isNegative();
  UnitScaled unit{Real6(), 0};
  if (!x.isZero()) {
    unit = unitScaled(x);
    const auto [v, c] = unit;
    // 1. Round at position k = d + c + 1 (at most 11): the first k digits of D, one more
    //    when D[k] is 5 or more. A carry out of D[0] gives 10^k, the same number as the
    //    single digit 1 one place further left.
    int k = field.decimals + c + 1;
    if (k >= 0) {
      if (k > 11) {
        field.zeros = k - 11;
        k = 11;
      }
      const std::uint64_t firstDigits = scaledDigits(v, k);  // D[0..k]
      field.shown = firstDigits / 10 + (firstDigits % 10 >= 5 ? 1 : 0);
    }
  }
  // 2. Sign, then the digits (at least one before the point), then the point. The shown
  //    digits are the k of D, one more after a carry out of D[0].
  int digits = 1;
  if (field.shown != 0) {
    const int k = field.decimals + unit.c + 1 - field.zeros;
    digits = k + (field.shown == kWholePowersOfTen[k] ? 1 : 0) + field.zeros;
  }
  field.length = (field.negative ? 1 : 0) + std::max(digits, field.decimals + 1) +
                 (field.decimals > 0 ? 1 : 0);
  return field;
}

void writeFieldText(const RoundedField& field, char* end) {
  // From the last digit back: the decimals, the point, the integer part (at least one
  // digit); the number is the shown digits followed by `zeros` digits '0'.
  std::uint64_t shown = field.shown;
  if (field.zeros == 0) {  // as a rule: the number is the shown digits
    // Two digits at a time from the table of pairs, the last digit first.
    auto putPair = [&end](std::uint64_t pair) {
      end -= 2;
      end[0] = kDigitPairs[2 * pair];
      end[1] = kDigitPairs[2 * pair + 1];
    };
    const int decimals = field.decimals;
    int i = 0;
    for (; i + 2 <= decimals; i += 2) {
      putPair(shown % 100);
      shown /= 100;
    }
    if (i < decimals) {
      *--end = static_cast<char>('0' + shown % 10);
      shown /= 10;
    }
    if (decimals > 0) *--end = '.';
    for (; shown >= 100; shown /= 100) putPair(shown % 100);
    if (shown >= 10) {
      putPair(shown);
    } else {
      *--end = static_cast<char>('0' + shown);
    }
    if (field.negative) *--end = '-';
    return;
  }
  int zeros = field.zeros;
  auto nextDigit = [&]() {
    if (zeros > 0) {
      --zeros;
      return '0';
    }
    const char digit = static_cast<char>('0' + shown % 10);
    shown /= 10;
    return digit;
  };
  for (int i = 0; i < field.decimals; ++i) *--end = nextDigit();
  if (field.decimals > 0) *--end = '.';
  do {
    *--end = nextDigit();
  } while (shown != 0 || zeros > 0);
  if (field.negative) *--end = '-';
}

std::string formatReal(Real6 x, int width, int decimals, int capacity) {
  capacity = std::clamp(capacity, 0, 255);
  const FieldText field = fieldText(x, decimals);
  // 3. Cut to the capacity, then pad in front.
  const int length = std::min(field.length, capacity);
  const int padding = std::max(0, std::min(width, capacity) - length);
  std::string text(static_cast<std::size_t>(padding), ' ');
  text.append(field.text.data(), static_cast<std::size_t>(length));
  return text;
}

}  // namespace numtext
