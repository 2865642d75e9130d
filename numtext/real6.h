// Real6: the suite's six-byte real.
//
// Layout (byte 0 first): exponent e (bias 129, 0 means zero); bytes 1..5 the 39-bit
// fraction, lowest byte first, with the sign in bit 7 of byte 5. Value =
// (-1)^sign * (1 + f / 2^39) * 2^(e - 129). Inside the operations a value is kept
// unpacked: sign, biased exponent, and the 40-bit significand m = 2^39 + f.
//
// Every operation that rounds goes through roundSignificand: add one half of the last
// kept bit, carry out into the exponent, then check the exponent range (0 or below is
// zero, above 255 is an overflow). The core operations below never stop the run; they
// report a fault through their `fault` argument. The operators at the end of this file
// stop the run on a fault, naming the statement where the operation stands.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>

#include "numtext/place.h"
#include "numtext/runstop.h"

namespace numtext {

using Uint128 = unsigned __int128;

class Real6 {
 public:
  static constexpr int kSignificandBits = 40;
  static constexpr int kBias = 129;
  static constexpr std::uint64_t kHiddenBit = std::uint64_t{1} << 39;
  static constexpr std::uint64_t kSignificandMask = (std::uint64_t{1} << 40) - 1;

  constexpr Real6() = default;  // zero

  // A value from its unpacked parts; `significand` must hold its leading one at bit 39
  // and `exponent` must lie in 1..255. Zero comes from the default constructor.
  static constexpr Real6 fromParts(bool negative, int exponent, std::uint64_t significand) {
    Real6 r;
    r.parts_ = significand | static_cast<std::uint64_t>(exponent) << kExponentShift |
               (negative ? kSignBit : 0);
    return r;
  }

  static constexpr Real6 fromBytes(const std::array<std::uint8_t, 6>& bytes) {
    if (bytes[0] == 0) return Real6();
    std::uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | bytes[i];
    const bool negative = (fraction >> 39) & 1;
    fraction &= kHiddenBit - 1;
    return fromParts(negative, bytes[0], kHiddenBit | fraction);
  }

  constexpr std::array<std::uint8_t, 6> toBytes() const {
    std::array<std::uint8_t, 6> bytes{};
    if (isZero()) return bytes;
    std::uint64_t fraction = significand() & (kHiddenBit - 1);
    if (isNegative()) fraction |= kHiddenBit;
    bytes[0] = static_cast<std::uint8_t>(exponent());
    for (int i = 1; i <= 5; ++i) {
      bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
      fraction >>= 8;
    }
    return bytes;
  }

  // Conversion from a 32-bit signed integer is exact.
  static constexpr Real6 fromInteger(std::int32_t n);

  constexpr bool isZero() const { return exponent() == 0; }
  constexpr bool isNegative() const { return (parts_ & kSignBit) != 0; }
  constexpr int exponent() const { return static_cast<int>((parts_ >> kExponentShift) & 0xFF); }
  constexpr std::uint64_t significand() const { return parts_ & kSignificandMask; }

  // Negation flips the sign of a non-zero value; zero stays zero.
  constexpr Real6 operator-() const {
    Real6 r = *this;
    if (!isZero()) r.parts_ ^= kSignBit;
    return r;
  }

  friend constexpr Real6 abs(Real6 x) {
    x.parts_ &= ~kSignBit;
    return x;
  }

  // Every zero is all bytes 0, so equal values have equal parts.
  friend constexpr bool operator==(Real6, Real6) = default;
  friend constexpr std::strong_ordering operator<=>(Real6 a, Real6 b) {
    if (a.isNegative() != b.isNegative()) {
      return a.isNegative() ? std::strong_ordering::less : std::strong_ordering::greater;
    }
    // The exponent stands above the significand, so magnitudes order as integers.
    const std::strong_ordering magnitude = a.parts_ % kSignBit <=> b.parts_ % kSignBit;
    return a.isNegative() ? 0 <=> magnitude : magnitude;
  }

 private:
  static constexpr int kExponentShift = 40;
  static constexpr std::uint64_t kSignBit = std::uint64_t{1} << 48;

