// The pieces of fitview's two fits: the reference fit
// on data of a known polynomial, the quality figures and the condition number on cases
// worked by hand.
#include "fitview/fitquality.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "numtext/tokens.h"

namespace {

using numtext::Real6;

// Points of a known polynomial: the reference fit gives it back, in t, also at degree 15
// and on an interval far from 0, where the powers of t alone would be hopeless in double.
struct PolynomialCase {
  const char* name;
  std::vector<double> coefficients;  // of t^0, t^1, ...
  double from, to;                   // the times, evenly spaced
  int points;
  double tolerance;  // on each value at the points, relative to the largest value
};

void PrintTo(const PolynomialCase& c, std::ostream* os) { *os << c.name; }

class ReferenceFitTest : public testing::TestWithParam<PolynomialCase> {};

TEST_P(ReferenceFitTest, GivesBackThePolynomial) {
  const PolynomialCase& c = GetParam();
  std::vector<double> t, v;
  double largest = 0;
  for (int i = 0; i < c.points; ++i) {
    t.push_back(c.from + (c.to - c.from) * i / (c.points - 1));
    v.push_back(fitview::polynomialAt(c.coefficients, t.back()));
    largest = std::max(largest, std::fabs(v.back()));
  }
  const int degree = static_cast<int>(c.coefficients.size()) - 1;
  const fitview::ReferenceFit fit = fitview::referenceFit(t, v, degree);
  EXPECT_EQ(fit.rank, degree + 1);
  ASSERT_EQ(fit.coefficients.size(), c.coefficients.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_NEAR(fit.at(t[i]), v[i], c.tolerance * largest) << "t = " << t[i];
    EXPECT_NEAR(fitview::polynomialAt(fit.coefficients, t[i]), v[i], c.tolerance * largest * 1e3)
        << "from the coefficients in t, t = " << t[i];
  }
}

std::vector<double> ones(int n) { return std::vector<double>(n, 1.0); }

INSTANTIATE_TEST_SUITE_P(
    Polynomials, ReferenceFitTest,
    testing::Values(PolynomialCase{"line", {1, 2}, 0, 2, 3, 1e-15},
                    PolynomialCase{"cubic", {0.5, -1, 0.25, 3}, 0, 1.884, 101, 1e-14},
                    PolynomialCase{"negativeTimes", {2, 0, -1}, -3, 1, 17, 1e-14},
                    PolynomialCase{"farFromZero", {-7, 0.001, 3e-7}, 1000, 1010, 40, 1e-12},
                    PolynomialCase{"degree15", ones(16), 0, 1.884, 101, 1e-12},
                    PolynomialCase{"degree15Exact", ones(16), -1, 1, 16, 1e-12}),
    [](const testing::TestParamInfo<PolynomialCase>& info) { return info.param.name; });

TEST(ReferenceFit, TooFewDistinctTimesGiveALowerRank) {
  const fitview::ReferenceFit fit = fitview::referenceFit({1, 1, 2, 2}, {0, 0, 1, 1}, 2);
  EXPECT_EQ(fit.rank, 2);
  EXPECT_NEAR(fit.at(1), 0, 1e-15);
  EXPECT_NEAR(fit.at(2), 1, 1e-15);
}

TEST(ReferenceFit, AllTimesAlikeFitTheMean) {
  const fitview::ReferenceFit fit = fitview::referenceFit({3, 3, 3}, {1, 2, 6}, 0);
  EXPECT_EQ(fit.rank, 1);
  EXPECT_NEAR(fit.coefficients[0], 3, 1e-15);
}

TEST(Quality, WorkedByHand) {
  // Residuals 1, -1, 0, 2: rms sqrt(6 / 4), largest 2; the values 1, 2, 3, 6 have mean 3
  // and squared deviations 4 + 1 + 0 + 9 = 14, so R^2 = 1 - 6 / 14.
  const fitview::Quality q = fitview::quality({1, 2, 3, 6}, {0, 3, 3, 4});
  EXPECT_DOUBLE_EQ(q.rms, std::sqrt(1.5));
  EXPECT_EQ(q.largest, 2);
  EXPECT_DOUBLE_EQ(q.rSquared, 1 - 6.0 / 14);
}

TEST(Quality, ValuesAllAlikeHaveNoRSquared) {
  const fitview::Quality q = fitview::quality({2, 2}, {2, 2});
  EXPECT_EQ(q.rms, 0);
  EXPECT_TRUE(std::isnan(q.rSquared));
}

TEST(Condition, OfTheNormalMatrix) {
  // t = 0, 1, degree 1: the normal matrix (2 1; 1 1) has the eigenvalues (3 +- sqrt 5) / 2.
  EXPECT_NEAR(fitview::normalMatrixCondition({0, 1}, 1),
              (3 + std::sqrt(5.0)) / (3 - std::sqrt(5.0)), 1e-12);
  // Degree 0: a 1 x 1 matrix.
  EXPECT_EQ(fitview::normalMatrixCondition({0.5, 7}, 0), 1);
  // t = 0, 2, 4, degree 2: the normal matrix (3 6 20; 6 20 72; 20 72 272), whose
  // condition number numpy gives as 642.1474928225801.
  EXPECT_NEAR(fitview::normalMatrixCondition({0, 2, 4}, 2), 642.1474928225801, 1e-9);
  // Powers that are linearly dependent: two distinct times for degree 2.
  EXPECT_TRUE(std::isinf(fitview::normalMatrixCondition({1, 1, 2}, 2)));
}

}  // namespace
