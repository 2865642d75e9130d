#include "fit/normalequations.h"

#include "numtext/functions.h"

namespace fit {

using numtext::exp;
using numtext::ln;

namespace {

// x^p from ln |x| (x not 0), with P the Real6 of p: exp(P * ln |x|), negative for a
// negative x and an odd p.
Real6 powerFromLog(Real6 x, Real6 logMagnitude, Real6 P, std::int16_t p) {
  const Real6 magnitude = exp(P * logMagnitude);
  return x.isNegative() && p % 2 != 0 ? -magnitude : magnitude;
}

// ln |t| of every point, taken once; none for t = 0.
void formLogs(FitTables& t) {
  if (t.logsFormed) return;
  for (int i = 1; i <= t.pointCount; ++i) {
    const Real6 x = t.abscissa[i];
    t.logAbscissa[i] = x.isZero() ? Real6() : ln(abs(x));
  }
  t.logsFormed = true;
}

// The power of point i for p, from the point's logarithm; P is the Real6 of p.
Real6 pointPower(const FitTables& t, int i, Real6 P, std::int16_t p) {
  const Real6 x = t.abscissa[i];
  if (x.isZero()) return p == 0 ? Real6::fromInteger(1) : Real6();
  return powerFromLog(x, t.logAbscissa[i], P, p);
}

}  // namespace

Real6 powerOf(Real6 x, std::int16_t p) {
  if (x.isZero()) return p == 0 ? Real6::fromInteger(1) : Real6();
  // ln first, then the product with P, then the exponential.
  return powerFromLog(x, ln(abs(x)), Real6::fromInteger(p), p);
}

Real6 normalEntry(FitTables& tables, int row, int col) {
  const auto p = static_cast<std::int16_t>(row + col - 2);
  if (tables.powerSumFormed[p]) return tables.powerSum[p];
  formLogs(tables);
  const Real6 P = Real6::fromInteger(p);
  const bool keep = p <= tables.degree;  // the right-hand side needs these powers again
  Real6 sum;
  for (int i = 1; i <= tables.pointCount; ++i) {
    const Real6 power = pointPower(tables, i, P, p);
    if (keep) tables.power[i][p] = power;
    sum = sum + power;
  }
  tables.powerSum[p] = sum;
  tables.powerSumFormed[p] = true;
  return sum;
}

Real6 rhsEntry(FitTables& tables, int row) {
  const auto p = static_cast<std::int16_t>(row - 1);
  // The entries of the row formed these powers; asked for alone, the entry forms its own.
  const bool kept = tables.powerSumFormed[p];
  if (!kept) formLogs(tables);
  const Real6 P = Real6::fromInteger(p);
  Real6 sum;
  for (int i = 1; i <= tables.pointCount; ++i) {
    const Real6 power = kept ? tables.power[i][p] : pointPower(tables, i, P, p);
    const Real6 term = power * tables.ordinate[i];
    sum = sum + term;
  }
  return sum;
}

void eliminate(FitTables& tables) {
  auto& a = tables.normalMatrix;
  auto& b = tables.rhs;
  const int N = tables.degree + 1;
  for (int e = 1; e <= N; ++e) {
    // 1. The pivot, before row e changes.
    const Real6 pivot = a[e][e];
    // 2, 3. Row e, from its diagonal on, and its right-hand side divided by the pivot.
    for (int j = e; j <= N; ++j) a[e][j] = a[e][j] / pivot;
    b[e] = b[e] / pivot;
    // 4. Each lower row reduced by row e.
    for (int r = e + 1; r <= N; ++r) {
      const Real6 factor = a[r][e];
      for (int j = e; j <= N; ++j) a[r][j] = a[r][j] - a[e][j] * factor;
      b[r] = b[r] - factor * b[e];
    }
  }
}

void backSubstitute(FitTables& tables) {
  const auto& a = tables.normalMatrix;
  auto& coef = tables.coef;
  const int N = tables.degree + 1;
  coef[N] = tables.rhs[N];
  for (int k = N - 1; k >= 1; --k) {
    coef[k] = tables.rhs[k];
    for (int j = N; j >= k + 1; --j) coef[k] = coef[k] - a[k][j] * coef[j];
  }
}

}  // namespace fit
