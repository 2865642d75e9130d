// What a fitting lab reports of a least-squares polynomial with its constant term: the
// residuals' figures, R^2 and adjusted R^2, the residual standard deviation, F and its
// p-value, AIC and BIC (Gaussian likelihood), Durbin-Watson, and for each coefficient its
// standard error, t value and 95% confidence interval. All are formed in quadruple
// precision from the values and the fitted values; a figure that the data leave open
// (R^2 of values all alike, anything of a fit through every point) is empty.
#pragma once

#include <optional>
#include <vector>

#include "fitview/referencefit.h"

namespace fitview {

struct FitStatistics {
  int points = 0;
  int parameters = 0;  // the coefficients, degree + 1
  double rms = 0;      // sqrt(SSR / n), SSR the sum of squared residuals value - fitted
  double largest = 0;  // the largest |residual|
  double ssr = 0;
  // 1 - SSR / SST, SST the sum of squared deviations of the values from their mean;
  // adjusted: 1 - (n - 1) / (n - p) (1 - R^2). Empty when the values are all alike.
  std::optional<double> rSquared, adjustedRSquared;
  // sqrt(SSR / (n - p)); empty for n = p.
  std::optional<double> sd;
  // F = ((SST - SSR) / (p - 1)) / (SSR / (n - p)) and P(F(p - 1, n - p) > F); empty
  // for p = 1, n = p, SST = 0 or SSR = 0.
  std::optional<double> F, pValueF;
  // -2 ln L + 2p and -2 ln L + p ln n, ln L = -n/2 (ln(2 pi SSR / n) + 1); empty for SSR = 0.
  std::optional<double> aic, bic;
  // sum (r_i - r_(i-1))^2 / sum r_i^2 over the points in their order; empty for SSR = 0.
  std::optional<double> durbinWatson;
};

FitStatistics statisticsOf(const std::vector<Wide>& values, const std::vector<Wide>& fitted,
                           int parameters);

struct CoefficientStatistics {
  double standardError = 0;  // sd sqrt(((X^T X)^-1)_kk)
  double tValue = 0;         // coefficient / standard error
  double low = 0, high = 0;  // coefficient -+ t_0.975(n - p) standard error
};

// For each coefficient of the reference fit; empty when its rank is short or n = p.
std::vector<CoefficientStatistics> coefficientStatistics(const ReferenceFit& fit,
                                                         const FitStatistics& statistics);

// --- The summary's figures of precision ---------------------------------------------

// The digits of the reference: those of quadruple precision (113 bits) less log10 of
// cond(X), at most the 15 a double holds.
int digitsTheReferenceKeeps(double conditionX);

// The significant digits that every suite coefficient shares with the reference's:
// -log10 of the relative difference, the least over the coefficients, 0 to 15.
int digitsShared(const std::vector<double>& suite, const std::vector<Wide>& reference);

// A condition number to 3 significant digits (what its own accuracy allows), as a double.
double threeDigits(double x);

// P(T > t) for Student's t with `df` degrees of freedom, and the t with P(T > t) = tail.
Wide studentTail(Wide t, int df);
Wide studentQuantile(Wide tail, int df);

// P(F > f) for the F distribution with (d1, d2) degrees of freedom.
Wide fTail(Wide f, int d1, int d2);

}  // namespace fitview
