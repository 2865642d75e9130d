#include "fit/normalequations.h"

#include "numtext/functions.h"

namespace fit {

using numtext::exp;
using numtext::ln;

namespace {

// x^p from ln |x| (x not 0), with P the Real6 of p: exp(P * ln |x|), negative for a
// negative x and an odd p.
Real6 powerFromLog(Real6 x, Real6 logMagnitude, Real6 P, std::int16_t p) {
  const Real6 magnitude = exp(P * logMagnitude);  // @stop fit.power
  return x.isNegative() && p % 2 != 0 ? -magnitude : magnitude;
}

}  // namespace

// All the powers of p in one pass, each by the rule of powerFromLog in the core operations
// (which report a fault instead of stopping); the first power out of range ends the pass.
PowerSums::PowerRow PowerSums::powersOf(const FitTables& t, int p) {
  if (p <= kMaxDegree && kept_[p].formed) return {power_[p].data(), kept_[p].count};
  formLogs(t);
  Real6* powers = p <= kMaxDegree ? power_[p].data() : higherPower_.data();
  const Real6 P = Real6::fromInteger(p);
  int count = 0;
  for (int i = 1; i <= t.pointCount; ++i) {
    const Real6 x = t.abscissa[i];
    numtext::Fault fault = numtext::Fault::none;
    Real6 power = p == 0 ? Real6::fromInteger(1) : Real6();
    if (!x.isZero()) {
      power = numtext::exponential(numtext::multiply(P, logAbscissa_[i], fault), fault);
      if (x.isNegative() && p % 2 != 0) power = -power;
    }
    if (fault != numtext::Fault::none) break;
    powers[i] = power;
    count = i;
  }
  if (p <= kMaxDegree) kept_[p] = {true, count};
  return {powers, count};
}

// Each sum is formed once, over the points in their order. The powers come first, then
// the sum; a power out of range stops the run after the sum of the points before it, as
// if each power had been formed just before it was added, and a sum out of range stops
// it at that point.
Real6 PowerSums::powerSum(const FitTables& t, int p) {
  if (sumFormed_[p]) return sum_[p];
  const PowerRow row = powersOf(t, p);
  Real6 sum;
  // The additions one after another, in the order of the points.
  for (int i = 1; i <= row.count; ++i) sum = sum + row.powers[i];  // @stop fit.powerSum
  sum_[p] = completed(t, row, p, sum);
  sumFormed_[p] = true;
  return sum;
}

// The sum for the right-hand side, formed when asked for: it is needed once. The powers
// are those of the normal entries when one of them formed them first (in the order of
// the dialogue, the entries of a row come before its right-hand side); the right-hand
// side forms them itself when asked first. Either way a power out of range stops the run
// after the terms of the points before it.
Real6 PowerSums::weightedSum(const FitTables& t, int p) {
  const PowerRow row = powersOf(t, p);
  Real6 sum;
  // Each product formed, then added, point after point.
  for (int i = 1; i <= row.count; ++i) {
    const Real6 term = row.powers[i] * t.ordinate[i];  // @stop fit.weightedTerm
    sum = sum + term;                                  // @stop fit.weightedSum
  }
  return completed(t, row, p, sum);
}

void eliminate(FitTables& tables) {
  auto& a = tables.normalMatrix;
  auto& b = tables.rhs;
  const int N = tables.size();
  for (int e = 1; e <= N; ++e) {
    // 1. The pivot, before row e changes.
    const Real6 pivot = a[e][e];
    // 2, 3. Row e, from its diagonal on, and its right-hand side divided by the pivot.
    for (int j = e; j <= N; ++j) a[e][j] = a[e][j] / pivot;  // @stop fit.pivotRow
    b[e] = b[e] / pivot;                                     // @stop fit.pivotRhs
    // 4. Each lower row reduced by row e.
    for (int r = e + 1; r <= N; ++r) {
      const Real6 factor = a[r][e];
      for (int j = e; j <= N; ++j) a[r][j] = a[r][j] - a[e][j] * factor;  // @stop fit.eliminateRow
      b[r] = b[r] - factor * b[e];                                        // @stop fit.eliminateRhs
    }
  }
}

void backSubstitute(FitTables& tables) {
  const auto& a = tables.normalMatrix;
  auto& coef = tables.coef;
  const int N = tables.size();
  coef[N] = tables.rhs[N];
  for (int k = N - 1; k >= 1; --k) {
    coef[k] = tables.rhs[k];
    // @stop fit.coefficient
    for (int j = N; j >= k + 1; --j) coef[k] = coef[k] - a[k][j] * coef[j];
  }
}

// The sum over a row, when every power of p could be formed; else the first power out of
// range is formed again by its rule, which stops the run where the rule stands.
Real6 PowerSums::completed(const FitTables& t, const PowerRow& row, int p, Real6 sum) const {
  if (row.count < t.pointCount) {
    const int i = row.count + 1;
    powerFromLog(t.abscissa[i], logAbscissa_[i], Real6::fromInteger(p),
                 static_cast<std::int16_t>(p));
  }
  return sum;
}

// ln |t| of every point, taken once; none for t = 0.
void PowerSums::formLogs(const FitTables& t) {
  if (logsFormed_) return;
  for (int i = 1; i <= t.pointCount; ++i) {
    const Real6 x = t.abscissa[i];
    logAbscissa_[i] = x.isZero() ? Real6() : ln(abs(x));
  }
  logsFormed_ = true;
}

Real6 powerOf(Real6 x, std::int16_t p) {
  if (x.isZero()) return p == 0 ? Real6::fromInteger(1) : Real6();
  // ln first, then the product with P, then the exponential.
  return powerFromLog(x, ln(abs(x)), Real6::fromInteger(p), p);
}

Real6 normalEntry(FitTables& tables, int row, int col) {
  return tables.sums.powerSum(tables, row + col - 2);
}

Real6 rhsEntry(FitTables& tables, int row) { return tables.sums.weightedSum(tables, row - 1); }

}  // namespace fit
