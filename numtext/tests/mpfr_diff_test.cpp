// The arithmetic and the standard functions against MPFR, on random operands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/functions.h"
#include "numtext/tests/mpfr_oracle.h"

namespace numtext {
namespace {

using oracle::Expected;
using oracle::Number;
using oracle::RandomReals;

// The number of random cases: VIB_DIFF_COUNT overrides the default (the long run uses 10^7).
long caseCount(long fallback) {
  const char* text = std::getenv("VIB_DIFF_COUNT");
  return text != nullptr ? std::atol(text) : fallback;
}

std::string describe(Real6 x) {
  char text[64];
  const auto b = x.toBytes();
  std::snprintf(text, sizeof text, "%02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
                b[5]);
  return text;
}

using CoreOp = Real6 (*)(Real6, Real6, Fault&);
using MpfrOp = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);

// Rounded to nearest with ties away from zero, as the Real6 operations round.
int roundAway(MpfrOp op, mpfr_ptr r, mpfr_srcptr a, mpfr_srcptr b) {
  mpfr_round_nearest_away_begin(r);
  return mpfr_round_nearest_away_end(r, op(r, a, b, MPFR_RNDN));
}

// One case: the operation against MPFR's correctly rounded result, overflow included.
void checkCase(const char* name, CoreOp core, MpfrOp op, Real6 x, Real6 y, long& failures) {
  Number a, b, result;
  a.set(x);
  b.set(y);
  roundAway(op, result.get(), a.get(), b.get());
  const Expected expected = result.toReal6();
  Fault fault = Fault::none;
  const Real6 got = core(x, y, fault);
  const bool overflow = fault == Fault::overflow;
  if (overflow != expected.overflow || (!overflow && got != expected.value)) {
    ++failures;
    ADD_FAILURE() << name << " " << describe(x) << " , " << describe(y) << ": got " << describe(got)
                  << (overflow ? " (overflow)" : "") << ", expected " << describe(expected.value)
                  << (expected.overflow ? " (overflow)" : "");
  }
}

void checkBinary(const char* name, CoreOp core, MpfrOp op, long count, bool likeSigns) {
  RandomReals random(0x5EED0000 + static_cast<unsigned>(name[0]));
  long failures = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    // One case in four near the ends of the exponent range.
    Real6 x, y;
    switch (i % 4) {
      case 0:
        x = random.any(200, 255);
        y = random.any(100, 255);
        break;
      case 1:
        x = random.any(1, 60);
        y = random.any(1, 160);
        break;
      default:
        x = random.any();
        y = random.any();
        break;
    }
    if (i % 2) std::swap(x, y);
    if (likeSigns && x.isNegative() != y.isNegative()) y = -y;
    checkCase(name, core, op, x, y, failures);
  }
}

TEST(AgainstMpfr, Multiply) {
  checkBinary("multiply", multiply, mpfr_mul, caseCount(1000000), false);
}
TEST(AgainstMpfr, Divide) { checkBinary("divide", divide, mpfr_div, caseCount(1000000), false); }

// Significands at the ends of their range and near simple multiples, where quotients are
// exact or lie close to a whole number of their last bit: every pair of them.
TEST(AgainstMpfr, DivideNearExactQuotients) {
  std::vector<std::uint64_t> significands;
  const std::uint64_t bases[] = {Real6::kHiddenBit, Real6::kHiddenBit * 3 / 2,
                                 Real6::kHiddenBit * 5 / 4, Real6::kSignificandMask};
  for (const std::uint64_t base : bases) {
    for (std::uint64_t i = 0; i < 40; ++i) {
      significands.push_back(base + i <= Real6::kSignificandMask ? base + i : base - i);
      if (base - i >= Real6::kHiddenBit) significands.push_back(base - i);
    }
  }
  long failures = 0;
  for (const std::uint64_t ma : significands) {
    for (const std::uint64_t mb : significands) {
      checkCase("divide", divide, mpfr_div, Real6::fromParts(false, 129, ma),
                Real6::fromParts(true, 140, mb), failures);
      if (failures >= 10) return;
    }
  }
}
TEST(AgainstMpfr, AddLikeSigns) { checkBinary("add", add, mpfr_add, caseCount(1000000), true); }

