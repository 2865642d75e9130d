// The reference fit of fitview, of certified accuracy: the least-squares polynomial of the
// points as the data file writes them (read at full precision), solved in quadruple
// precision by a QR factorisation in double with iterative refinement of the residual,
// and written in powers of t in the same precision. With it: the coefficients' covariance
// (up to the residual variance) and the condition number of the matrix of powers.
#pragma once

#include <vector>

#include "numtext/widefloat.h"

namespace fitview {

using Wide = numtext::wide::Quad;

struct ReferenceFit {
  // The times are mapped onto [-1, 1], s = (t - center) / halfWidth, for the solving.
  Wide center = 0;
  Wide halfWidth = 1;
  std::vector<Wide> mapped;            // coefficients of s^0..s^degree, as solved
  std::vector<Wide> wideCoefficients;  // coefficients of t^0..t^degree
  std::vector<double> coefficients;    // the same, each rounded to the nearest double
  int rank = 0;                        // the rank that the QR found (degree + 1 when full)
  int refinements = 0;                 // the refinement steps taken
  // (X^T X)^-1 = W W^T for the matrix of powers X (X[i][k] = t_i^k), row k of W for the
  // coefficient of t^k; empty when the rank is short.
  std::vector<std::vector<Wide>> covarianceFactor;
  // The 2-norm condition number of X; infinite when the rank is short.
  double conditionX = 0;

  // The polynomial at t, from its solved form in s.
  Wide at(Wide t) const;
};

// The fit of degree `degree` to the points (t[i], v[i]); at least one point.
ReferenceFit referenceFit(const std::vector<Wide>& t, const std::vector<Wide>& v, int degree);

}  // namespace fitview
