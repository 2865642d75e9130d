// Real6: the suite's six-byte real.
//
// Layout (byte 0 first): exponent e (bias 129, 0 means zero); bytes 1..5 the 39-bit
// fraction, lowest byte first, with the sign in bit 7 of byte 5. Value =
// (-1)^sign * (1 + f / 2^39) * 2^(e - 129); the significand m = 2^39 + f. The layout is
// what fromBytes and toBytes read and write; fromParts, exponent and significand give the
// same fields unpacked.
//
// Every such value is exactly an IEEE double (40 significant bits of the 53, exponents well
// inside the double's range), and a Real6 is kept as that double: the double's 52-bit
// fraction holds f in its top 39 bits and 13 zero bits below, and zero is +0. The
// operations work on the double: the hardware operation gives the exact result or one that
// rounds as the exact one does, and every operation that rounds goes through roundNearest:
// add one half of the last kept bit to the double's bit pattern and clear the bits below the
// 40 kept (a carry out raises the exponent), then check the exponent range (below the
// smallest magnitude is zero, above the largest an overflow). The core operations below
// never stop the run; they report a fault through their `fault` argument. The operators at
// the end of this file stop the run on a fault, naming the statement where the operation
// stands.
//
// This needs IEEE double arithmetic rounded to nearest and evaluated in double itself (as
// SSE2 and WebAssembly do; not the x87's wider registers), with no multiply and add fused
// into one rounding (the build compiles with -ffp-contract=off); the assertions below check
// what the compiler can tell.
#pragma once

#include <array>
#include <bit>
#include <cfloat>
#include <compare>
#include <cstdint>
#include <limits>

#include "numtext/place.h"
#include "numtext/runstop.h"

static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::digits == 53,
              "Real6 is kept as an IEEE double");
static_assert(std::numeric_limits<double>::round_style == std::round_to_nearest,
              "Real6 arithmetic needs double arithmetic rounded to nearest");
static_assert(FLT_EVAL_METHOD == 0, "Real6 arithmetic needs doubles evaluated in double");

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
    return Real6(doubleOf(negative, exponent, significand, kSignificandBits));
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

  // Conversion from a 32-bit signed integer is exact: 31 bits fit in 40.
  static constexpr Real6 fromInteger(std::int32_t n) { return Real6(static_cast<double>(n)); }

  constexpr bool isZero() const { return bits() == 0; }  // there is no negative zero
  constexpr bool isNegative() const { return value_ < 0; }
  constexpr int exponent() const {
    return isZero() ? 0 : static_cast<int>((bits() >> 52) & 0x7FF) - kDoubleExponentOffset;
  }
  constexpr std::uint64_t significand() const {
    return isZero() ? 0 : kHiddenBit | ((bits() >> 13) & (kHiddenBit - 1));
  }

  // The value as a double, exactly.
  constexpr double toDouble() const { return value_; }

  // Negation flips the sign of a non-zero value; zero stays zero.
  constexpr Real6 operator-() const { return isZero() ? *this : Real6(-value_); }

  friend constexpr Real6 abs(Real6 x) { return x.isNegative() ? -x : x; }

  // There is neither a negative zero nor a NaN, so equal values are equal doubles and the
  // doubles order strongly.
  friend constexpr bool operator==(Real6, Real6) = default;
  friend constexpr std::strong_ordering operator<=>(Real6 a, Real6 b) {
    if (a.value_ < b.value_) return std::strong_ordering::less;
    if (a.value_ > b.value_) return std::strong_ordering::greater;
    return std::strong_ordering::equal;
  }

  friend constexpr Real6 roundNearest(double v, Fault& fault);

  // The double field of the biased exponent e is e + 894 (the double's bias 1023, less 129).
  static constexpr int kDoubleExponentOffset = 1023 - kBias;

  // The double of sign * m * 2^(exponent - 129 - (width - 1)), where the significand m holds
  // its leading one at bit width - 1 (width up to 53) and exponent + 894 lies in 1..2046.
  static constexpr double doubleOf(bool negative, int exponent, std::uint64_t m, int width) {
    const std::uint64_t fraction = (m << (53 - width)) & ((std::uint64_t{1} << 52) - 1);
    return std::bit_cast<double>(
        (negative ? std::uint64_t{1} << 63 : 0) |
        static_cast<std::uint64_t>(exponent + kDoubleExponentOffset) << 52 | fraction);
  }

 private:
  constexpr explicit Real6(double v) : value_(v) {}
  constexpr std::uint64_t bits() const { return std::bit_cast<std::uint64_t>(value_); }

  double value_ = 0;
};

