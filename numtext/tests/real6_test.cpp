#include "numtext/real6.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "numtext/decimal.h"
#include "numtext/functions.h"
#include "numtext/tokens.h"

namespace numtext {
namespace {

using Bytes = std::array<std::uint8_t, 6>;

Real6 r(const char* token) {
  const std::optional<Real6> v = convertRealToken(token);
  EXPECT_TRUE(v.has_value()) << token;
  return v.value_or(Real6());
}

TEST(Real6Layout, BytesOfKnownValues) {
  struct Case {
    const char* token;
    Bytes bytes;
  };
  const Case cases[] = {
      {"1.0", {0x81, 0, 0, 0, 0, 0}},
      {"0.5", {0x80, 0, 0, 0, 0, 0}},
      {"-2.5", {0x82, 0, 0, 0, 0, 0xA0}},
      {"9.8", {0x84, 0xCD, 0xCC, 0xCC, 0xCC, 0x1C}},
      {"0.1", {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {"0", {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r(c.token).toBytes(), c.bytes) << c.token;
    EXPECT_EQ(Real6::fromBytes(c.bytes), r(c.token)) << c.token;
  }
}

TEST(Real6Layout, ZeroExponentIsZeroWhateverTheOtherBytes) {
  const Real6 z = Real6::fromBytes({0, 0xFF, 0x12, 0x34, 0x56, 0xFF});
  EXPECT_TRUE(z.isZero());
  EXPECT_EQ(z.toBytes(), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(z, Real6());
}

TEST(Real6Layout, NegationAndAbsNeverMakeNegativeZero) {
  EXPECT_EQ((-Real6()).toBytes(), (Bytes{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(abs(r("-2.5")), r("2.5"));
  EXPECT_EQ(-r("2.5"), r("-2.5"));
  Fault f = Fault::none;
  EXPECT_EQ(subtract(r("1.5"), r("1.5"), f).toBytes(), (Bytes{0, 0, 0, 0, 0, 0}));
}

// Every Real6 is exactly a double; the table's doubles are worked out apart from the code.
TEST(Real6Layout, ToDoubleIsTheValueItself) {
  const struct {
    Real6 value;
    double exact;
  } cases[] = {
      {Real6(), 0.0},
      {r("1"), 1.0},
      {r("-2.5"), -2.5},
      {r("9.8"), 0x1.399999999ap+3},  // 84 CD CC CC CC 1C
      // 0.1 to 40 bits: 0.1 x 2^43 = 879609302220.8 rounds to 879609302221.
      {r("0.1"), 879609302221.0 / 8796093022208.0},
      {r("-0.1"), -879609302221.0 / 8796093022208.0},
      {Real6::fromParts(false, 1, Real6::kHiddenBit), 0x1p-128},  // the smallest
      {Real6::fromParts(true, 255, Real6::kSignificandMask), -(0x1p40 - 1) * 0x1p87},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toDouble(), c.exact) << c.exact;
}

TEST(Real6Arithmetic, IntegersConvertExactly) {
  for (std::int32_t n : {0, 1, -1, 10, 1000000, 2147483647, -2147483647 - 1}) {
    EXPECT_EQ(formatReal(Real6::fromInteger(n), 0, 0), std::to_string(n));
  }
}

TEST(Real6Arithmetic, CompareByValue) {
  EXPECT_LT(r("-3"), r("-2"));
  EXPECT_LT(r("-2"), Real6());
  EXPECT_LT(Real6(), r("1e-38"));
  EXPECT_LT(r("1"), r("1.0000000001"));
  EXPECT_GT(r("2"), r("1.9999999"));
  EXPECT_EQ(r("0.5"), r("5e-1"));
}

// The add rule, step by step.
TEST(Real6Arithmetic, AddFollowsItsSteps) {
  Fault f = Fault::none;
  const Real6 one = Real6::fromInteger(1);
  const Real6 onePlusUlp = Real6::fromParts(false, 129, Real6::kHiddenBit | 1);
  // k >= 41: the operand with the larger exponent, unchanged.
  const Real6 below41 = Real6::fromParts(false, 129 - 41, Real6::kSignificandMask);
  EXPECT_EQ(add(one, below41, f), one);
  // k = 40: 2^-40 is a tie at the last bit of 1: it rounds away from zero.
  const Real6 halfUlp = Real6::fromParts(false, 129 - 40, Real6::kHiddenBit);
  EXPECT_EQ(add(one, halfUlp, f), onePlusUlp);
  EXPECT_EQ(add(onePlusUlp, halfUlp, f), Real6::fromParts(false, 129, Real6::kHiddenBit | 2));
  // A sum that needs 49 bits.
  EXPECT_EQ(add(1.5_r, 1.5_r, f), 3_r);
  // The rounding carries into a new exponent.
  const Real6 justBelowTwo = Real6::fromParts(false, 129, Real6::kSignificandMask);
  EXPECT_EQ(add(justBelowTwo, halfUlp, f), 2_r);
  // A zero operand gives the other one unchanged.
  EXPECT_EQ(add(Real6(), -2.5_r, f), -2.5_r);
  EXPECT_EQ(f, Fault::none);
}

TEST(Real6Arithmetic, UnlikeSignsDropAlignmentBitsBeforeSubtracting) {
  // S = (2^39 + 257) * 2^-49, aligned by k = 10: its lowest two bits (value 1) fall off.
  // The rule: 1 - S leaves exactly one half in the guard bits and rounds up to 1 - 2^-10.
  // The exact difference 1 - 2^-10 - 257 * 2^-49 would round down, one unit lower.
  Fault f = Fault::none;
  const Real6 s = Real6::fromParts(false, 129 - 10, Real6::kHiddenBit | 257);
  const Real6 expected = Real6::fromParts(false, 128, Real6::kSignificandMask - ((1ULL << 30) - 1));
  EXPECT_EQ(subtract(1_r, s, f), expected);
  EXPECT_EQ(add(-s, 1_r, f), expected);
  EXPECT_EQ(f, Fault::none);
  // The result takes the sign of the larger magnitude, with equal exponents too.
  EXPECT_EQ(add(1.5_r, -1.75_r, f), -0.25_r);
}

// Sums of unlike signs where the add rule's cut of the smaller operand to eight guard bits
// decides the last bit: the exactly rounded difference, and the same rule with one guard
// bit more, both give another result. The shift k between the exponents runs from 10 to
// 40; at k = 40 the smaller operand vanishes below the guard bits.
struct AddCase {
  const char* name;
  Bytes a, b, sum;
};

// The case by its name, in test names and messages.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

const AddCase kUnlikeSignSums[] = {
    {"k22",
     {0x4B, 0x00, 0x00, 0xA8, 0xA3, 0x15},
     {0x35, 0x69, 0x2B, 0xE0, 0x53, 0xA7},
     {0x4B, 0xB1, 0x62, 0xA5, 0xA3, 0x15}},
    {"k10",
     {0x53, 0x7F, 0x83, 0x01, 0xD3, 0x14},
     {0x49, 0x03, 0xF6, 0xD6, 0xF3, 0xED},
     {0x53, 0xC2, 0x8D, 0x84, 0x97, 0x14}},
    {"k17LargerNegative",
     {0x8F, 0x5E, 0x74, 0xA0, 0x4A, 0xA7},
     {0x7E, 0xEC, 0x01, 0xE5, 0xA8, 0x0A},
     {0x8F, 0xEC, 0x1F, 0x5B, 0x4A, 0xA7}},
    {"k31",
     {0x93, 0x92, 0x9D, 0x12, 0x98, 0x62},
     {0x74, 0xBA, 0x2B, 0x79, 0xC0, 0xC6},
     {0x93, 0x05, 0x9C, 0x12, 0x98, 0x62}},
    {"k38",
     {0x82, 0x52, 0x6B, 0xC5, 0xD1, 0x72},
     {0x5C, 0x50, 0xC9, 0x4E, 0x21, 0xA0},
     {0x82, 0x50, 0x6B, 0xC5, 0xD1, 0x72}},
    {"k40SmallerVanishes",
     {0x6B, 0x32, 0xBC, 0xA9, 0xA8, 0xAA},
     {0x43, 0x1F, 0x6F, 0x15, 0xFD, 0x00},
     {0x6B, 0x32, 0xBC, 0xA9, 0xA8, 0xAA}},
};

class UnlikeSignSumTest : public testing::TestWithParam<AddCase> {};

TEST_P(UnlikeSignSumTest, FollowsTheAddRuleInEitherOrder) {
  const AddCase& c = GetParam();
  Fault f = Fault::none;
  EXPECT_EQ(add(Real6::fromBytes(c.a), Real6::fromBytes(c.b), f).toBytes(), c.sum);
  EXPECT_EQ(add(Real6::fromBytes(c.b), Real6::fromBytes(c.a), f).toBytes(), c.sum);
  EXPECT_EQ(f, Fault::none);
}

INSTANTIATE_TEST_SUITE_P(Real6Arithmetic, UnlikeSignSumTest, testing::ValuesIn(kUnlikeSignSums),
                         [](const testing::TestParamInfo<AddCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(Real6Arithmetic, Faults) {
  struct Case {
    const char* what;
    Fault expected;
    Fault got;
  };
  auto run = [](auto op) {
    Fault f = Fault::none;
    op(f);
    return f;
  };
  const Case cases[] = {
      {"1 / 0", Fault::divisionByZero,
       run([](Fault& f) { divide(Real6::fromInteger(1), Real6(), f); })},
      {"0 / 0", Fault::divisionByZero, run([](Fault& f) { divide(Real6(), Real6(), f); })},
      {"sqrt(-0.0001)", Fault::invalidOperation,
       run([](Fault& f) { squareRoot(r("-0.0001"), f); })},
      {"ln(0)", Fault::invalidOperation, run([](Fault& f) { naturalLog(Real6(), f); })},
      {"ln(-1)", Fault::invalidOperation, run([](Fault& f) { naturalLog(r("-1"), f); })},
      {"exp(88.03)", Fault::overflow, run([](Fault& f) { exponential(r("88.03"), f); })},
      {"exp(88.0296919312)", Fault::overflow,
       run([](Fault& f) { exponential(r("88.0296919312"), f); })},
      {"exp(88.0296919311)", Fault::none,
       run([](Fault& f) { exponential(r("88.0296919311"), f); })},
      {"exp(-88.03) underflows", Fault::none, run([](Fault& f) { exponential(r("-88.03"), f); })},
      {"1.7e38 + 1e38", Fault::overflow, run([](Fault& f) { add(r("1.7e38"), r("1e38"), f); })},
      {"1e20 * 1e20", Fault::overflow, run([](Fault& f) { multiply(r("1e20"), r("1e20"), f); })},
      {"1e30 / 1e-30", Fault::overflow, run([](Fault& f) { divide(r("1e30"), r("1e-30"), f); })},
      {"1e-30 * 1e-30", Fault::none, run([](Fault& f) { multiply(r("1e-30"), r("1e-30"), f); })},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

TEST(Real6Arithmetic, UnderflowGivesZero) {
  Fault f = Fault::none;
  EXPECT_TRUE(multiply(r("1e-30"), r("1e-30"), f).isZero());
  EXPECT_TRUE(divide(r("1e-30"), r("1e30"), f).isZero());
  const Real6 smallest = Real6::fromParts(false, 1, Real6::kHiddenBit);
  EXPECT_TRUE(divide(smallest, Real6::fromInteger(2), f).isZero());
  // Cancellation that normalises below the smallest exponent.
  const Real6 nextUp = Real6::fromParts(false, 1, Real6::kHiddenBit | 1);
  EXPECT_TRUE(subtract(nextUp, smallest, f).isZero());
  EXPECT_EQ(f, Fault::none);
}

TEST(Real6Functions, SpecialValuesAndKnownResults) {
  Fault f = Fault::none;
  EXPECT_TRUE(squareRoot(Real6(), f).isZero());
  EXPECT_EQ(squareRoot(r("4"), f), r("2"));
  EXPECT_EQ(squareRoot(r("100"), f), r("10"));
  EXPECT_EQ(exponential(Real6(), f), Real6::fromInteger(1));
  EXPECT_TRUE(naturalLog(Real6::fromInteger(1), f).isZero());
  // ln of 1 + 2^-27: the result is below 2^-26, so 0; ln(1 + 2^-25) is not.
  EXPECT_TRUE(
      naturalLog(Real6::fromParts(false, 129, Real6::kHiddenBit | (1ULL << 12)), f).isZero());
  EXPECT_FALSE(
      naturalLog(Real6::fromParts(false, 129, Real6::kHiddenBit | (1ULL << 14)), f).isZero());
  // sin(x) = x below 2^-21, computed above.
  const Real6 small = Real6::fromParts(false, 107, Real6::kHiddenBit | 12345);
  EXPECT_EQ(sine(small), small);
  EXPECT_TRUE(sine(Real6()).isZero());
  EXPECT_EQ(formatReal(sine(r("1")), 0, 11), "0.84147098481");
  // exp of a negative argument is the Real6 reciprocal of exp(|x|).
  const Real6 e1 = exponential(r("1"), f);
  EXPECT_EQ(exponential(r("-1"), f), divide(Real6::fromInteger(1), e1, f));
  // exp(88.02) ~ 1.685e38, exp(-88.02) ~ 5.93e-39, exp(-88.03) ~ 5.876e-39, exp(-100) = 0.
  auto digits = [](Real6 x) {
    const DecimalDigits d = decimalDigits(x);
    return std::string(d.digits.data(), 4) + "e" + std::to_string(d.exponent);
  };
  EXPECT_EQ(digits(exponential(r("88.02"), f)), "1685e38");
  EXPECT_EQ(digits(exponential(r("-88.02"), f)), "5934e-39");
  EXPECT_EQ(digits(exponential(r("-88.03"), f)), "5875e-39");
  EXPECT_TRUE(exponential(r("-100"), f).isZero());
  EXPECT_EQ(f, Fault::none);
}

TEST(Real6Literals, ReadLikeTokens) {
  static_assert((9.8_r).toBytes() == Bytes{0x84, 0xCD, 0xCC, 0xCC, 0xCC, 0x1C});
  static_assert(6.28_r > 6_r && 6.28_r < 7_r);
  EXPECT_EQ(2_r, Real6::fromInteger(2));
}

// Tokens whose digits pass 2^40 = 1099511627776, where the steps acc * 10 + digit begin
// to round: the value is the rule's, step by step in Real6, however the digits are
// gathered.
TEST(RealTokens, DigitsGatheredStepByStepPastFortyBits) {
  const char* const tokens[] = {
      "1099511627775",     "1099511627776",
      "1099511627777",     "10995116277755",
      "109951162777.65",   "99999999999999999999",
      "12345678901234567", "0.00000000000000012345678901234567",
      "1099511627775e5",   ".10995116277771",
  };
  for (const char* token : tokens) {
    Fault fault = Fault::none;
    Real6 acc;
    int afterPoint = 0;
    bool point = false;
    int exponent = 0;
    for (const char* c = token; *c != '\0'; ++c) {
      if (*c == '.') {
        point = true;
      } else if (*c == 'e') {
        exponent = std::atoi(c + 1);
        break;
      } else {
        acc =
            add(multiply(acc, Real6::fromInteger(10), fault), Real6::fromInteger(*c - '0'), fault);
        if (point) ++afterPoint;
      }
    }
    const int n = exponent - afterPoint;
    const Real6 expected =
        n >= 0 ? multiply(acc, powerOfTen(n), fault) : divide(acc, powerOfTen(-n), fault);
    EXPECT_EQ(r(token), expected) << token;
  }
}

}  // namespace
}  // namespace numtext
