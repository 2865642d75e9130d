// The suite's own fit as fitview runs it: the fit programs' normal equations and
// elimination in Real6, and its polynomial in double.
#pragma once

#include <cstdint>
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

// A polynomial with coefficients of t^0, t^1, ..., evaluated in double by Horner's rule.
double polynomialAt(const std::vector<double>& coefficients, double t);

}  // namespace fitview