// The shared rounding routine. `v` is the exact result, or a double that rounds to 40 bits
// as the exact result does (cut off below one half of the last kept bit, say). Rounds to
// nearest, ties away from zero: one half of the last kept bit (bit 12 of the pattern, under
// the 39 fraction bits kept) is added to the bit pattern of the magnitude and the 13 bits
// below the kept ones are cleared; a carry out runs on into the exponent. Then the one range
// check: a magnitude below 2^-128 (exponent 0 or below) gives zero, one of 2^127 or more
// (exponent above 255) is an overflow.
constexpr Real6 roundNearest(double v, Fault& fault) {
  constexpr std::uint64_t kHalf = std::uint64_t{1} << 12;
  constexpr std::uint64_t kDropped = (std::uint64_t{1} << 13) - 1;
  const std::uint64_t rounded = (std::bit_cast<std::uint64_t>(v) + kHalf) & ~kDropped;
  // The double exponent fields of 2^-128 and 2^127 are 1 + 894 and 256 + 894.
  const auto field = static_cast<int>((rounded >> 52) & 0x7FF) - Real6::kDoubleExponentOffset;
  if (field >= 1 && field <= 255) [[likely]]
    return Real6(std::bit_cast<double>(rounded));
  if (field > 255) fault = Fault::overflow;
  return Real6();
}

