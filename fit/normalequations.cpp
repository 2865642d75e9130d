#include "fit/normalequations.h"

#include "numtext/functions.h"

namespace fit {

Real6 powerOf(Real6 x, std::int16_t p) {
  if (x.isZero()) return p == 0 ? Real6::fromInteger(1) : Real6();
  // ln first, then the product with P, then the exponential.
  const Real6 P = Real6::fromInteger(p);
  const Real6 magnitude = numtext::exp(P * numtext::ln(abs(x)));
  return x.isNegative() && p % 2 != 0 ? -magnitude : magnitude;
}

Real6 normalEntry(const FitTables& tables, int row, int col) {
  const auto p = static_cast<std::int16_t>(row + col - 2);
  Real6 sum;
  for (int i = 1; i <= tables.pointCount; ++i) sum = sum + powerOf(tables.abscissa[i], p);
  return sum;
}

Real6 rhsEntry(const FitTables& tables, int row) {
  const auto p = static_cast<std::int16_t>(row - 1);
  Real6 sum;
  for (int i = 1; i <= tables.pointCount; ++i) {
    const Real6 term = powerOf(tables.abscissa[i], p) * tables.ordinate[i];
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
