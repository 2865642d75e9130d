// The wider floating types behind the standard functions, chosen per target.
//
// On x86-64, long double carries 64 bits and quadruple precision (113 bits) comes from
// GCC's quadmath library. In WebAssembly, long double itself is quadruple precision (done
// in software) and there is no quadmath library; its C library computes sinl to quadruple
// precision but expl and logl only to double precision, so exp and ln of long double are
// computed here, by series, to about 105 bits.
#pragma once

#include <cmath>

#if defined(__wasm__)

namespace numtext::wide {

using Quad = long double;

inline constexpr long double kLn2 = 0.69314718055994530941723212145817656807550013436L;

// e^x = 2^k e^r with r = x - k ln 2, |r| <= ln 2 / 2, and e^r from its Taylor series.
inline long double expSeries(long double x) {
  const long double k = std::nearbyint(x / kLn2);
  const long double r = x - k * kLn2;
  long double sum = 1.0L;
  long double term = 1.0L;
  for (int i = 1; i < 60; ++i) {
    term *= r / i;
    sum += term;
    if (std::fabs(term) < 0x1p-120L) break;
  }
  return std::ldexp(sum, static_cast<int>(k));
}

// ln x = e ln 2 + 2 atanh(s) with x = m 2^e, sqrt(1/2) <= m < sqrt(2), s = (m - 1) / (m + 1).
inline long double logSeries(long double x) {
  int e = 0;
  long double m = std::frexp(x, &e);  // [0.5, 1)
  if (m < 0.70710678118654752440084436210484903928483593768847L) {
    m *= 2;
    --e;
  }
  const long double s = (m - 1) / (m + 1);
  const long double s2 = s * s;
  long double power = s;
  long double sum = s;
  for (int n = 3; n < 200; n += 2) {
    power *= s2;
    const long double term = power / n;
    sum += term;
    if (std::fabs(term) < 0x1p-120L) break;
  }
  return e * kLn2 + 2 * sum;
}

// long double is the quadruple type: one set of functions serves both steps.
inline long double sinOf(long double v) { return sinl(v); }
inline long double logOf(long double v) { return logSeries(v); }
inline long double expOf(long double v) { return expSeries(v); }
inline long double ldexpOf(long double v, int e) { return std::ldexp(v, e); }
inline long double frexpOf(long double v, int* e) { return std::frexp(v, e); }
inline long double fabsOf(long double v) { return std::fabs(v); }
// The C library's sqrtl is the double square root here: two Newton steps from it give the
// quadruple one to its last place or so.
inline long double sqrtOf(long double v) {
  if (!(v > 0) || !std::isfinite(v)) return std::sqrt(v);
  long double r = std::sqrt(static_cast<double>(v));
  r = (r + v / r) / 2;
  return (r + v / r) / 2;
}
inline long double atan2Of(long double y, long double x) { return std::atan2(y, x); }

}  // namespace numtext::wide

#else

#include <quadmath.h>

namespace numtext::wide {

using Quad = __float128;

inline long double sinOf(long double v) { return sinl(v); }
inline long double logOf(long double v) { return logl(v); }
inline long double expOf(long double v) { return expl(v); }

inline Quad sinOf(Quad v) { return sinq(v); }
inline Quad logOf(Quad v) { return logq(v); }
inline Quad expOf(Quad v) { return expq(v); }
inline Quad ldexpOf(Quad v, int e) { return ldexpq(v, e); }
inline Quad frexpOf(Quad v, int* e) { return frexpq(v, e); }
inline Quad fabsOf(Quad v) { return fabsq(v); }
inline Quad sqrtOf(Quad v) { return sqrtq(v); }
inline Quad atan2Of(Quad y, Quad x) { return atan2q(y, x); }

}  // namespace numtext::wide

#endif