  // The unpacked parts in one word: the 40-bit significand with its hidden one (bits
  // 0..39), the biased exponent (bits 40..47) and the sign (bit 48). Zero is all 0.
  std::uint64_t parts_ = 0;
};

// The shared rounding routine. `sig` holds the magnitude with its leading one at bit
// 39 + extraBits (extraBits up to 24), and `exponent` is the biased exponent that a value
// with that leading one has. Rounds to nearest, ties away from zero, by adding one half of
// the last kept bit; a carry out raises the exponent. An exponent of 0 or below gives zero,
// above 255 is an overflow.
//
// The bits below `sig` may have been cut off before: half of the last kept bit lies within
// `sig`, so a value cut off below it rounds as the exact value does.
constexpr Real6 roundSignificand(bool negative, int exponent, std::uint64_t sig, int extraBits,
                                 Fault& fault) {
  if (extraBits > 0) {
    // Keep one bit below the last kept bit, add one there (one half), drop it.
    sig = ((sig >> (extraBits - 1)) + 1) >> 1;
    if (sig >> Real6::kSignificandBits) {  // the rounding carried out
      sig >>= 1;
      ++exponent;
    }
  }
  if (exponent <= 0) return Real6();
  if (exponent > 255) {
    fault = Fault::overflow;
    return Real6();
  }
  return Real6::fromParts(negative, exponent, sig);
}

// Rounds the value magnitude * 2^binaryExponent, exact or cut off far below the last kept
// bit: the magnitude is brought to 64 bits, its leading one at bit 63, then rounded.
constexpr Real6 roundScaled(bool negative, Uint128 magnitude, int binaryExponent, Fault& fault) {
  if (magnitude == 0) return Real6();
  const auto high = static_cast<std::uint64_t>(magnitude >> 64);
  const auto low = static_cast<std::uint64_t>(magnitude);
  const int topBit = high != 0 ? 127 - std::countl_zero(high) : 63 - std::countl_zero(low);
  const std::uint64_t sig =
      topBit >= 63 ? static_cast<std::uint64_t>(magnitude >> (topBit - 63)) : low << (63 - topBit);
  return roundSignificand(negative, binaryExponent + topBit + Real6::kBias, sig, 24, fault);
}

constexpr Real6 Real6::fromInteger(std::int32_t n) {
  Fault unused = Fault::none;
  const std::int64_t wide = n;
  return roundScaled(wide < 0, static_cast<Uint128>(wide < 0 ? -wide : wide), 0, unused);
}

// Addition by its six steps.
constexpr Real6 add(Real6 a, Real6 b, Fault& fault) {
  // 1. A zero operand gives the other operand, unchanged.
  if (a.isZero()) return b;
  if (b.isZero()) return a;

  // 2. L has the larger exponent (the right operand when they are equal).
  const Real6 L = a.exponent() > b.exponent() ? a : b;
  const Real6 S = a.exponent() > b.exponent() ? b : a;
  const int k = L.exponent() - S.exponent();
  if (k >= 41) return L;

  // 3. 48-bit significands: 40 bits and 8 zero guard bits; S aligned, its low bits dropped.
  constexpr int kGuardBits = 8;
  const std::uint64_t sigL = L.significand() << kGuardBits;
  const std::uint64_t sigS = (S.significand() << kGuardBits) >> k;

  int exponent = L.exponent();
  bool negative = L.isNegative();
  std::uint64_t sum;
  if (L.isNegative() == S.isNegative()) {
    // 4. Like signs: add; a 49-bit sum is shifted right by one, its last bit dropped.
    sum = sigL + sigS;
    if (sum >> 48) {
      sum >>= 1;
      ++exponent;
    }
  } else {
    // 5. Unlike signs: the smaller magnitude from the larger, with the larger's sign.
    if (sigL >= sigS) {
      sum = sigL - sigS;
    } else {
      sum = sigS - sigL;
      negative = S.isNegative();
    }
    if (sum == 0) return Real6();
    // Shift left until the top bit is set, one less in the exponent per shift; zero once
    // the exponent reaches 0.
    const int shift = std::countl_zero(sum) - (64 - 48);
    exponent -= shift;
    if (exponent <= 0) return Real6();
    sum <<= shift;
  }
  // 6. Round: add 128 to the 48-bit value, keep its top 40 bits.
  return roundSignificand(negative, exponent, sum, kGuardBits, fault);
}

constexpr Real6 subtract(Real6 a, Real6 b, Fault& fault) { return add(a, -b, fault); }

// The exact product, rounded once.
constexpr Real6 multiply(Real6 a, Real6 b, Fault& fault) {
  if (a.isZero() || b.isZero()) return Real6();
  // m_a * m_b / 2^78 lies in [1, 4): one more in the exponent when it is 2 or more.
  const Uint128 product = Uint128{a.significand()} * b.significand();
  const int carry = static_cast<int>(product >> 79);
  const auto sig = static_cast<std::uint64_t>(product >> (15 + carry));  // leading one at 63
  return roundSignificand(a.isNegative() != b.isNegative(),
                          a.exponent() + b.exponent() - Real6::kBias + carry, sig, 24, fault);
}

// The exact quotient, rounded once (a tie cannot occur).
constexpr Real6 divide(Real6 a, Real6 b, Fault& fault) {
  if (b.isZero()) {
    fault = Fault::divisionByZero;
    return Real6();
  }
  if (a.isZero()) return Real6();
  // 41 quotient bits, one beyond the 40 kept, cut: q = floor(m_a * 2^shift / m_b). The
  // remainder is never zero when the last bit is set, so adding one half rounds to nearest.
  const std::uint64_t ma = a.significand(), mb = b.significand();
  // By a power of two (as the halves of the step rules) the quotient is exact: the
  // dividend's significand with another exponent.
  if (mb == Real6::kHiddenBit) {
    return roundSignificand(a.isNegative() != b.isNegative(),
                            a.exponent() - b.exponent() + Real6::kBias, ma, 0, fault);
  }
  const int shift = ma < mb ? 41 : 40;  // the quotient's leading one at bit 40
  // The double quotient of the two exact significands, scaled, is within 2^-12 of the
  // exact one; whole numbers of this size are doubles and rounding keeps the order, so
  // its whole part is q, or q + 1 when the exact quotient lies just below q + 1. The
  // remainder m_a * 2^shift - q * m_b, which is then above -m_b, tells: it is exact in
  // 64-bit arithmetic modulo 2^64. (The significands and the quotient are below 2^63:
  // signed conversions suffice.)
  const double estimate = static_cast<double>(static_cast<std::int64_t>(ma)) /
                          static_cast<double>(static_cast<std::int64_t>(mb)) *
                          static_cast<double>(std::int64_t{1} << shift);
  auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate));
  if (static_cast<std::int64_t>((ma << shift) - q * mb) < 0) --q;
  return roundSignificand(a.isNegative() != b.isNegative(),
                          a.exponent() - b.exponent() + Real6::kBias - (shift - 40), q, 1, fault);
}