// Sums of unlike signs follow the add rule, not the exactly rounded difference: the
// smaller operand is first cut to the 48-bit grid of the larger one (its bits below the
// eight guard bits dropped), then the difference is rounded to nearest, ties away.
TEST(AgainstMpfr, AddUnlikeSignsFollowTheAddRule) {
  RandomReals random(4242);
  Number a(40), b(40), cut(40), difference(200), result(40);
  long failures = 0;
  const long count = caseCount(1000000);
  for (long i = 0; i < count && failures < 10; ++i) {
    // Cancellation-heavy: close exponents, often nearly equal magnitudes.
    Real6 x = random.any(2, 254);
    const int spread = static_cast<int>(random.engine()() % 4 == 0 ? random.engine()() % 42
                                                                   : random.engine()() % 3);
    int ey = x.exponent() - spread;
    if (ey < 1) ey = 1;
    std::uint64_t fy = random.engine()() & (Real6::kHiddenBit - 1);
    if (spread == 0 && random.engine()() % 2)
      fy = (x.significand() ^ (random.engine()() & 0xFFF)) & (Real6::kHiddenBit - 1);
    Real6 y = Real6::fromParts(!x.isNegative(), ey, Real6::kHiddenBit | fy);
    if (i % 2) std::swap(x, y);
    const Real6 larger = x.exponent() > y.exponent() ? x : y;
    const Real6 smaller = x.exponent() > y.exponent() ? y : x;
    if (larger.exponent() - smaller.exponent() >= 41) continue;
    // The grid of the larger operand's 48-bit form: 2^(e - 129 - 47).
    const long grid = static_cast<long>(larger.exponent()) - 129 - 47;
    b.set(smaller);
    mpfr_mul_2si(cut.get(), b.get(), -grid, MPFR_RNDN);
    mpfr_trunc(cut.get(), cut.get());
    mpfr_mul_2si(cut.get(), cut.get(), grid, MPFR_RNDN);
    a.set(larger);
    mpfr_add(difference.get(), a.get(), cut.get(), MPFR_RNDN);  // exact at 200 bits
    mpfr_round_nearest_away_begin(result.get());
    mpfr_round_nearest_away_end(result.get(), mpfr_set(result.get(), difference.get(), MPFR_RNDN));
    const Expected expected = result.toReal6();
    Fault fault = Fault::none;
    const Real6 got = add(x, y, fault);
    if (got != expected.value) {
      ++failures;
      ADD_FAILURE() << "add " << describe(x) << " , " << describe(y) << ": got " << describe(got)
                    << ", expected " << describe(expected.value);
    }
  }
}

// The add rule with MPFR: step 1 for a zero operand and step 2 for k >= 41, else the
// smaller operand cut to the 48-bit grid of the larger, the exact sum at 200 bits, zero when
// below the smallest magnitude, else rounded to nearest, ties away.
Expected addRule(Real6 x, Real6 y) {
  if (x.isZero()) return {y};
  if (y.isZero()) return {x};
  const Real6 larger = x.exponent() > y.exponent() ? x : y;
  const Real6 smaller = x.exponent() > y.exponent() ? y : x;
  if (larger.exponent() - smaller.exponent() >= 41) return {larger};
  Number a(40), b(40), cut(40), sum(200), result(40);
  const long grid = static_cast<long>(larger.exponent()) - 129 - 47;
  b.set(smaller);
  mpfr_mul_2si(cut.get(), b.get(), -grid, MPFR_RNDN);
  mpfr_trunc(cut.get(), cut.get());
  mpfr_mul_2si(cut.get(), cut.get(), grid, MPFR_RNDN);
  a.set(larger);
  mpfr_add(sum.get(), a.get(), cut.get(), MPFR_RNDN);  // exact at 200 bits
  if (mpfr_zero_p(sum.get()) || mpfr_get_exp(sum.get()) - 1 < -128) return {};
  mpfr_round_nearest_away_begin(result.get());
  mpfr_round_nearest_away_end(result.get(), mpfr_set(result.get(), sum.get(), MPFR_RNDN));
  return result.toReal6();
}

