#include "fit/normalequations.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "numtext/decimal.h"
#include "numtext/tokens.h"

namespace fit {
namespace {

using numtext::operator""_r;

std::string fixed(Real6 x, int decimals) { return numtext::formatReal(x, 0, decimals); }

struct Point {
  Real6 t;
  Real6 V;
};

// The tables of a run with the given points and degree (the tables are large: on the heap).
std::unique_ptr<FitTables> tablesFor(const std::vector<Point>& points, int degree) {
  auto tables = std::make_unique<FitTables>();
  tables->pointCount = static_cast<std::int16_t>(points.size());
  tables->degree = static_cast<std::int16_t>(degree);
  for (std::size_t i = 0; i < points.size(); ++i) {
    tables->abscissa[i + 1] = points[i].t;
    tables->ordinate[i + 1] = points[i].V;
  }
  return tables;
}

void assemble(FitTables& t) {
  const int N = t.degree + 1;
  for (int row = 1; row <= N; ++row) {
    for (int col = 1; col <= N; ++col) t.normalMatrix[row][col] = normalEntry(t, row, col);
    t.rhs[row] = rhsEntry(t, row);
  }
}

TEST(PowerOf, ExactCasesAndTheSignOfNegativeBases) {
  struct Case {
    Real6 x;
    std::int16_t p;
    Real6 expected;
  };
  const Case cases[] = {
      {0_r, 0, 1_r},     {0_r, 1, 0_r},      {0_r, 7, 0_r},  // no logarithm of 0
      {3_r, 0, 1_r},     {-3_r, 0, 1_r},     {1_r, 9, 1_r},  // exp(0) = 1
      {-1_r, 3, -1_r},   {-1_r, 4, 1_r},                     // (-1)^p
      {1e-30_r, 2, 0_r}, {-1e-30_r, 3, 0_r},                 // underflow gives 0, no fault
  };
  for (const Case& c : cases) {
    EXPECT_EQ(powerOf(c.x, c.p), c.expected) << fixed(c.x, 3) << "^" << c.p;
  }
}

TEST(PowerOf, NegativeBaseIsTheMagnitudesPowerWithTheSignOfMinusOneToP) {
  for (const Real6 x : {1.5_r, 0.25_r, 7_r}) {
    for (std::int16_t p = 1; p <= 6; ++p) {
      const Real6 magnitude = powerOf(x, p);
      EXPECT_EQ(powerOf(-x, p), p % 2 == 0 ? magnitude : -magnitude) << fixed(x, 3) << "^" << p;
    }
  }
  EXPECT_EQ(fixed(powerOf(2_r, 10), 4), "1024.0000");
  EXPECT_EQ(fixed(powerOf(-2_r, 9), 4), "-512.0000");
}

TEST(NormalEquations, ThreePointsOfAStraightLine) {
  // (0, 1), (1, 3), (2, 5): the point at t = 0 adds only to [1][1] and to rhs[1].
  auto t = tablesFor({{0_r, 1_r}, {1_r, 3_r}, {2_r, 5_r}}, 1);
  assemble(*t);
  EXPECT_EQ(t->normalMatrix[1][1], 3_r);
  EXPECT_EQ(fixed(t->normalMatrix[1][2], 9), "3.000000000");
  EXPECT_EQ(t->normalMatrix[1][2], t->normalMatrix[2][1]);
  EXPECT_EQ(fixed(t->normalMatrix[2][2], 9), "5.000000000");
  EXPECT_EQ(t->rhs[1], 9_r);
  EXPECT_EQ(fixed(t->rhs[2], 9), "13.000000000");
}

TEST(NormalEquations, EqualEntriesShareOneSumFormedLikeEachOfThem) {
  // Each entry as its own sum of powerOf over the points, in their order: the shared sums
  // and the kept powers must give these very values wherever they stand.
  const std::vector<Point> points = {{0.3_r, 1_r},  {0_r, -2_r},   {1.7_r, 0.5_r},
                                     {-2.2_r, 3_r}, {0.01_r, 7_r}, {9.5_r, -1.25_r}};
  auto t = tablesFor(points, 4);
  assemble(*t);
  for (int row = 1; row <= 5; ++row) {
    for (int col = 1; col <= 5; ++col) {
      Real6 sum;
      for (const Point& point : points) {
        sum = sum + powerOf(point.t, static_cast<std::int16_t>(row + col - 2));
      }
      EXPECT_EQ(t->normalMatrix[row][col], sum) << row << ", " << col;
    }
    Real6 rhs;
    for (const Point& point : points) {
      rhs = rhs + powerOf(point.t, static_cast<std::int16_t>(row - 1)) * point.V;
    }
    EXPECT_EQ(t->rhs[row], rhs) << row;
    // A right-hand side asked for before any entry forms its own powers.
    EXPECT_EQ(rhsEntry(*tablesFor(points, 4), row), rhs) << row;
  }
}

TEST(NormalEquations, NegativeAbscissaeCountWithTheirSign) {
  // V = 1 + 2t at t = -2, -1, 1: sums of t^p and V t^p with the signs of odd powers.
  auto t = tablesFor({{-2_r, -3_r}, {-1_r, -1_r}, {1_r, 3_r}}, 2);
  assemble(*t);
  EXPECT_EQ(fixed(t->normalMatrix[1][2], 9), "-2.000000000");  // -2 - 1 + 1
  EXPECT_EQ(fixed(t->normalMatrix[2][2], 9), "6.000000000");   // 4 + 1 + 1
  EXPECT_EQ(fixed(t->normalMatrix[2][3], 9), "-8.000000000");  // -8 - 1 + 1
  EXPECT_EQ(fixed(t->rhs[2], 9), "10.000000000");              // 6 + 1 + 3
  eliminate(*t);
  backSubstitute(*t);
  EXPECT_EQ(fixed(t->coef[1], 6), "1.000000");
  EXPECT_EQ(fixed(t->coef[2], 6), "2.000000");
  EXPECT_EQ(fixed(t->coef[3], 6), "0.000000");
}

TEST(Eliminate, DividesByThePivotTakenBeforeTheRowChangesAndKeepsTheFactor) {
  // A pivot read again after the diagonal was divided, or a factor read again after
  // [2][1] was reduced, would leave other numbers here.
  auto t = tablesFor({}, 1);
  t->normalMatrix[1][1] = 3_r;
  t->normalMatrix[1][2] = 3_r;
  t->normalMatrix[2][1] = 3_r;
  t->normalMatrix[2][2] = 5_r;
  t->rhs[1] = 9_r;
  t->rhs[2] = 13_r;
  eliminate(*t);
  EXPECT_EQ(t->normalMatrix[1][1], 1_r);
  EXPECT_EQ(t->normalMatrix[1][2], 1_r);
  EXPECT_EQ(t->normalMatrix[2][1], 0_r);
  EXPECT_EQ(t->normalMatrix[2][2], 1_r);
  EXPECT_EQ(t->rhs[1], 3_r);
  EXPECT_EQ(t->rhs[2], 2_r);
  backSubstitute(*t);
  EXPECT_EQ(t->coef[1], 1_r);
  EXPECT_EQ(t->coef[2], 2_r);
}

TEST(Eliminate, OneEquationIsDividedByItsPivot) {
  auto t = tablesFor({{1_r, 2_r}, {2_r, 4_r}, {5_r, 9_r}}, 0);
  assemble(*t);
  eliminate(*t);
  backSubstitute(*t);
  EXPECT_EQ(t->coef[1], 5_r);  // the mean, 15 / 3
}

TEST(BackSubstitute, SubtractsInDescendingColumnOrderAndReadsNoDiagonal) {
  // coef[1] = (1 - 1e-15 * 1) - 1 * 1: the small term is lost against 1 first, so 0. The
  // ascending order, (1 - 1) - 1e-15, would give -1e-15.
  auto t = tablesFor({}, 2);
  t->rhs[1] = 1_r;
  t->rhs[2] = 1_r;
  t->rhs[3] = 1_r;
  t->normalMatrix[1][2] = 1_r;
  t->normalMatrix[1][3] = 1e-15_r;
  t->normalMatrix[2][3] = 0_r;
  // Neither the diagonal nor the entries left of it are read.
  t->normalMatrix[1][1] = 1e30_r;
  t->normalMatrix[2][2] = -7_r;
  t->normalMatrix[2][1] = 5_r;
  t->normalMatrix[3][1] = 11_r;
  backSubstitute(*t);
  EXPECT_EQ(t->coef[3], 1_r);
  EXPECT_EQ(t->coef[2], 1_r);
  EXPECT_EQ(t->coef[1], 0_r);
}

TEST(Fit, DegreeNMinusOnePassesThroughEveryPoint) {
  const std::vector<Point> points = {{0_r, 2_r}, {0.5_r, -1_r}, {1.5_r, 4_r}, {3_r, 0.25_r}};
  auto t = tablesFor(points, 3);
  assemble(*t);
  eliminate(*t);
  backSubstitute(*t);
  for (const Point& point : points) {
    Real6 value = t->coef[4];  // Horner's rule, only to check the polynomial
    for (int k = 3; k >= 1; --k) value = value * point.t + t->coef[k];
    EXPECT_EQ(fixed(value, 6), fixed(point.V, 6)) << "at t = " << fixed(point.t, 2);
  }
}

}  // namespace
}  // namespace fit
