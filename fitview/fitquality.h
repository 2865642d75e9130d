// The suite's own fit as fitview runs it: the fit programs' normal equations and
// elimination in Real6, and its polynomial in double.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fit/normalequations.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"

namespace fitview {

using numtext::Real6;

// The suite's fit of `tables` (its points, pointCount and degree set, nothing else formed
// yet): the normal equations as the fit programs' dialogue assembles them, then the elimination and
// the back substitution. Returns coef[1..degree + 1] as coefficients of t^0..t^degree. A fault of
// the arithmetic stops the run, as in the fit programs.
std::vector<Real6> suiteFit(fit::FitTables& tables);

// Why the suite's fit of `degree` stopped, in plain words, for a fault of its arithmetic
// (after the name of the data): "the suite's fit in 6-byte reals of degree 1 stopped, as
// the fit programs would: a zero pivot in the elimination (200): ...".
std::string suiteFitStopWords(int degree, numtext::Fault code);

// The axis labels of fitview's figure: those given, else the run's names for vibextract's
// data files (danV1.txt: "V1 (m/s)", danV2.txt: "V2 (m/s)", in any folder), else "t (s)"
// and "value"; the residuals' label is "residual" with the unit of the values, where the
// value label ends in one, as "V1 (m/s)" does.
struct FigureLabels {
  std::string x, y, residual;
};
FigureLabels figureLabels(const std::string& dataFile, const std::optional<std::string>& x,
                          const std::optional<std::string>& y);

// A polynomial with coefficients of t^0, t^1, ..., evaluated in double by Horner's rule.
double polynomialAt(const std::vector<double>& coefficients, double t);

}  // namespace fitview
