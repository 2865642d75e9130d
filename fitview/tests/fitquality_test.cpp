// The pieces of fitview's two fits: the reference fit on data of known polynomials
// (Wampler's exact sets among them), the statistics, the distributions and the condition
// number on cases worked by hand.
#include "fitview/fitquality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fitview/referencefit.h"
#include "fitview/statistics.h"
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
  double tolerance;  // on each coefficient, relative to the largest term it makes
};

void PrintTo(const PolynomialCase& c, std::ostream* os) { *os << c.name; }

class ReferenceFitTest : public testing::TestWithParam<PolynomialCase> {};

using fitview::Wide;

TEST_P(ReferenceFitTest, GivesBackThePolynomial) {
  const PolynomialCase& c = GetParam();
  std::vector<Wide> t, v;
  for (int i = 0; i < c.points; ++i) {
    t.push_back(c.from + (c.to - c.from) * i / (c.points - 1));
    Wide value = 0;
    for (auto k = c.coefficients.rbegin(); k != c.coefficients.rend(); ++k) {
      value = value * t.back() + Wide(*k);
    }
    v.push_back(value);
  }
  const int degree = static_cast<int>(c.coefficients.size()) - 1;
  const fitview::ReferenceFit fit = fitview::referenceFit(t, v, degree);
  EXPECT_EQ(fit.rank, degree + 1);
  ASSERT_EQ(fit.coefficients.size(), c.coefficients.size());
  const double reach = std::max(std::fabs(c.from), std::fabs(c.to));
  for (std::size_t k = 0; k < c.coefficients.size(); ++k) {
    const double term = std::max(std::fabs(c.coefficients[k]), 1e-300);
    EXPECT_NEAR(fit.coefficients[k], c.coefficients[k], c.tolerance * term)
        << "t^" << k << ", times reaching " << reach;
  }
  Wide largest = 0;
  for (const Wide& value : v) largest = std::max(largest, value < 0 ? -value : value);
  for (std::size_t i = 0; i < t.size(); ++i) {
    EXPECT_NEAR(static_cast<double>(fit.at(t[i])), static_cast<double>(v[i]),
                1e-15 * static_cast<double>(largest));
  }
}

std::vector<double> ones(int n) { return std::vector<double>(n, 1.0); }

INSTANTIATE_TEST_SUITE_P(
    Polynomials, ReferenceFitTest,
    testing::Values(PolynomialCase{"line", {1, 2}, 0, 2, 3, 1e-15},
                    PolynomialCase{"cubic", {0.5, -1, 0.25, 3}, 0, 1.884, 101, 1e-15},
                    PolynomialCase{"negativeTimes", {2, 0.5, -1}, -3, 1, 17, 1e-15},
                    PolynomialCase{"farFromZero", {-7, 0.001, 3e-7}, 1000, 1010, 40, 1e-14},
                    PolynomialCase{"degree15", ones(16), 0, 1.884, 101, 1e-14},
                    PolynomialCase{"degree15Exact", ones(16), -1, 1, 16, 1e-14}),
    [](const testing::TestParamInfo<PolynomialCase>& info) { return info.param.name; });

TEST(ReferenceFit, TooFewDistinctTimesGiveALowerRank) {
  const fitview::ReferenceFit fit = fitview::referenceFit({1, 1, 2, 2}, {0, 0, 1, 1}, 2);
  EXPECT_EQ(fit.rank, 2);
  EXPECT_NEAR(static_cast<double>(fit.at(1)), 0, 1e-15);
  EXPECT_NEAR(static_cast<double>(fit.at(2)), 1, 1e-15);
  EXPECT_TRUE(std::isinf(fit.conditionX));
  EXPECT_TRUE(fit.covarianceFactor.empty());
}

TEST(ReferenceFit, AllTimesAlikeFitTheMean) {
  const fitview::ReferenceFit fit = fitview::referenceFit({3, 3, 3}, {1, 2, 6}, 0);
  EXPECT_EQ(fit.rank, 1);
  EXPECT_NEAR(fit.coefficients[0], 3, 1e-15);
}

// Wampler's first two sets: x = 0..20 and an exact polynomial of degree 5, whose
// coefficients are the certified values; every digit of a double is to be right.
TEST(ReferenceFit, GivesTheExactPolynomialsOfWamplersSets) {
  for (const double ratio : {1.0, 0.1}) {
    std::vector<Wide> x, y;
    std::vector<double> certified;
    double c = 1;
    for (int k = 0; k <= 5; ++k, c *= ratio) certified.push_back(c);
    for (int i = 0; i <= 20; ++i) {
      x.push_back(i);
      // 1 + r x + ... + r^5 x^5, exact in quadruple precision for r = 1; for r = 0.1 the
      // value of the decimal text, as the data file gives it.
      Wide value = 0, term = 1;
      for (int k = 0; k <= 5; ++k, term *= Wide(i)) {
        value += ratio == 1 ? term : term / (Wide(1) * std::pow(10.0, k));
      }
      y.push_back(value);
    }
    const fitview::ReferenceFit fit = fitview::referenceFit(x, y, 5);
    for (int k = 0; k <= 5; ++k) {
      EXPECT_NEAR(fit.coefficients[k], certified[k], 1e-15 * certified[k])
          << "ratio " << ratio << ", t^" << k;
    }
  }
}

