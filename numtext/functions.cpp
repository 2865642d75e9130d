#include "numtext/functions.h"

#include <quadmath.h>

#include <cmath>
#include <cstdint>

namespace numtext {

namespace {

// 127 ln 2, where e^|x| reaches 2^127, just above the largest Real6.
constexpr long double kExpLimit = 88.029691931113054295988488527593L;

long double toLongDouble(Real6 x) {
  const long double m = std::ldexp(static_cast<long double>(x.significand()), x.exponent() - 168);
  return x.isNegative() ? -m : m;
}

__float128 toQuad(Real6 x) {
  const __float128 m = ldexpq(static_cast<__float128>(x.significand()), x.exponent() - 168);
  return x.isNegative() ? -m : m;
}

// The 64-bit significand of a long double value and its binary exponent.
struct Wide {
  bool negative;
  std::uint64_t magnitude;
  int binaryExponent;
};

Wide split(long double v) {
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);  // [0.5, 1)
  return {std::signbit(v), static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
}

// True when a 64-bit result lies so close to a midpoint between two Real6 values that the
// few units of error of the long double function could put it on the wrong side.
bool nearMidpoint(std::uint64_t magnitude) {
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 23;
  constexpr std::uint64_t kMargin = 16;
  const std::uint64_t low = magnitude & ((std::uint64_t{1} << 24) - 1);
  return (low > kMidpoint ? low - kMidpoint : kMidpoint - low) <= kMargin;
}

// Rounds a function value to the nearest Real6: computed in long double and rounded once
// to 40 bits; when the long double result cannot decide the rounding, the value is taken
// again from the quadruple-precision form of the function.
template <typename LongFn, typename QuadFn>
Real6 nearest(Real6 x, LongFn longFn, QuadFn quadFn, Fault& fault) {
  const long double v = longFn(toLongDouble(x));
  if (v == 0.0L) return Real6();
  Wide w = split(v);
  if (nearMidpoint(w.magnitude)) {
    const __float128 q = quadFn(toQuad(x));
    int e = 0;
    const __float128 f = frexpq(fabsq(q), &e);
    // 100 bits of the quadruple value, truncated; far more than the rounding needs.
    const __float128 scaled = ldexpq(f, 100);
    const auto hi = static_cast<std::uint64_t>(ldexpq(scaled, -64));
    const auto lo = static_cast<std::uint64_t>(scaled - ldexpq(static_cast<__float128>(hi), 64));
    const Uint128 magnitude = (Uint128{hi} << 64) | lo;
    return roundScaled(q < 0, magnitude, e - 100, fault);
  }
  return roundScaled(w.negative, w.magnitude, w.binaryExponent, fault);
}

}  // namespace

Real6 squareRoot(Real6 x, Fault& fault) {
  if (x.isZero()) return Real6();
  if (x.isNegative()) {
    fault = Fault::invalidOperation;
    return Real6();
  }
  // x = m * 2^E with E even; sqrt(x) = sqrt(m * 2^86) * 2^((E - 86) / 2).
  int E = x.exponent() - 168;
  Uint128 m = x.significand();
  if (E & 1) {
    m <<= 1;
    --E;
  }
  const Uint128 N = m << 86;
  // The integer square root of N, from an estimate corrected in integers.
  Uint128 r = static_cast<Uint128>(std::sqrt(static_cast<long double>(N)));
  while (r * r > N) --r;
  while ((r + 1) * (r + 1) <= N) ++r;
  // A non-zero remainder below the kept bits: the rounding of the truncated root is then
  // that of the exact one, since a half of the last kept bit is exact at this width.
  return roundScaled(false, r, (E - 86) / 2, fault);
}

Real6 sine(Real6 x) {
  constexpr int kSmallExponent = Real6::kBias - 21;  // |x| < 2^-21
  if (x.exponent() < kSmallExponent) return x;
  Fault unused = Fault::none;
  return nearest(
      x, [](long double v) { return sinl(v); }, [](__float128 v) { return sinq(v); }, unused);
}

Real6 naturalLog(Real6 x, Fault& fault) {
  if (x.isZero() || x.isNegative()) {
    fault = Fault::invalidOperation;
    return Real6();
  }
  const Real6 r = nearest(
      x, [](long double v) { return logl(v); }, [](__float128 v) { return logq(v); }, fault);
  constexpr int kSmallExponent = Real6::kBias - 26;  // |result| < 2^-26
  if (r.exponent() < kSmallExponent) return Real6();
  return r;
}

Real6 exponential(Real6 x, Fault& fault) {
  if (x.isZero()) return Real6::fromInteger(1);
  const long double v = toLongDouble(x);
  if (v > kExpLimit) {
    fault = Fault::overflow;
    return Real6();
  }
  auto expNearest = [&fault](Real6 arg) {
    return nearest(
        arg, [](long double a) { return expl(a); }, [](__float128 a) { return expq(a); }, fault);
  };
  if (!x.isNegative()) return expNearest(x);
  // Negative arguments within range: the reciprocal of the value for |x|.
  if (-v <= kExpLimit) return divide(Real6::fromInteger(1), expNearest(abs(x)), fault);
  // Below the range the value underflows like any other result.
  return expNearest(x);
}

Real6 sqrt(Real6 x, SourcePlace where) {
  Fault fault = Fault::none;
  const Real6 result = squareRoot(x, fault);
  return checked(result, fault, where);
}

Real6 sin(Real6 x) { return sine(x); }

Real6 ln(Real6 x, SourcePlace where) {
  Fault fault = Fault::none;
  const Real6 result = naturalLog(x, fault);
  return checked(result, fault, where);
}

Real6 exp(Real6 x, SourcePlace where) {
  Fault fault = Fault::none;
  const Real6 result = exponential(x, fault);
  return checked(result, fault, where);
}

}  // namespace numtext
