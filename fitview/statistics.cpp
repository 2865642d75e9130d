/*
 * Turns values and fitted values into the figures of a fit, and the reference fit's covariance
 * factor into errors and intervals for its coefficients. statisticsOf sums the residuals and takes
 * the F probability from fTail; its result then goes to coefficientStatistics, which needs its
 * counts and sd. Both tail functions rest on incompleteBeta, which joins betaFraction to lnGamma,
 * and studentQuantile inverts studentTail by bisection. Sums and series run in Wide, and nothing
 * is kept between calls.
 */
#include "fitview/statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace fitview {

namespace {

using numtext::wide::expOf;
using numtext::wide::logOf;

Wide magnitude(Wide x) { return x < 0 ? -x : x; }

// pi to quadruple precision: the nearest double, then the rest.
const Wide kPiWide = Wide(3.141592653589793) + Wide(1.2246467991473532e-16);

Wide squareRoot(Wide x) {
  // Zero must leave here: the start r would be 0 and the first step would divide 0 by 0.
  if (x <= 0) return 0;
  // Newton's steps from the double root: each doubles the digits.
  Wide r = std::sqrt(static_cast<double>(x));
  // The start is right to about 53 bits, the first step gives about 106, the second the full 113.
  for (int i = 0; i < 3; ++i) r = (r + x / r) / 2;
  return r;
}

// ln Gamma(x), x > 0: moved up to 30 or more by Gamma(x + 1) = x Gamma(x), then Stirling's
// series, whose terms beyond those below are under 1e-33 there.
Wide lnGamma(Wide x) {
  // The factors are gathered so that one logarithm takes them all off at the end: x = 28.5 gives
  // product 28.5 * 29.5 = 840.75 and x = 30.5.
  Wide product = 1;
  while (x < 30) {
    product *= x;
    x += 1;
  }
  const Wide inverse = Wide(1) / x;
  const Wide inverse2 = inverse * inverse;
  // Bernoulli terms B_2k / (2k (2k - 1) x^(2k - 1)), k = 1..10.
  constexpr double kTerms[][2] = {{1, 12},         {-1, 360},        {1, 1260}, {-1, 1680},
                                  {1, 1188},       {-691, 360360},   {1, 156},  {-3617, 122400},
                                  {43867, 244188}, {-174611, 125400}};
  Wide series = 0;
  Wide power = inverse;
  for (const auto& term : kTerms) {
    // Both numbers are widened before the division, since a quotient such as 1/12 formed in double
    // would hold only 53 bits.
    series += Wide(term[0]) / Wide(term[1]) * power;
    power *= inverse2;
  }
  return (x - Wide(0.5)) * logOf(x) - x + logOf(2 * kPiWide) / 2 + series - logOf(product);
}

// The continued fraction of I_x(a, b) (modified Lentz), for x below (a + 1) / (a + b + 2).
Wide betaFraction(Wide a, Wide b, Wide x) {
  // Stands in for a c or d that comes out as 0, so that the next division stays finite.
  const Wide tiny = Wide(1e-300);
  const Wide epsilon = Wide(std::ldexp(1.0, -112));
  Wide c = 1;
  Wide d = 1 - (a + b) * x / (a + 1);
  if (magnitude(d) < tiny) d = tiny;
  d = 1 / d;
  Wide h = d;
  for (int m = 1; m < 100000; ++m) {
    const Wide m2 = 2 * m;
    // Each pass takes an even and an odd term of the fraction, and convergence is judged after the
    // odd one. For b = 1 the first even coefficient is 0, h stays as it is and the loop ends in
    // its first pass.
    Wide coefficient = m * (b - m) * x / ((a + m2 - 1) * (a + m2));
    d = 1 + coefficient * d;
    if (magnitude(d) < tiny) d = tiny;
    c = 1 + coefficient / c;
    if (magnitude(c) < tiny) c = tiny;
    d = 1 / d;
    h *= d * c;
    coefficient = -(a + m) * (a + b + m) * x / ((a + m2) * (a + m2 + 1));
    d = 1 + coefficient * d;
    if (magnitude(d) < tiny) d = tiny;
    c = 1 + coefficient / c;
    if (magnitude(c) < tiny) c = tiny;
    d = 1 / d;
    const Wide delta = d * c;
    h *= delta;
    if (magnitude(delta - 1) < epsilon) break;
  }
  return h;
}

// The regularised incomplete beta function I_x(a, b), with y = 1 - x given apart so that
// neither loses digits.
Wide incompleteBeta(Wide a, Wide b, Wide x, Wide y) {
  // The ends return before logOf could meet a 0.
  if (x <= 0) return 0;
  if (y <= 0) return 1;
  const Wide front = expOf(a * logOf(x) + b * logOf(y) + lnGamma(a + b) - lnGamma(a) - lnGamma(b));
  // The test is betaFraction's bound multiplied out. Beyond it I_x(a, b) = 1 - I_y(b, a) is used,
  // front being the same for both: a = b = 1, x = 0.75 gives 3 < 2, false, so 1 - 0.25.
  if (x * (a + b + 2) < a + 1) return front * betaFraction(a, b, x) / a;
  return 1 - front * betaFraction(b, a, y) / b;
}

}  // namespace

