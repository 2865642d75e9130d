// A 6-byte real as the double it is, exactly: its 40 significant bits and its binary
// exponent (-167 to 87) always fit a double.
#pragma once

#include <cmath>

#include "numtext/real6.h"

namespace numtext {

// The value of a 6-byte real, exactly.
inline double exactDouble(Real6 x) {
  if (x.isZero()) return 0;
  // significand * 2^(e - 129 - 39)
  const double magnitude = std::ldexp(static_cast<double>(x.significand()), x.exponent() - 168);
  return x.isNegative() ? -magnitude : magnitude;
}

}  // namespace numtext
