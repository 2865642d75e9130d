// The rules of vibextract: the fields of a table line, exact decimals, the rounding of
// value x scale, and the rows taken.
#include "vibextract/extract.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vibextract::ExactDecimal;

// One table line and what must come out of it: the fields read from the left, up to five, and the
// text left over where reading stopped. Fewer than five fields is a legal result, not a failure of
// the split.
struct SplitCase {
  const char* name;
  const char* line;
  std::vector<std::string> fields;  // the fields found
  // Starts at the first character that belongs to no field, with the blanks before it dropped;
  // empty when only blanks or tabs remain.
  std::string rest;
};

// The case by its name, in test names and messages.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const SplitCase kSplitCases[] = {
    {"Blanks", "0.019   0.000  -0.148   1.892   1.399", {"0.019", "0.000", "-0.148", "1.892", "1.399"}, ""},
    {"WideFieldsRunTogether", "1.748-706.886 753.2513056.8357571.458", {"1.748", "-706.886", "753.251", "3056.835", "7571.458"}, ""},
    {"NegativeZero", "0.000  -0.000   0.000  -0.000   0.000", {"0.000", "-0.000", "0.000", "-0.000", "0.000"}, ""},
    {"TrailingBlanksAndTab", " 0.000 0.000 0.000 0.000 0.000 \t", {"0.000", "0.000", "0.000", "0.000", "0.000"}, ""},
    {"TwoDecimals", "0.000 0.00 0.000", {"0.000"}, "0.00 0.000"},
    {"FourDecimalsRunOn", "0.0000 1.000", {"0.000"}, "0 1.000"},
    {"NoIntegerPart", "0.000 .500", {"0.000"}, ".500"},
    {"Letters", "0.000 1.0e0", {"0.000"}, "1.0e0"},
    {"TooFew", "0.000 1.000", {"0.000", "1.000"}, ""},
    {"MoreThanFive", "0.000 1.000 2.000 3.000 4.000 5.000", {"0.000", "1.000", "2.000", "3.000", "4.000"}, "5.000"},
};
// clang-format on

class SplitRowTest : public testing::TestWithParam<SplitCase> {};

// A field ends right after its third decimal, whatever follows, so "753.2513056.8357571.458" gives
// 753.251, 3056.835 and 7571.458. By the same rule "0.0000" gives 0.000 and leaves the last 0 in
// the rest.
TEST_P(SplitRowTest, SplitsByTheThreeDecimals) {
  const SplitCase& c = GetParam();
  const vibextract::SplitRow row = vibextract::splitRow(c.line);
  // Must stop the test on a mismatch, since the loop below indexes the expected fields by
  // row.count.
  ASSERT_EQ(row.count, static_cast<int>(c.fields.size()));
  for (int i = 0; i < row.count; ++i) EXPECT_EQ(row.fields[i], c.fields[i]) << "field " << i;
  EXPECT_EQ(row.rest, c.rest);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lines, SplitRowTest, testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TableHeaderTest, KnowsTheHeaderByItsWords) {
  EXPECT_TRUE(vibextract::isTableHeader("  t       y1      y2      V1      V2"));
  EXPECT_TRUE(vibextract::isTableHeader("t y1 y2 V1 V2 "));
  EXPECT_FALSE(vibextract::isTableHeader("t y1 y2 V1"));
  EXPECT_FALSE(vibextract::isTableHeader("t y1 y2 V1 V2 V3"));
  // V22 begins with V2, so the last word has to match whole.
  EXPECT_FALSE(vibextract::isTableHeader("t y1 y2 V1 V22"));
  EXPECT_FALSE(vibextract::isTableHeader("1 1 0.098 0.196 0 0 0 0 100"));
  EXPECT_FALSE(vibextract::isTableHeader(""));
}

// The value is digits x 10^exponent with trailing zeros moved into the exponent: 180 is 18 x 10^1
// and 0.0500 is 5 x 10^-2.
struct DecimalCase {
  const char* token;
  bool negative;
  std::uint64_t digits;
  int exponent;
};

// In "1e$10" the exponent is hexadecimal, hence 16. The last token has 23 digits but passes,
// because its four trailing zeros count only in the exponent.
const DecimalCase kDecimalCases[] = {
    {"0.267", false, 267, -3},
    {"-706.886", true, 706886, -3},
    {"180", false, 18, 1},
    {"1000.000", false, 1, 3},
    {"-0.000", false, 0, 0},  // zero has no sign
    {"0.0500", false, 5, -2},
    {"5e2", false, 5, 2},
    {"1E-5", false, 1, -5},
    {"+.5", false, 5, -1},
    {"1e$10", false, 1, 16},
    {"1234567890123456789", false, 1234567890123456789u, 0},
    {"12345678901234567890000", false, 1234567890123456789u, 4},
};

