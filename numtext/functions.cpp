#include "numtext/functions.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "numtext/widefloat.h"

namespace numtext {

namespace {

using wide::Quad;

// 127 ln 2, where e^|x| reaches 2^127, just above the largest Real6.
constexpr long double k127Ln2 = 88.029691931113054295988488527593L;

// The largest Real6 not above 127 ln 2 (2^6 <= 127 ln 2 < 2^7, so its significand is the
// limit times 2^33, cut). 127 ln 2 itself is no Real6, so |x| is above the limit exactly
// when it is above this value.
constexpr Real6 kExpLimit =
    Real6::fromParts(false, Real6::kBias + 6, static_cast<std::uint64_t>(k127Ln2 * 0x1p33L));
static_assert(static_cast<long double>(static_cast<std::uint64_t>(k127Ln2 * 0x1p33L)) !=
              k127Ln2 * 0x1p33L);

// The wider forms of the argument, exact like its double.
long double toLongDouble(Real6 x) { return x.toDouble(); }

Quad toQuad(Real6 x) { return x.toDouble(); }

// A function value as a significand with more bits than the 40 kept, and its scale.
struct Approximation {
  bool negative;
  std::uint64_t magnitude;
  int binaryExponent;  // value = magnitude * 2^binaryExponent
};

Approximation split(double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t magnitude = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
  return {(bits >> 63) != 0, magnitude, field - 1023 - 52};
}

Approximation split(long double v) {
  int e = 0;
  const long double f = std::frexp(std::fabs(v), &e);  // [0.5, 1)
  return {std::signbit(v), static_cast<std::uint64_t>(std::ldexp(f, 64)), e - 64};
}

// Whether an approximation whose error is below `margin` units of its last bit decides
// the rounding to 40 bits: it does unless it lies that close to a midpoint between two
// Real6 values. `extraBits` are the bits it carries beyond the 40 kept.
bool decides(std::uint64_t magnitude, int extraBits, std::uint64_t margin) {
  const std::uint64_t midpoint = std::uint64_t{1} << (extraBits - 1);
  const std::uint64_t low = magnitude & ((std::uint64_t{1} << extraBits) - 1);
  return (low > midpoint ? low - midpoint : midpoint - low) > margin;
}

// The rare value that the double form cannot decide: from the long double form under the
// same test, else from the quadruple-precision form, whose 113 bits leave no doubt. Apart
// from the double form, which then needs no room for it.
template <typename LongFn, typename QuadFn>
[[gnu::noinline, gnu::cold]] Real6 nearestWider(Real6 x, LongFn longFn, QuadFn quadFn,
                                                Fault& fault) {
  const long double v = longFn(toLongDouble(x));
  if (const Approximation a = split(v); decides(a.magnitude, 64 - 40, 16)) {
    return roundScaled(a.negative, a.magnitude, a.binaryExponent, fault);
  }
  const Quad q = quadFn(toQuad(x));
  int e = 0;
  const Quad f = wide::frexpOf(wide::fabsOf(q), &e);
  // 100 bits of the quadruple value, cut off; far more than the rounding needs.
  const Quad scaled = wide::ldexpOf(f, 100);
  const auto hi = static_cast<std::uint64_t>(wide::ldexpOf(scaled, -64));
  const auto lo = static_cast<std::uint64_t>(scaled - wide::ldexpOf(static_cast<Quad>(hi), 64));
  return roundScaled(q < 0, (Uint128{hi} << 64) | lo, e - 100, fault);
}

// The Real6 nearest a function value. The value is taken from the double form of the
// function when its error bound (a few units of its last bit) decides the rounding, else
// from the wider forms (nearestWider). Each is rounded once, to 40 bits.
template <typename DoubleFn, typename LongFn, typename QuadFn>
Real6 nearest(Real6 x, DoubleFn doubleFn, LongFn longFn, QuadFn quadFn, Fault& fault) {
  const double d = doubleFn(x.toDouble());
  if (d == 0.0) return Real6();
  if (const Approximation a = split(d); decides(a.magnitude, 53 - 40, 4)) [[likely]] {
    return roundNearest(d, fault);
  }
  return nearestWider(x, longFn, quadFn, fault);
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
      x, [](double v) { return std::sin(v); }, [](long double v) { return wide::sinOf(v); },
      [](Quad v) { return wide::sinOf(v); }, unused);
}

Real6 naturalLog(Real6 x, Fault& fault) {
  if (x.isZero() || x.isNegative()) {
    fault = Fault::invalidOperation;
    return Real6();
  }
  const Real6 r = nearest(
      x, [](double v) { return std::log(v); }, [](long double v) { return wide::logOf(v); },
      [](Quad v) { return wide::logOf(v); }, fault);
  constexpr int kSmallExponent = Real6::kBias - 26;  // |result| < 2^-26
  if (r.exponent() < kSmallExponent) return Real6();
  return r;
}

Real6 exponential(Real6 x, Fault& fault) {
  if (x.isZero()) return Real6::fromInteger(1);
  if (x > kExpLimit) {
    fault = Fault::overflow;
    return Real6();
  }
  auto expNearest = [&fault](Real6 arg) {
    return nearest(
        arg, [](double a) { return std::exp(a); }, [](long double a) { return wide::expOf(a); },
        [](Quad a) { return wide::expOf(a); }, fault);
  };
  if (!x.isNegative()) return expNearest(x);
  // Negative arguments within range: the reciprocal of the value for |x|.
  if (abs(x) <= kExpLimit) return divide(Real6::fromInteger(1), expNearest(abs(x)), fault);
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
