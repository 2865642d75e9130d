#include "numtext/decimal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "numtext/tokens.h"

namespace numtext {
namespace {

Real6 r(const char* token) { return convertRealToken(token).value(); }

Real6 quotient(int a, int b) {
  Fault f = Fault::none;
  return divide(Real6::fromInteger(a), Real6::fromInteger(b), f);
}

TEST(PowerTable, HoldsTheNearestPowersOfTen) {
  // 10^0 .. 10^12 are exact; the larger ones are the nearest Real6.
  EXPECT_EQ(kPowersOfTen4[0], 1_r);
  EXPECT_EQ(kPowersOfTen4[1], 10000_r);
  EXPECT_EQ(kPowersOfTen4[3], 1000000000000_r);
  // 10^36 = 2^119.58..., its significand rounded from the exact integer.
  const Uint128 exact = [] {
    Uint128 p = 1;
    for (int i = 0; i < 36; ++i) p *= 10;
    return p;
  }();
  const Real6 t9 = kPowersOfTen4[9];
  EXPECT_EQ(t9.exponent(), 129 + 119);
  const Uint128 sig = exact >> 80;
  const bool roundUp = (exact >> 79) & 1;
  EXPECT_EQ(t9.significand(), static_cast<std::uint64_t>(sig + (roundUp ? 1 : 0)));
}

TEST(DecimalDigits, CutNotRounded) {
  const DecimalDigits third = decimalDigits(quotient(1, 3));
  EXPECT_EQ(std::string(third.digits.data(), 12), "333333333333");
  EXPECT_EQ(third.exponent, -1);
  const DecimalDigits zero = decimalDigits(Real6());
  EXPECT_EQ(std::string(zero.digits.data(), 12), "000000000000");
  EXPECT_EQ(zero.exponent, 0);
  // The smallest and largest magnitudes.
  const DecimalDigits smallest = decimalDigits(Real6::fromParts(false, 1, Real6::kHiddenBit));
  EXPECT_EQ(std::string(smallest.digits.data(), 5), "29387");
  EXPECT_EQ(smallest.exponent, -39);
  const DecimalDigits largest =
      decimalDigits(Real6::fromParts(false, 255, Real6::kSignificandMask));
  EXPECT_EQ(std::string(largest.digits.data(), 5), "17014");
  EXPECT_EQ(largest.exponent, 38);
}

TEST(DecimalDigits, EveryExponentGivesALeadingDigit) {
  for (int e = 1; e <= 255; ++e) {
    for (std::uint64_t f : {0ULL, 1ULL, 0x4CCCCCCCCCULL, (1ULL << 39) - 1}) {
      const DecimalDigits d = decimalDigits(Real6::fromParts(false, e, Real6::kHiddenBit | f));
      EXPECT_NE(d.digits[0], '0') << "exponent " << e;
    }
  }
}

// The field as writeReal writes it: the padding, then the text straight from the number.
std::string writtenField(Real6 x, int width, int decimals) {
  const RoundedField field = roundedField(x, decimals);
  char text[64];
  writeFieldText(field, text + field.length);
  return std::string(static_cast<std::size_t>(std::max(0, width - field.length)), ' ') +
         std::string(text, static_cast<std::size_t>(field.length));
}

struct FieldCase {
  Real6 value;
  int width;
  int decimals;
  const char* field;
};

TEST(FixedPointField, TableOfFields) {
  const FieldCase cases[] = {
      {r("0"), 3, 3, "0.000"},
      {r("0"), 8, 3, "   0.000"},
      {r("-0.0004"), 8, 3, "  -0.000"},
      {r("12345.6789"), 8, 3, "12345.679"},
      {r("0.1"), 4, 4, "0.1000"},
      {quotient(1, 3), 9, 5, "  0.33333"},
      {r("0.0625"), 8, 3, "   0.063"},
      {r("0.125"), 0, 2, "0.13"},
      {r("2.5"), 0, 0, "3"},
      {r("-2.5"), 4, 0, "  -3"},
      {r("99.9996"), 8, 3, " 100.000"},
      {r("-99.9996"), 8, 3, "-100.000"},
      {r("0.0005"), 8, 3, "   0.000"},
      {r("0.0015"), 8, 3, "   0.002"},
      {r("-0.000006"), 10, 5, "  -0.00001"},
      {r("-12.5"), 10, 5, " -12.50000"},
      {r("1234.5"), 4, 4, "1234.5000"},
      {r("123456789012.345"), 0, 3, "123456789010.000"},
      {quotient(2, 3), 0, 15, "0.66666666667"},
      {r("1e15"), 0, 3, "1000000000000000.000"},
      // Rounding that carries into a new leading digit, and one that reaches it from
      // below the shown positions.
      {r("9.9996"), 0, 3, "10.000"},
      {r("0.96"), 0, 0, "1"},
      {r("0.4"), 0, 0, "0"},
      {r("-0.6"), 0, 0, "-1"},
      {r("0.00096"), 0, 3, "0.001"},
      {r("0.00049"), 0, 3, "0.000"},
      // Values far below the shown decimals: no rounding at all.
      {r("1e-20"), 0, 3, "0.000"},
      {r("-1e-20"), 6, 2, " -0.00"},
      // The 11-digit limit also with few integer digits.
      {r("1.23456789012345"), 0, 11, "1.23456789010"},
      {r("0.123456789012345"), 0, 11, "0.12345678901"},
      {r("1e30"), 0, 0, "1000000000000000000000000000000"},
  };
  for (const FieldCase& c : cases) {
    EXPECT_EQ(formatReal(c.value, c.width, c.decimals), c.field)
        << "width " << c.width << " decimals " << c.decimals;
    EXPECT_EQ(writtenField(c.value, c.width, c.decimals), c.field)
        << "width " << c.width << " decimals " << c.decimals;
  }
}

TEST(FixedPointField, WrittenFromTheNumberAsByTheDigitRule) {
  // Random values of every exponent, and many of the sizes the programs write, each with
  // every count of decimals: the text written straight from the number is the text of
  // the rule on the digit string.
  std::mt19937_64 rng(2026);
  for (int i = 0; i < 60000; ++i) {
    const std::uint64_t bits = rng();
    const int exponent =
        i % 2 == 0 ? 1 + static_cast<int>(bits % 255) : 100 + static_cast<int>(bits % 60);
    const Real6 x = Real6::fromParts((bits >> 8) & 1, exponent,
                                     Real6::kHiddenBit | ((bits >> 9) & (Real6::kHiddenBit - 1)));
    for (int decimals = 0; decimals <= 13; ++decimals) {
      const FieldText rule = fieldText(x, decimals);
      const RoundedField field = roundedField(x, decimals);
      ASSERT_EQ(field.length, rule.length) << formatReal(x, 0, decimals);
      char text[64];
      writeFieldText(field, text + field.length);
      ASSERT_EQ(std::string_view(text, static_cast<std::size_t>(field.length)), rule.view());
    }
  }
  // Halfway cases of the digit string: the rounding position holds a 5.
  for (int n = 0; n < 20000; ++n) {
    const Real6 x = r((std::to_string(n) + "5e-4").c_str());
    EXPECT_EQ(writtenField(x, 8, 3), formatReal(x, 8, 3));
  }
}

TEST(FixedPointField, TimesAccumulatedByAnEightieth) {
  const Real6 h = quotient(1, 80);
  Real6 t;
  std::string shown;
  for (int i = 0; i < 8; ++i) {
    Fault f = Fault::none;
    t = add(t, h, f);
    shown += formatReal(t, 3, 3) + " ";
  }
  EXPECT_EQ(shown, "0.013 0.025 0.038 0.050 0.063 0.075 0.088 0.100 ");
}

TEST(FixedPointField, CapacityCutsOnTheRight) {
  EXPECT_EQ(formatReal(r("123.456"), 0, 3, 5), "123.4");
  EXPECT_EQ(formatReal(r("1.5"), 10, 1, 6), "   1.5");
  EXPECT_EQ(formatReal(r("-1.5"), 3, 2, 255), "-1.50");
  EXPECT_EQ(formatReal(r("1.5"), 300, 1).size(), 255u);
}

}  // namespace
}  // namespace numtext
