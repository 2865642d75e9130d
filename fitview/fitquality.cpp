#include "fitview/fitquality.h"

#include <cmath>

#include "numtext/runstop.h"

namespace fitview {

std::string suiteFitStopWords(int degree, numtext::Fault code) {
  std::string why;
  switch (code) {
    case numtext::Fault::divisionByZero:
      why = "a zero pivot in the elimination (200): the 6-byte normal equations are singular";
      break;
    case numtext::Fault::overflow:
      why = "a power, sum or product beyond the 6-byte range of about 1.7e38 (205)";
      break;
    default:
      why = numtext::faultCauseText(code);
  }
  return "the suite's fit in 6-byte reals of degree " + std::to_string(degree) +
         " stopped, as the fit programs would: " + why;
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