// --- Operators: the arithmetic as the programs write it ------------------------------

// The right operand of an operator, with the place in the program where the operation
// stands; a fault of the operation stops the run naming that place. An operand made by
// `explained` also carries the words of that stop; without them the Explaining around the
// operation explains it (runstop.h).
struct Operand {
  constexpr Operand(Real6 v, SourcePlace w = SourcePlace::current()) : value(v), where(w) {}
  constexpr Operand(Real6 v, const Explain& w, SourcePlace p) : value(v), where(p), why(&w) {}
  Real6 value;
  SourcePlace where;
  const Explain* why = nullptr;
};

// The operand `value`, with the explanation of a stop of its operation: `m / explained(d1,
// d1IsZero)`. The explanation must outlive the operation.
constexpr Operand explained(Real6 value, const Explain& why,
                            SourcePlace where = SourcePlace::current()) {
  return Operand(value, why, where);
}

inline Real6 checked(Real6 result, Fault fault, const SourcePlace& where) {
  if (fault != Fault::none) [[unlikely]]
    faultStop(fault, where);
  return result;
}

inline Real6 checked(Real6 result, Fault fault, const Operand& b) {
  if (fault != Fault::none) [[unlikely]] {
    if (b.why != nullptr) faultStop(fault, *b.why, b.where);
    faultStop(fault, b.where);
  }
  return result;
}

inline Real6 operator+(Real6 a, Operand b) {
  Fault fault = Fault::none;
  const Real6 result = add(a, b.value, fault);
  return checked(result, fault, b);
}
inline Real6 operator-(Real6 a, Operand b) {
  Fault fault = Fault::none;
  const Real6 result = subtract(a, b.value, fault);
  return checked(result, fault, b);
}
inline Real6 operator*(Real6 a, Operand b) {
  Fault fault = Fault::none;
  const Real6 result = multiply(a, b.value, fault);
  return checked(result, fault, b);
}
inline Real6 operator/(Real6 a, Operand b) {
  Fault fault = Fault::none;
  const Real6 result = divide(a, b.value, fault);
  return checked(result, fault, b);
}

}  // namespace numtext
