// The two fits that fitview puts side by side, and the figures that say how good a fit is:
// the suite's own fit (the fit programs' normal equations and elimination in Real6), a
// reference fit in double by a well-kept least-squares solver, their residuals, and the
// condition number of the normal matrix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fit/normalequations.h"
#include "numtext/real6.h"

namespace fitview {

using numtext::Real6;

// The suite's fit of `tables` (its points, pointCount and degree set, nothing else formed
// yet): every entry of the normal equations in the order of the fit programs' dialogue,
// then the elimination and the back substitution. Returns coef[1..degree + 1] as
// coefficients of t^0..t^degree. A fault of the arithmetic stops the run, as in the fit
// programs.
std::vector<Real6> suiteFit(fit::FitTables& tables);

// Why the suite's fit of `degree` stopped, for a fault of its arithmetic (after the name
// of the data).
std::string suiteFitStopWords(int degree);

// A polynomial with coefficients of t^0, t^1, ..., evaluated in double by Horner's rule.
double polynomialAt(const std::vector<double>& coefficients, double t);

// The least-squares polynomial in double, solved on s = (t - center) / halfWidth, which
// maps the times onto [-1, 1], by column-pivoting Householder QR; the coefficients in t
// are those of the same polynomial, expanded in quadruple precision.
struct ReferenceFit {
  double center = 0;
  double halfWidth = 1;
  std::vector<double> mapped;        // coefficients of s^0..s^degree, as solved
  std::vector<double> coefficients;  // coefficients of t^0..t^degree
  int rank = 0;                      // the rank that the QR found (degree + 1 when full)

  // The polynomial at t, from its solved form in s.
  double at(double t) const;
};

ReferenceFit referenceFit(const std::vector<double>& t, const std::vector<double>& v, int degree);

// How well fitted values follow the values: residual = value - fitted, its root mean
// square and largest magnitude, and R^2 = 1 - (sum of squared residuals) / (sum of squared
// deviations of the values from their mean); R^2 is NaN when every value is the same.
struct Quality {
  double rms = 0;
  double largest = 0;
  double rSquared = 0;
};

Quality quality(const std::vector<double>& values, const std::vector<double>& fitted);

// The 2-norm condition number of the normal matrix sum t_i^(row + col) (rows and columns
// 0..degree), as the square of that of the matrix of powers t_i^col, whose singular values
// are found in long double (the normal matrix itself would lose its smallest ones);
// infinite when the smallest is lost in the rounding of the largest (above about 1e35):
// the powers are then linearly dependent, or nearly so.
double normalMatrixCondition(const std::vector<double>& t, int degree);

}  // namespace fitview