// Every pair of exponents, 0 (zero) to 255, with significands at the ends of their range
// and between, in all four pairs of signs: add, multiply and divide each against MPFR.
// The long run takes five significands, the default run three.
TEST(AgainstMpfr, EveryExponentPair) {
  std::vector<std::uint64_t> significands = {Real6::kHiddenBit, Real6::kSignificandMask,
                                             Real6::kHiddenBit | 0x5A5A5A5A5A};
  if (caseCount(0) > 0) {
    significands.push_back(Real6::kHiddenBit | 1);
    significands.push_back(Real6::kHiddenBit * 3 / 2);
  }
  auto real = [](bool negative, int e, std::uint64_t m) {
    return e == 0 ? Real6() : Real6::fromParts(negative, e, m);
  };
  long failures = 0;
  for (int ea = 0; ea <= 255 && failures < 10; ++ea) {
    for (int eb = 0; eb <= 255; ++eb) {
      for (const std::uint64_t ma : significands) {
        for (const std::uint64_t mb : significands) {
          for (int signs = 0; signs < 4; ++signs) {
            const Real6 x = real(signs & 1, ea, ma), y = real(signs & 2, eb, mb);
            if (!y.isZero()) checkCase("multiply", multiply, mpfr_mul, x, y, failures);
            if (!y.isZero()) checkCase("divide", divide, mpfr_div, x, y, failures);
            Fault fault = Fault::none;
            const Real6 got = add(x, y, fault);
            const Expected expected = addRule(x, y);
            if ((fault == Fault::overflow) != expected.overflow || got != expected.value) {
              ++failures;
              ADD_FAILURE() << "add " << describe(x) << " , " << describe(y) << ": got "
                            << describe(got) << ", expected " << describe(expected.value)
                            << (expected.overflow ? " (overflow)" : "");
            }
          }
        }
      }
    }
  }
}

TEST(AgainstMpfr, SquareRoot) {
  RandomReals random(77);
  Number a, result;
  long failures = 0;
  const long count = caseCount(1000000);
  for (long i = 0; i < count && failures < 10; ++i) {
    const Real6 x = random.any(1, 255, false);
    a.set(x);
    mpfr_round_nearest_away_begin(result.get());
    mpfr_round_nearest_away_end(result.get(), mpfr_sqrt(result.get(), a.get(), MPFR_RNDN));
    Fault fault = Fault::none;
    const Real6 got = squareRoot(x, fault);
    if (got != result.toReal6().value) {
      ++failures;
      ADD_FAILURE() << "sqrt " << describe(x) << ": got " << describe(got);
    }
  }
}

// The functions: the Real6 nearest the exact value (ties cannot occur).
using FunctionCore = Real6 (*)(Real6);
using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

void checkFunction(const char* name, FunctionCore core, MpfrFunction fn, long count,
                   Real6 (*argument)(RandomReals&)) {
  RandomReals random(0xF00D + static_cast<unsigned>(name[0]) + static_cast<unsigned>(name[1]));
  Number a, result;
  long failures = 0;
  for (long i = 0; i < count && failures < 10; ++i) {
    const Real6 x = argument(random);
    a.set(x);
    fn(result.get(), a.get(), MPFR_RNDN);
    const Real6 expected = result.toReal6().value;
    const Real6 got = core(x);
    if (got != expected) {
      ++failures;
      ADD_FAILURE() << name << " " << describe(x) << ": got " << describe(got) << ", expected "
                    << describe(expected);
    }
  }
}

TEST(AgainstMpfr, Sine) {
  checkFunction("sin", sine, mpfr_sin, caseCount(1000000) / 5, [](RandomReals& r) {
    return r.any(108, 136);  // 2^-21 up to 2^7
  });
}

TEST(AgainstMpfr, NaturalLog) {
  checkFunction(
      "ln",
      [](Real6 x) {
        Fault f = Fault::none;
        return naturalLog(x, f);
      },
      [](mpfr_ptr r, mpfr_srcptr a, mpfr_rnd_t rnd) {
        const int t = mpfr_log(r, a, rnd);
        if (!mpfr_zero_p(r) && mpfr_get_exp(r) <= -26) mpfr_set_zero(r, 1);
        return t;
      },
      caseCount(1000000) / 5, [](RandomReals& r) { return r.any(1, 255, false); });
}

TEST(AgainstMpfr, Exponential) {
  // Positive arguments up to 64 (the negative ones are reciprocals by the Real6 division).
  checkFunction(
      "exp",
      [](Real6 x) {
        Fault f = Fault::none;
        return exponential(x, f);
      },
      mpfr_exp, caseCount(1000000) / 5, [](RandomReals& r) { return r.any(100, 135, false); });
}

}  // namespace
}  // namespace numtext