Wide studentTail(Wide t, int df) {
  const Wide nu = df;
  const Wide t2 = t * t;
  const Wide half =
      Wide(1) / 2 * incompleteBeta(nu / 2, Wide(1) / 2, nu / (nu + t2), t2 / (nu + t2));
  return t >= 0 ? half : 1 - half;
}

// Expects a tail above 0 and at most 1/2, as P(T > 0) = 1/2 is the largest the bracket holds.
Wide studentQuantile(Wide tail, int df) {
  // Bisection on t over [0, high], P(T > t) falling in t.
  Wide high = 2;
  while (studentTail(high, df) > tail) high *= 2;
  Wide low = 0;
  for (int i = 0; i < 128 && high - low > Wide(std::ldexp(1.0, -112)) * high; ++i) {
    const Wide middle = (low + high) / 2;
    (studentTail(middle, df) > tail ? low : high) = middle;
  }
  return (low + high) / 2;
}

Wide fTail(Wide f, int d1, int d2) {
  const Wide a = Wide(d2) / 2, b = Wide(d1) / 2;
  const Wide denominator = Wide(d2) + Wide(d1) * f;
  // For f = 3 and d1 = d2 = 2 the denominator is 8, x = 2/8, and I_x(1, 1) = x gives 1/4.
  return incompleteBeta(a, b, Wide(d2) / denominator, Wide(d1) * f / denominator);
}

