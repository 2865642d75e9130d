// The numerical core of the fit programs: the normal equations of the least-squares
// polynomial, their Gaussian elimination without pivoting, and back substitution.
// Every table is indexed from 1; entry 0 is never used.
#pragma once

#include <array>
#include <cstdint>

#include "numtext/real6.h"

namespace fit {

using numtext::Real6;

// Up to 32767 points (the largest count a 16-bit integer holds) and a system of at most
// 16 x 16, so the degree is at most 15.
inline constexpr int kMaxPoints = 32767;
inline constexpr int kMaxSize = 16;
inline constexpr int kMaxDegree = kMaxSize - 1;

struct FitTables;

// The sums over the points that the entries are made of, each formed once, when first
// asked for, from the points of the tables it is asked with; the points must not change
// after that. An entry depends only on its exponent p and its sum is formed in the same
// order wherever it stands. The power of a point for p is one value wherever it is used:
// the powers of one exponent are formed together and kept for p up to kMaxDegree, and
// ln |t| is taken once for each point.
class PowerSums {
 public:
  // The sum of t^p over the points, in their order (p = 0 .. 2 kMaxDegree).
  Real6 powerSum(const FitTables& tables, int p);
  // The sum of t^p * V over the points, in their order, each product formed before it is
  // added (p = 0 .. kMaxDegree).
  Real6 weightedSum(const FitTables& tables, int p);

 private:
  // The powers of p for points 1 .. count, from powers(p)[1] on; the power of the next
  // point, when count is below the number of points, is out of range.
  struct PowerRow {
    const Real6* powers;
    int count;
  };
  PowerRow powersOf(const FitTables& tables, int p);
  Real6 completed(const FitTables& tables, const PowerRow& row, int p, Real6 sum) const;
  void formLogs(const FitTables& tables);

  std::array<Real6, 2 * kMaxDegree + 1> sum_{};
  std::array<bool, 2 * kMaxDegree + 1> sumFormed_{};
  std::array<std::array<Real6, kMaxPoints + 1>, kMaxSize> power_{};  // [p][i]
  struct Kept {
    bool formed = false;
    int count = 0;  // points whose power of p is in power_[p]
  };
  std::array<Kept, kMaxSize> kept_{};
  std::array<Real6, kMaxPoints + 1> higherPower_{};  // the powers of one p above kMaxDegree
  std::array<Real6, kMaxPoints + 1> logAbscissa_{};  // ln |t|, 0 for t = 0
  bool logsFormed_ = false;
};

// The tables of one run, held by the fit routine for the length of the run.
struct FitTables {
  std::array<Real6, kMaxPoints + 1> abscissa{};  // the times t of the points, in file order
  std::array<Real6, kMaxPoints + 1> ordinate{};  // the values V of the points
  std::array<Real6, kMaxSize + 1> rhs{};         // right-hand side of the normal equations
  std::array<Real6, kMaxSize + 1> coef{};        // coef[k] multiplies t^(k-1)
  std::array<std::array<Real6, kMaxSize + 1>, kMaxSize + 1> normalMatrix{};  // [row][col]
  std::int16_t degree = 0;
  std::int16_t pointCount = 0;
  PowerSums sums;  // the work the entries share

  // N = degree + 1: the equations, the unknowns and the coefficients.
  int size() const { return degree + 1; }
};

// x to the power p (p >= 0): exp(P * ln x) for x > 0, with P the Real6 of p; for x = 0,
// 1 when p = 0 and 0 otherwise; for x < 0, (-1)^p * exp(P * ln |x|).
Real6 powerOf(Real6 x, std::int16_t p);

// The sum of powerOf(abscissa[i], row + col - 2) over the points, in their order. A sum
// of the same p is formed once: a fault stops the run at the first entry that forms it.
Real6 normalEntry(FitTables& tables, int row, int col);

// The sum of powerOf(abscissa[i], row - 1) * ordinate[i] over the points, in their order;
// the powers are those the entries formed, or formed here when no entry has.
Real6 rhsEntry(FitTables& tables, int row);

// The normal equations in the order of the dialogue, the one assembly of every fit: for
// row = 1..N, each entry normalMatrix[row][col] (col = 1..N) formed, stored and passed to
// onEntry at once, then the row's right-hand side rhs[row], formed after all the entries
// of its row, stored and passed to onRowEnd. A fault stops the run where it arises, after
// the values passed on before it.
template <class OnEntry, class OnRowEnd>
void assembleNormalEquations(FitTables& tables, OnEntry onEntry, OnRowEnd onRowEnd) {
  const int N = tables.size();
  for (int row = 1; row <= N; ++row) {
    for (int col = 1; col <= N; ++col) {
      tables.normalMatrix[row][col] = normalEntry(tables, row, col);
      onEntry(tables.normalMatrix[row][col]);
    }
    tables.rhs[row] = rhsEntry(tables, row);
    onRowEnd(tables.rhs[row]);
  }
}

// Reduces normalMatrix and rhs (rows and columns 1..degree + 1) in place: each row is
// divided by its pivot and reduced by the rows above it. No pivot search, no test of the
// pivot: a zero pivot stops the run with the division fault.
void eliminate(FitTables& tables);

// Sets coef[1..degree + 1] from the reduced system; the diagonal is taken as one.
void backSubstitute(FitTables& tables);

}  // namespace fit
