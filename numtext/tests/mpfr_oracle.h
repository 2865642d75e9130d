// MPFR as an independent oracle for the real arithmetic: the exact result rounded to 40
// bits, then the Real6 exponent range (zero below it, an overflow above it).
#pragma once

#include <mpfr.h>

#include <cstdint>
#include <random>

#include "numtext/real6.h"

namespace numtext::oracle {

struct Expected {
  Real6 value;
  bool overflow = false;
};

class Number {
 public:
  explicit Number(mpfr_prec_t precision = 40) { mpfr_init2(x_, precision); }
  ~Number() { mpfr_clear(x_); }
  Number(const Number&) = delete;
  Number& operator=(const Number&) = delete;
  mpfr_ptr get() { return x_; }

  void set(Real6 r) {
    if (r.isZero()) {
      mpfr_set_zero(x_, 1);
      return;
    }
    mpfr_set_uj_2exp(x_, r.significand(), r.exponent() - 168, MPFR_RNDN);
    if (r.isNegative()) mpfr_neg(x_, x_, MPFR_RNDN);
  }

  // The Real6 of a value already rounded to 40 bits.
  Expected toReal6() {
    if (mpfr_zero_p(x_)) return {};
    const mpfr_exp_t e = mpfr_get_exp(x_);  // |x| in [2^(e-1), 2^e)
    const long biased = static_cast<long>(e) - 1 + 129;
    if (biased <= 0) return {};
    if (biased > 255) return {Real6(), true};
    mpfr_t scaled;
    mpfr_init2(scaled, 40);
    mpfr_mul_2si(scaled, x_, 40 - e, MPFR_RNDN);
    mpfr_abs(scaled, scaled, MPFR_RNDN);
    const std::uint64_t sig = mpfr_get_uj(scaled, MPFR_RNDN);
    mpfr_clear(scaled);
    return {Real6::fromParts(mpfr_sgn(x_) < 0, static_cast<int>(biased), sig), false};
  }

 private:
  mpfr_t x_;
};

// Random Real6 values: exponents across the whole range, or near a chosen exponent.
class RandomReals {
 public:
  explicit RandomReals(std::uint64_t seed) : rng_(seed) {}
  Real6 any(int lowExponent = 1, int highExponent = 255, bool allowNegative = true) {
    const int e = std::uniform_int_distribution<int>(lowExponent, highExponent)(rng_);
    const std::uint64_t f = rng_() & (Real6::kHiddenBit - 1);
    const bool negative = allowNegative && (rng_() & 1);
    return Real6::fromParts(negative, e, Real6::kHiddenBit | pickFraction(f));
  }
  std::mt19937_64& engine() { return rng_; }

 private:
  // Mostly uniform fractions, some with long runs of ones or zeros (rounding edges), and
  // some with 19 trailing zeros, whose products are often exact ties.
  std::uint64_t pickFraction(std::uint64_t f) {
    switch (rng_() % 8) {
      case 0:
        return f & 0xFF;
      case 1:
        return (Real6::kHiddenBit - 1) & ~(f & 0xFF);
      case 2:
        return ((f & ~((std::uint64_t{1} << 19) - 1)) | (std::uint64_t{1} << 19)) &
               (Real6::kHiddenBit - 1);
      default:
        return f;
    }
  }
  std::mt19937_64 rng_;
};

}  // namespace numtext::oracle
