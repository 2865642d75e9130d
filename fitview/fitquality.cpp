/*
 * Runs the 6-byte fit in place on the caller's tables, words the faults that stop it, and supplies
 * the figure's labels and curve values. The functions share no state.
 */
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
  // Both callbacks ignore the values handed to them.
  fit::assembleNormalEquations(
      tables, [](Real6) {}, [](Real6) {});
  // Overwrites normalMatrix and rhs, so another fit needs them assembled again first.
  fit::eliminate(tables);
  fit::backSubstitute(tables);
  // coef counts from 1: degree 1 gives N = 2 and copies coef[1] and coef[2] to indices 0 and 1.
  return std::vector<Real6>(tables.coef.begin() + 1, tables.coef.begin() + 1 + N);
}

FigureLabels figureLabels(const std::string& dataFile, const std::optional<std::string>& x,
                          const std::optional<std::string>& y) {
  const std::size_t slash = dataFile.find_last_of('/');
  const std::string base = slash == std::string::npos ? dataFile : dataFile.substr(slash + 1);
  std::string value = "value";
  if (base == "danV1.txt") value = "V1 (m/s)";
  if (base == "danV2.txt") value = "V2 (m/s)";
  FigureLabels labels{x.value_or("t (s)"), y.value_or(value), "residual"};
  // The last " (" counts: "speed (rms) (m/s)" gives "residual (m/s)".
  const std::size_t unit = labels.y.rfind(" (");
  if (unit != std::string::npos && labels.y.back() == ')') labels.residual += labels.y.substr(unit);
  return labels;
}

double polynomialAt(const std::vector<double>& coefficients, double t) {
  double value = 0;
  // Highest power first: {1, 2, 3} at t = 2 goes 3, 8, 17. No coefficients give 0.
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * t + *c;
  return value;
}

}  // namespace fitview