TEST(Statistics, WorkedByHand) {
  // Residuals 1, -1, 0, 2: rms sqrt(6 / 4), largest 2; the values 1, 2, 3, 6 have mean 3
  // and squared deviations 4 + 1 + 0 + 9 = 14, so R^2 = 1 - 6 / 14; with 2 coefficients,
  // sd = sqrt(6 / 2), adjusted R^2 = 1 - 3 / 2 (6 / 14); Durbin-Watson (4 + 1 + 4) / 6.
  const fitview::FitStatistics s = fitview::statisticsOf({1, 2, 3, 6}, {0, 3, 3, 4}, 2);
  EXPECT_DOUBLE_EQ(s.rms, std::sqrt(1.5));
  EXPECT_EQ(s.largest, 2);
  EXPECT_DOUBLE_EQ(*s.rSquared, 1 - 6.0 / 14);
  EXPECT_DOUBLE_EQ(*s.adjustedRSquared, 1 - 1.5 * 6.0 / 14);
  EXPECT_DOUBLE_EQ(*s.sd, std::sqrt(3.0));
  EXPECT_DOUBLE_EQ(*s.durbinWatson, 9.0 / 6);
  // F = ((14 - 6) / 1) / (6 / 2).
  EXPECT_DOUBLE_EQ(*s.F, 8.0 / 3);
}

TEST(Statistics, ValuesAllAlikeLeaveRSquaredOpen) {
  const fitview::FitStatistics s = fitview::statisticsOf({2, 2}, {2, 2}, 1);
  EXPECT_EQ(s.rms, 0);
  EXPECT_FALSE(s.rSquared);
  EXPECT_FALSE(s.durbinWatson);
  EXPECT_FALSE(s.aic);
}

// The distributions against values worked by hand: with 1 degree of freedom t is Cauchy,
// P(T > 1) = 1/4; with 2, P(T > t) = (1 - t / sqrt(2 + t^2)) / 2; F(2, 2) has
// P(F > f) = 1 / (1 + f).
TEST(Statistics, Distributions) {
  EXPECT_NEAR(static_cast<double>(fitview::studentTail(1, 1)), 0.25, 1e-16);
  EXPECT_NEAR(static_cast<double>(fitview::studentTail(3, 2)), (1 - 3 / std::sqrt(11.0)) / 2,
              1e-16);
  EXPECT_NEAR(static_cast<double>(fitview::studentQuantile(0.25, 1)), 1, 1e-15);
  EXPECT_NEAR(static_cast<double>(fitview::fTail(3, 2, 2)), 0.25, 1e-16);
  // The 97.5% point of t with 10 degrees of freedom, to the digits of the tables.
  EXPECT_NEAR(static_cast<double>(fitview::studentQuantile(0.025, 10)), 2.228138851986274, 1e-14);
}

TEST(FigureLabels, TheRunsNamesTheDefaultsAndTheOptions) {
  struct Case {
    const char* file;
    std::optional<std::string> x, y;
    const char *wantX, *wantY, *wantResidual;
  };
  const Case cases[] = {
      {"danV1.txt", {}, {}, "t (s)", "V1 (m/s)", "residual (m/s)"},
      {"run/danV2.txt", {}, {}, "t (s)", "V2 (m/s)", "residual (m/s)"},
      {"points.txt", {}, {}, "t (s)", "value", "residual"},
      {"danV1.txt", "x (cm)", "force (N)", "x (cm)", "force (N)", "residual (N)"},
      {"d.txt", {}, "height", "t (s)", "height", "residual"},
  };
  for (const Case& c : cases) {
    const fitview::FigureLabels labels = fitview::figureLabels(c.file, c.x, c.y);
    EXPECT_EQ(labels.x, c.wantX) << c.file;
    EXPECT_EQ(labels.y, c.wantY) << c.file;
    EXPECT_EQ(labels.residual, c.wantResidual) << c.file;
  }
}

TEST(Condition, OfTheMatrixOfPowers) {
  // t = 0, 1, degree 1: X^T X = (2 1; 1 1) has the eigenvalues (3 +- sqrt 5) / 2, and
  // cond(X) is the root of their ratio.
  const auto conditionOf = [](std::vector<Wide> t, int degree) {
    return fitview::referenceFit(t, std::vector<Wide>(t.size(), Wide(1)), degree).conditionX;
  };
  EXPECT_NEAR(conditionOf({0, 1}, 1), std::sqrt((3 + std::sqrt(5.0)) / (3 - std::sqrt(5.0))),
              1e-14);
  EXPECT_NEAR(conditionOf({0.5, 7}, 0), 1, 1e-15);
  // t = 0, 2, 4, degree 2: X^T X = (3 6 20; 6 20 72; 20 72 272), whose condition number
  // numpy gives as 642.1474928225801.
  EXPECT_NEAR(conditionOf({0, 2, 4}, 2), std::sqrt(642.1474928225801), 1e-10);
}

}  // namespace
