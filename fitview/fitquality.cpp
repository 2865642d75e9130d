#include "fitview/fitquality.h"

#include <cmath>

namespace fitview {

double exactValue(Real6 x) {
  if (x.isZero()) return 0;
  // value = significand * 2^(exponent - bias - 39)
  const double magnitude = std::ldexp(static_cast<double>(x.significand()),
                                      x.exponent() - Real6::kBias - (Real6::kSignificandBits - 1));
  return x.isNegative() ? -magnitude : magnitude;
}

std::vector<Real6> suiteFit(fit::FitTables& tables) {
  const int N = tables.degree + 1;
  fit::assembleNormalEquations(
      tables, [](Real6) {}, [](Real6) {});
  fit::eliminate(tables);
  fit::backSubstitute(tables);
  return std::vector<Real6>(tables.coef.begin() + 1, tables.coef.begin() + 1 + N);
}

double polynomialAt(const std::vector<double>& coefficients, double t) {
  double value = 0;
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * t + *c;
  return value;
}

}  // namespace fitview
