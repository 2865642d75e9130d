// The real arithmetic, the functions, the field writer and the token reader, side by side
// with MPFR at 40 bits and with native double.
#include <benchmark/benchmark.h>
#include <mpfr.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/functions.h"
#include "numtext/tokens.h"

namespace {

using numtext::Fault;
using numtext::Real6;

// Must stay a power of two, because cycle wraps its index with the mask kOperands - 1.
constexpr int kOperands = 1024;

// Operands of moderate size, so that no operation overflows or underflows.
struct Operands {
  // Index i names the same operand pair in all the vectors; tokens holds the text of the first
  // operand, the one in a and da.
  std::vector<Real6> a, b;
  std::vector<double> da, db;
  std::vector<std::string> tokens;
  Operands() {
    // The fixed seed gives the same operands on each run, so timings of different runs compare
    // like with like.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> value(0.5, 1000.0);
    for (int i = 0; i < kOperands; ++i) {
      const double x = value(rng), y = value(rng);
      char text[32];
      // Real6 gets its value through this text of ten significant digits, while da keeps x itself,
      // so the two can differ beyond the tenth digit.
      std::snprintf(text, sizeof text, "%.10g", x);
      tokens.emplace_back(text);
      a.push_back(*numtext::convertRealToken(text));
      std::snprintf(text, sizeof text, "%.10g", y);
      b.push_back(*numtext::convertRealToken(text));
      da.push_back(x);
      db.push_back(y);
    }
  }
};

// Built on the first call and then shared. The benchmarks fetch it before they enter cycle, which
// keeps the construction out of the timed loop.
const Operands& operands() {
  static const Operands o;
  return o;
}

// Runs `body` once per iteration on operand pair i, cycling through the operands.
template <typename Body>
void cycle(benchmark::State& state, Body body) {
  int i = 0;
  for (auto _ : state) {
    body(i);
    // 1023 + 1 = 1024, and 1024 & 1023 = 0, so the index returns to the first pair without a
    // division or a branch that would add to the time.
    i = (i + 1) & (kOperands - 1);
  }
}

// The operation is a template argument, so it is known at compile time and the compiler can call
// it directly.
template <Real6 (*Op)(Real6, Real6, Fault&)>
void real6Binary(benchmark::State& state) {
  const Operands& o = operands();
  cycle(state, [&](int i) {
    // A fresh fault for each call, so that no operation starts with one left by the call before.
    Fault f = Fault::none;
    benchmark::DoNotOptimize(Op(o.a[i], o.b[i], f));
  });
}

// DoNotOptimize makes the result count as used; without it the compiler could drop the whole
// computation.
template <typename Op>
void doubleBinary(benchmark::State& state, Op op) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(op(o.da[i], o.db[i])); });
}

using MpfrBinary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_srcptr, mpfr_rnd_t);
using MpfrUnary = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// The double operands rounded to 40 bits. The vectors get their full size at once because mpfr_t
// is an array type, which push_back cannot copy.
struct MpfrOperands {
  std::vector<mpfr_t> a, b;
  mpfr_t result;
  MpfrOperands() : a(kOperands), b(kOperands) {
    const Operands& o = operands();
    for (int i = 0; i < kOperands; ++i) {
      // mpfr_init2 has to come before mpfr_set_d: it allocates the number and fixes the precision
      // to which the double is then rounded.
      mpfr_init2(a[i], 40);
      mpfr_init2(b[i], 40);
      mpfr_set_d(a[i], o.da[i], MPFR_RNDN);
      mpfr_set_d(b[i], o.db[i], MPFR_RNDN);
    }
    // One result serves all the MPFR benchmarks, so the loops time no allocation. Its precision is
    // the one the operations round to.
    mpfr_init2(result, 40);
  }
};

MpfrOperands& mpfrOperands() {
  static MpfrOperands o;
  return o;
}

// The operation arrives as a function pointer, so one body serves add, multiply and divide.
void mpfrBinary(benchmark::State& state, MpfrBinary op) {
  MpfrOperands& o = mpfrOperands();
  cycle(state, [&](int i) {
    op(o.result, o.a[i], o.b[i], MPFR_RNDN);
    benchmark::DoNotOptimize(o.result);
  });
}

void mpfrUnary(benchmark::State& state, MpfrUnary op) {
  MpfrOperands& o = mpfrOperands();
  cycle(state, [&](int i) {
    op(o.result, o.a[i], MPFR_RNDN);
    benchmark::DoNotOptimize(o.result);
  });
}

// fn takes the operand alone. Functions that also want a Fault go through the wrappers sqrtCore,
// lnCore and expCore.
template <typename Fn>
void real6Unary(benchmark::State& state, Fn fn) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(fn(o.a[i])); });
}

template <typename Fn>
void doubleUnary(benchmark::State& state, Fn fn) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(fn(o.da[i])); });
}

void real6Compare(benchmark::State& state) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(o.a[i] < o.b[i]); });
}