TEST(ExactDecimalTest, ReadsTheDigitsExactly) {
  for (const DecimalCase& c : kDecimalCases) {
    const std::optional<ExactDecimal> d = vibextract::exactDecimal(c.token);
    ASSERT_TRUE(d) << c.token;
    EXPECT_EQ(d->negative, c.negative) << c.token;
    EXPECT_EQ(d->digits, c.digits) << c.token;
    EXPECT_EQ(d->exponent, c.exponent) << c.token;
  }
  // This number would still fit in 64 bits; it is refused for its count of digits, as 19 is the
  // most that is kept.
  EXPECT_FALSE(vibextract::exactDecimal("12345678901234567891"));  // 20 significant digits
}

// The token must be one that exactDecimal accepts, because the optional is dereferenced unchecked.
ExactDecimal decimal(const char* token) { return *vibextract::exactDecimal(token); }

// The expected integer is value x numerator / denominator, rounded once at the end; nullopt means
// the result does not fit in 32 bits.
struct ScaleCase {
  const char* name;
  const char* value;
  const char* numerator;
  const char* denominator;
  std::optional<std::int32_t> integer;
};

// The case by its name, in test names and messages.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

// The limits are not symmetric: 2147483648 is refused while -2147483648 is taken.
const ScaleCase kScaleCases[] = {
    // 0.267 x 500 = 133.5 exactly: a half goes away from zero (a binary product of the
    // reals nearest 0.267 and 500 lies just below it).
    {"HalfUp", "0.267", "500", "1", 134},
    {"HalfDownForNegative", "-0.267", "500", "1", -134},
    {"BelowHalf", "0.2669", "500", "1", 133},
    {"LargestAtItsPixels", "-0.267", "180", "0.267", -180},
    // 0.001 x 180 / 0.360 = 0.5 exactly.
    {"ExactRatioTie", "0.001", "180", "0.360", 1},
    {"RatioBelowHalf", "0.001", "180", "0.361", 0},
    {"Zero", "0.000", "180", "0.267", 0},
    {"SmallNegativeIsZero", "-0.001", "180", "1000.000", 0},
    {"Beyond16Bits", "0.267", "1000000", "1", 267000},
    {"LargestInteger", "2147483.647", "1000", "1", 2147483647},
    {"BeyondTheIntegers", "2147483.648", "1000", "1", std::nullopt},
    {"SmallestInteger", "-2147483.648", "1000", "1", -2147483648},
    {"FarBeyond", "170141183460000000000000000000000000000.000", "1e38", "1", std::nullopt},
    {"FarBelowHalf", "0.001", "1", "1e38", 0},
    {"LargeOverLarge", "-69491122.045", "180", "529165.494e3", -24},
};

class ScaledIntegerTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledIntegerTest, RoundsTheExactProduct) {
  const ScaleCase& c = GetParam();
  EXPECT_EQ(
      vibextract::scaledInteger(decimal(c.value), decimal(c.numerator), decimal(c.denominator)),
      c.integer);
}

INSTANTIATE_TEST_SUITE_P(Values, ScaledIntegerTest, testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Rows and points count from 1, so the formulas below give an offset to which 1 is added.
TEST(PickedRowTest, TakesRowsEvenlyWithTheFirstAndTheLast) {
  // 100 rows: every row once.
  for (int k = 1; k <= 100; ++k) EXPECT_EQ(vibextract::pickedRow(k, 100, 100), k);
  EXPECT_EQ(vibextract::pickedRow(7, 42, 42), 7);
  // 101 rows: round((k - 1) * 100 / 99).
  EXPECT_EQ(vibextract::pickedRow(1, 101, 100), 1);
  EXPECT_EQ(vibextract::pickedRow(50, 101, 100), 50);  // 49.49...
  // 50 x 100 / 99 rounds to 51, plus 1 is 52; point 50 took row 50, so row 51 is skipped.
  EXPECT_EQ(vibextract::pickedRow(51, 101, 100), 52);  // 50.50...
  EXPECT_EQ(vibextract::pickedRow(100, 101, 100), 101);
  // 32768 rows into the fits' 32767: (k - 1) * 32767 / 32766 is a half at k = 16384,
  // which rounds up, so row 16384 is the one left out.
  EXPECT_EQ(vibextract::pickedRow(16383, 32768, 32767), 16383);
  // 16383 x 32767 / 32766 is 16383.5, which rounds to 16384 and gives row 16385.
  EXPECT_EQ(vibextract::pickedRow(16384, 32768, 32767), 16385);
  EXPECT_EQ(vibextract::pickedRow(32767, 32768, 32767), 32768);
  EXPECT_EQ(vibextract::pickedRow(100, 32768, 100), 32768);
  // With a single point the spacing formula would divide by zero, yet row 1 must come out.
  EXPECT_EQ(vibextract::pickedRow(1, 1, 1), 1);
}

}  // namespace
