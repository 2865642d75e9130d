// The standard functions of Real6: each gives the Real6 nearest the exact value, with the
// special values and faults of the system (a fault stops the run naming the call site).
#pragma once

#include "numtext/place.h"
#include "numtext/real6.h"

namespace numtext {

// The core forms report a fault through `fault` instead of stopping the run.
Real6 squareRoot(Real6 x, Fault& fault);
Real6 sine(Real6 x);
Real6 naturalLog(Real6 x, Fault& fault);
Real6 exponential(Real6 x, Fault& fault);

// x < 0 is an invalid operation (207); sqrt(0) = 0.
Real6 sqrt(Real6 x, SourcePlace where = SourcePlace::current());
// The same, with the explanation of its stop (runstop.h).
inline Real6 sqrt(Real6 x, const Explain& why, SourcePlace where = SourcePlace::current()) {
  Fault fault = Fault::none;
  const Real6 result = squareRoot(x, fault);
  if (fault != Fault::none) [[unlikely]]
    faultStop(fault, why, where);
  return result;
}
// |x| < 2^-21 gives x itself.
Real6 sin(Real6 x);
// x <= 0 is an invalid operation (207); a result of magnitude below 2^-26 is 0.
Real6 ln(Real6 x, SourcePlace where = SourcePlace::current());
// exp(0) = 1; exp(x) for -127 ln 2 <= x < 0 is 1 / exp(|x|) by Real6 division; above
// 127 ln 2 an overflow (205); below -127 ln 2 the nearest Real6, so 0 once e^x is below
// the smallest magnitude.
Real6 exp(Real6 x, SourcePlace where = SourcePlace::current());

}  // namespace numtext