// Width 8 and 3 decimals, to match the "%8.3f" of doubleFormat.
void real6Format(benchmark::State& state) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(numtext::formatReal(o.a[i], 8, 3)); });
}

void doubleFormat(benchmark::State& state) {
  const Operands& o = operands();
  // Reused by each iteration. The operands stay within 1000, so a field has at most 8 characters,
  // as in "1000.000".
  char text[64];
  cycle(state, [&](int i) {
    std::snprintf(text, sizeof text, "%8.3f", o.da[i]);
    benchmark::DoNotOptimize(text);
  });
}

// Reads the same strings as doubleRead, so both convert identical text.
void real6Read(benchmark::State& state) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(numtext::convertRealToken(o.tokens[i])); });
}

void doubleRead(benchmark::State& state) {
  const Operands& o = operands();
  cycle(state, [&](int i) { benchmark::DoNotOptimize(std::strtod(o.tokens[i].c_str(), nullptr)); });
}

// The operands are at least 0.5, so the root and the logarithm are defined for them. The fault is
// local and not passed on.
Real6 sqrtCore(Real6 x) {
  Fault f = Fault::none;
  return numtext::squareRoot(x, f);
}
Real6 lnCore(Real6 x) {
  Fault f = Fault::none;
  return numtext::naturalLog(x, f);
}
// The largest exponent is 1000 / 16 = 62.5, and exp(62.5) is about 1.4e27; undivided, 1000 would
// be far beyond the largest real. The division is part of the measured time.
Real6 expCore(Real6 x) {
  Fault f = Fault::none;
  // The operands lie in 0.5 .. 1000; a tenth keeps exp in range.
  return numtext::exponential(numtext::divide(x, Real6::fromInteger(16), f), f);
}

}  // namespace

// The names have the form operation/type, so a benchmark filter such as "add/" picks one operation
// with all its rivals.
BENCHMARK(real6Binary<numtext::add>)->Name("add/Real6");
// BENCHMARK_CAPTURE passes what follows the case name to the function after the state, here
// mpfr_add as op.
BENCHMARK_CAPTURE(mpfrBinary, add, mpfr_add)->Name("add/mpfr40");
BENCHMARK_CAPTURE(doubleBinary, add, [](double x, double y) { return x + y; })->Name("add/double");
BENCHMARK(real6Binary<numtext::multiply>)->Name("multiply/Real6");
BENCHMARK_CAPTURE(mpfrBinary, mul, mpfr_mul)->Name("multiply/mpfr40");
BENCHMARK_CAPTURE(doubleBinary, mul, [](double x, double y) {
  return x * y;
})->Name("multiply/double");
BENCHMARK(real6Binary<numtext::divide>)->Name("divide/Real6");
BENCHMARK_CAPTURE(mpfrBinary, div, mpfr_div)->Name("divide/mpfr40");
BENCHMARK_CAPTURE(doubleBinary, div, [](double x, double y) {
  return x / y;
})->Name("divide/double");
BENCHMARK(real6Compare)->Name("compare/Real6");
BENCHMARK_CAPTURE(doubleBinary, cmp, [](double x, double y) {
  return x < y;
})->Name("compare/double");
BENCHMARK_CAPTURE(real6Unary, sqrt, sqrtCore)->Name("sqrt/Real6");
BENCHMARK_CAPTURE(mpfrUnary, sqrt, mpfr_sqrt)->Name("sqrt/mpfr40");
BENCHMARK_CAPTURE(doubleUnary, sqrt, [](double x) { return std::sqrt(x); })->Name("sqrt/double");
BENCHMARK_CAPTURE(real6Unary, sin, numtext::sine)->Name("sin/Real6");
BENCHMARK_CAPTURE(mpfrUnary, sin, mpfr_sin)->Name("sin/mpfr40");
BENCHMARK_CAPTURE(doubleUnary, sin, [](double x) { return std::sin(x); })->Name("sin/double");
BENCHMARK_CAPTURE(real6Unary, ln, lnCore)->Name("ln/Real6");
BENCHMARK_CAPTURE(mpfrUnary, ln, mpfr_log)->Name("ln/mpfr40");
BENCHMARK_CAPTURE(doubleUnary, ln, [](double x) { return std::log(x); })->Name("ln/double");
BENCHMARK_CAPTURE(real6Unary, exp, expCore)->Name("exp/Real6");
// Divides by 16 as expCore does, so both sides time a division and an exponential of about the
// same argument.
BENCHMARK_CAPTURE(doubleUnary, exp, [](double x) { return std::exp(x / 16); })->Name("exp/double");
BENCHMARK(real6Format)->Name("formatReal/Real6");
BENCHMARK(doubleFormat)->Name("formatReal/double");
BENCHMARK(real6Read)->Name("readReal/Real6");
BENCHMARK(doubleRead)->Name("readReal/double");

BENCHMARK_MAIN();