// Rounding from the integer parts: `sig` holds the magnitude with its leading one at bit
// 39 + extraBits (extraBits up to 24), and `exponent` is the biased exponent that a value
// with that leading one has. The 41 top bits, the kept 40 and the one of the half below
// them, are exact in a double; the bits below them do not change a rounding that adds one
// half, so the value cut off there rounds as the exact value does.
constexpr Real6 roundSignificand(bool negative, int exponent, std::uint64_t sig, int extraBits,
                                 Fault& fault) {
  // Out of range whether the rounding carries out or not.
  if (exponent < 0) return Real6();
  if (exponent > 255) {
    fault = Fault::overflow;
    return Real6();
  }
  const std::uint64_t top41 = extraBits > 0 ? sig >> (extraBits - 1) : sig << 1;
  return roundNearest(Real6::doubleOf(negative, exponent, top41, Real6::kSignificandBits + 1),
                      fault);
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

// The exponent field of the double of a non-zero x: its exponent plus 894.
constexpr int exponentField(Real6 x) {
  return static_cast<int>((std::bit_cast<std::uint64_t>(x.toDouble()) >> 52) & 0x7FF);
}

// The bit pattern of a double's magnitude, which orders as the magnitudes do.
constexpr std::uint64_t magnitudeBits(double v) {
  return std::bit_cast<std::uint64_t>(v) & ~(std::uint64_t{1} << 63);
}

// Addition by its six steps.
constexpr Real6 add(Real6 a, Real6 b, Fault& fault) {
  // 1. A zero operand gives the other operand, unchanged.
  if (a.isZero()) return b;
  if (b.isZero()) return a;

  // 2. L has the larger exponent (the right operand when they are equal). The exponent
  // fields of the doubles are the exponents plus one offset.
  const int ea = exponentField(a), eb = exponentField(b);
  const Real6 L = ea > eb ? a : b;
  const Real6 S = ea > eb ? b : a;
  const int k = ea > eb ? ea - eb : eb - ea;
  if (k >= 41) return L;

  // 3. The 48-bit window of L: its 40 bits and 8 guard bits. S aligned to it loses its low
  // k - 8 bits (none when k <= 8): in its double these lie above the 13 zero bits, so
  // clearing the low k + 5 bits of its pattern drops them.
  const int dropped = k + 5;
  const double cutS =
      std::bit_cast<double>(std::bit_cast<std::uint64_t>(S.toDouble()) >> dropped << dropped);

  // 4. and 5. L and the cut S lie on one grid, and their sum or difference needs 49 bits at
  // most, so the hardware gives it exactly. A 49-bit sum's last bit, dropped by the rule,
  // lies below one half of the last kept bit and so does not change the rounding. A
  // difference below the smallest magnitude (the exponent reaching 0 as it is shifted up)
  // is zero, as is a zero difference.
  const double sum = L.toDouble() + cutS;
  if (magnitudeBits(sum) < magnitudeBits(0x1p-128)) return Real6();

  // 6. Round to 40 bits, one half of the last kept bit added.
  return roundNearest(sum, fault);
}

constexpr Real6 subtract(Real6 a, Real6 b, Fault& fault) { return add(a, -b, fault); }

// Whether a double lies exactly halfway between two neighbouring Real6 values: the bit of
// one half of the last kept bit set, none below it.
constexpr bool isHalfway(double v) {
  return (std::bit_cast<std::uint64_t>(v) & ((std::uint64_t{1} << 13) - 1)) == std::uint64_t{1}
                                                                                   << 12;
}

// The exact product of the significands, rounded once (the decision of multiply below).
[[gnu::cold, gnu::noinline]] constexpr Real6 multiplyExactly(Real6 a, Real6 b, Fault& fault) {
  // m_a * m_b / 2^78 lies in [1, 4): one more in the exponent when it is 2 or more.
  const Uint128 product = Uint128{a.significand()} * b.significand();
  const int carry = static_cast<int>(product >> 79);
  const auto sig = static_cast<std::uint64_t>(product >> (15 + carry));  // leading one at 63
  return roundSignificand(a.isNegative() != b.isNegative(),
                          a.exponent() + b.exponent() - Real6::kBias + carry, sig, 24, fault);
}

// The exact product, rounded once. The hardware product is the exact one rounded to 53
// bits, which rounds to 40 bits as the exact one does unless it lies halfway between two
// Real6 values: the rounding to 53 bits may have brought it there, from either side, and
// then the exact product decides. A zero operand gives a zero product, which the range
// check keeps zero.
constexpr Real6 multiply(Real6 a, Real6 b, Fault& fault) {
  const double product = a.toDouble() * b.toDouble();
  if (isHalfway(product)) [[unlikely]]
    return multiplyExactly(a, b, fault);
  return roundNearest(product, fault);
}

// The exact quotient of two non-zero values, rounded once (the decision of divide below).
[[gnu::cold, gnu::noinline]] constexpr Real6 divideExactly(Real6 a, Real6 b, Fault& fault) {
  // 41 quotient bits, one beyond the 40 kept, cut: q = floor(m_a * 2^shift / m_b). The
  // remainder is never zero when the last bit is set, so adding one half rounds to nearest.
  const std::uint64_t ma = a.significand(), mb = b.significand();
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

// The exact quotient, rounded once (a tie cannot occur). As with the product, the hardware
// quotient decides the rounding unless it lies halfway between two Real6 values, where the
// exact quotient does. A zero dividend gives a zero quotient.
constexpr Real6 divide(Real6 a, Real6 b, Fault& fault) {
  if (b.isZero()) {
    fault = Fault::divisionByZero;
    return Real6();
  }
  const double quotient = a.toDouble() / b.toDouble();
  if (isHalfway(quotient)) [[unlikely]]
    return divideExactly(a, b, fault);
  return roundNearest(quotient, fault);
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