// Both vectors must be of one length, not empty, and in the order of the points, on which
// Durbin-Watson depends.
FitStatistics statisticsOf(const std::vector<Wide>& values, const std::vector<Wide>& fitted,
                           int parameters) {
  FitStatistics s;
  const std::size_t n = values.size();
  s.points = static_cast<int>(n);
  s.parameters = parameters;
  Wide mean = 0;
  for (const Wide& v : values) mean += v;
  mean /= Wide(n);
  Wide ssr = 0, sst = 0, differences = 0, largest = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Wide residual = values[i] - fitted[i];
    ssr += residual * residual;
    sst += (values[i] - mean) * (values[i] - mean);
    largest = std::max(largest, magnitude(residual));
    if (i > 0) {
      const Wide step = residual - (values[i - 1] - fitted[i - 1]);
      differences += step * step;
    }
  }
  const Wide nWide = Wide(s.points);
  const int dfResidual = s.points - parameters;
  const int dfModel = parameters - 1;
  s.ssr = static_cast<double>(ssr);
  s.rms = static_cast<double>(squareRoot(ssr / nWide));
  s.largest = static_cast<double>(largest);
  if (sst > 0) {
    const Wide r2 = 1 - ssr / sst;
    s.rSquared = static_cast<double>(r2);
    if (dfResidual > 0) {
      s.adjustedRSquared = static_cast<double>(1 - (nWide - 1) / Wide(dfResidual) * (ssr / sst));
    }
  }
  if (dfResidual > 0) s.sd = static_cast<double>(squareRoot(ssr / Wide(dfResidual)));
  if (ssr > 0) {
    // The likelihood is taken at the variance SSR / n, so AIC and BIC differ only in their
    // penalty.
    const Wide lnLikelihood = -nWide / 2 * (logOf(2 * kPiWide * ssr / nWide) + 1);
    s.aic = static_cast<double>(-2 * lnLikelihood + 2 * Wide(parameters));
    s.bic = static_cast<double>(-2 * lnLikelihood + Wide(parameters) * logOf(nWide));
    s.durbinWatson = static_cast<double>(differences / ssr);
    if (dfModel > 0 && dfResidual > 0 && sst > 0) {
      const Wide F = ((sst - ssr) / Wide(dfModel)) / (ssr / Wide(dfResidual));
      s.F = static_cast<double>(F);
      s.pValueF = static_cast<double>(fTail(F, dfModel, dfResidual));
    }
  }
  return s;
}

std::vector<CoefficientStatistics> coefficientStatistics(const ReferenceFit& fit,
                                                         const FitStatistics& statistics) {
  std::vector<CoefficientStatistics> result;
  const int dfResidual = statistics.points - statistics.parameters;
  if (fit.covarianceFactor.empty() || dfResidual <= 0) return result;
  // Filled here, because statisticsOf sets sd whenever n > p.
  const Wide sd = Wide(*statistics.sd);
  // 2.5% in each tail leaves 95% between; 1/40 is divided in Wide because 0.025 is not exact in
  // double.
  const Wide quantile = studentQuantile(Wide(1) / 40, dfResidual);
  for (std::size_t k = 0; k < fit.covarianceFactor.size(); ++k) {
    // The sum of squares of row k is the k-th diagonal element of W W^T.
    Wide squares = 0;
    for (const Wide& w : fit.covarianceFactor[k]) squares += w * w;
    const Wide error = sd * squareRoot(squares);
    const Wide c = fit.wideCoefficients[k];
    CoefficientStatistics e;
    e.standardError = static_cast<double>(error);
    e.tValue = error > 0 ? static_cast<double>(c / error) : 0;
    e.low = static_cast<double>(c - quantile * error);
    e.high = static_cast<double>(c + quantile * error);
    result.push_back(e);
  }
  return result;
}

int digitsTheReferenceKeeps(double conditionX) {
  if (!std::isfinite(conditionX)) return 0;
  // A condition of 1e25 gives 34.02 - 25 = 9.02, so 9 digits.
  const double digits = -std::log10(std::ldexp(1.0, -113) * conditionX);
  return static_cast<int>(std::clamp(std::floor(digits), 0.0, 15.0));
}

int digitsShared(const std::vector<double>& suite, const std::vector<Wide>& reference) {
  double least = 15;
  for (std::size_t k = 0; k < suite.size(); ++k) {
    const Wide difference = Wide(suite[k]) - reference[k];
    // Equal values limit nothing, and their log10(0) must not be formed. Otherwise 1.002 against 1
    // gives 2.7, so 2 digits.
    if (difference == 0) continue;
    if (reference[k] == 0) return 0;
    const double relative = std::fabs(static_cast<double>(difference / reference[k]));
    least = std::min(least, -std::log10(relative));
  }
  return static_cast<int>(std::clamp(std::floor(least), 0.0, 15.0));
}

double threeDigits(double x) {
  if (!std::isfinite(x)) return x;
  char text[40];
  std::snprintf(text, sizeof text, "%.3g", x);
  return std::strtod(text, nullptr);
}

}  // namespace fitview
