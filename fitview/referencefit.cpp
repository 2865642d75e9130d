#include "fitview/referencefit.h"

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/console.h"

namespace fitview {

namespace {

using Eigen::Index;
using WideVector = std::vector<Wide>;
// The QR factors with column pivoting of the matrix of powers in double.
using Factors = Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>>;

Wide magnitude(Wide x) { return x < 0 ? -x : x; }

Wide largestMagnitude(const WideVector& x) {
  Wide largest = 0;
  for (const Wide& e : x) largest = std::max(largest, magnitude(e));
  return largest;
}

// sum_k a[k] s^k by Horner's rule.
Wide polynomialOf(const WideVector& a, Wide s) {
  Wide value = 0;
  for (auto c = a.rbegin(); c != a.rend(); ++c) value = value * s + *c;
  return value;
}

Eigen::VectorXd rounded(const WideVector& x) {
  Eigen::VectorXd d(static_cast<Index>(x.size()));
  for (std::size_t i = 0; i < x.size(); ++i) d(static_cast<Index>(i)) = static_cast<double>(x[i]);
  return d;
}

// The least-squares problem min |v - X a| for X[i][k] = s_i^k, exactly as posed in
// quadruple precision, by Björck's refinement of the augmented system
//   r + X a = v,  X^T r = 0:
// each step forms the system's residuals f = v - r - X a and g = -X^T r in quadruple
// precision and solves for the corrections with the QR factors of X in double,
//   X P = Q [R; 0],  h = R^-T P^T g,  [d1; d2] = Q^T f,
//   da = P R^-1 (d1 - h),  dr = Q [h; d2].
// Where the times determine only `rank` coefficients, the problem is that of the first
// `rank` columns of X P (the others' coefficients 0), with the leading block of R.
// Each step gains about the digits that double keeps beyond the condition number of X
// (which the mapping onto [-1, 1] keeps small); it ends when the corrections no longer
// tell in quadruple precision, or stop shrinking.
class Refinement {
 public:
  Refinement(const WideVector& s, const WideVector& v, const Factors& qr, int N)
      : s_(s), v_(v), qr_(qr), N_(N), rank_(static_cast<int>(qr.rank())) {}

  int refine(WideVector& a) const {
    const std::size_t n = s_.size();
    const auto& p = qr_.colsPermutation().indices();
    WideVector r(n);
    for (std::size_t i = 0; i < n; ++i) r[i] = v_[i] - polynomialOf(a, s_[i]);
    constexpr int kMostSteps = 10;
    const Wide tiny = Wide(std::ldexp(1.0, -110));  // below a quadruple's last place
    Wide previous = std::numeric_limits<double>::max();
    const auto R = qr_.matrixR().topLeftCorner(rank_, rank_).triangularView<Eigen::Upper>();
    int steps = 0;
    for (; steps < kMostSteps; ++steps) {
      // The residuals of the augmented system.
      WideVector f(n), g(N_, Wide(0));
      for (std::size_t i = 0; i < n; ++i) {
        f[i] = v_[i] - r[i] - polynomialOf(a, s_[i]);
        Wide power = 1;
        for (int k = 0; k < N_; ++k, power *= s_[i]) g[k] -= power * r[i];
      }
      // The corrections, by the factors in double.
      Eigen::VectorXd gPivoted(rank_);
      for (int j = 0; j < rank_; ++j) gPivoted(j) = static_cast<double>(g[p(j)]);
      const Eigen::VectorXd h = R.transpose().solve(gPivoted);
      const Eigen::VectorXd d = qr_.householderQ().adjoint() * rounded(f);
      const Eigen::VectorXd dz = R.solve(d.head(rank_) - h);
      Eigen::VectorXd u = d;
      u.head(rank_) = h;
      const Eigen::VectorXd dr = qr_.householderQ() * u;

      Wide step = 0;
      for (int j = 0; j < rank_; ++j) step = std::max(step, magnitude(Wide(dz(j))));
      if (step > previous / 2) break;  // no longer shrinking: the last step stands
      for (int j = 0; j < rank_; ++j) a[p(j)] += dz(j);
      for (std::size_t i = 0; i < n; ++i) r[i] += dr(static_cast<Index>(i));
      previous = step;
      if (step <= tiny * largestMagnitude(a)) return steps + 1;
      platform::pollBreak();  // a long fit answers a break between its steps
    }
    return steps;
  }

 private:
  const WideVector& s_;
  const WideVector& v_;
  const Factors& qr_;
  int N_;
  int rank_;
};

// T[j][k], the coefficient of t^j in s^k for s = alpha t + beta: C(k, j) alpha^j
// beta^(k - j) (j <= k), so that the coefficients in t are c = T a.
std::vector<WideVector> powersOfT(Wide alpha, Wide beta, int N) {
  WideVector alphaPowers(N, Wide(1)), betaPowers(N, Wide(1));
  for (int j = 1; j < N; ++j) {
    alphaPowers[j] = alphaPowers[j - 1] * alpha;
    betaPowers[j] = betaPowers[j - 1] * beta;
  }
  std::vector<WideVector> T(N, WideVector(N, Wide(0)));
  for (int k = 0; k < N; ++k) {
    Wide binomial = 1;  // C(k, j)
    for (int j = 0; j <= k; ++j) {
      T[j][k] = binomial * alphaPowers[j] * betaPowers[k - j];
      binomial = binomial * (k - j) / (j + 1);
    }
  }
  return T;
}

// W = T P R^-1, so that X_t = X_s T^-1 = Q R P^T T^-1 has (X_t^T X_t)^-1 = W W^T and the
// singular values of X_t are the reciprocals of those of W.
std::vector<WideVector> covarianceFactorOf(const Factors& qr, const std::vector<WideVector>& T,
                                           int N) {
  // R^-1, upper triangular, column by column.
  std::vector<WideVector> inverse(N, WideVector(N, Wide(0)));
  const Eigen::MatrixXd& R = qr.matrixR();
  for (int col = 0; col < N; ++col) {
    for (int row = col; row >= 0; --row) {
      Wide sum = row == col ? Wide(1) : Wide(0);
      for (int j = row + 1; j <= col; ++j) sum -= Wide(R(row, j)) * inverse[j][col];
      inverse[row][col] = sum / Wide(R(row, row));
    }
  }
  // P R^-1: row j of R^-1 becomes row p(j).
  std::vector<WideVector> permuted(N);
  const auto& p = qr.colsPermutation().indices();
  for (int j = 0; j < N; ++j) permuted[p(j)] = inverse[j];
  std::vector<WideVector> W(N, WideVector(N, Wide(0)));
  for (int j = 0; j < N; ++j) {
    for (int k = j; k < N; ++k) {
      for (int c = 0; c < N; ++c) W[j][c] += T[j][k] * permuted[k][c];
    }
  }
  return W;
}

double conditionOf(const std::vector<WideVector>& W, int N) {
  using MatrixL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
  MatrixL w(N, N);
  for (int j = 0; j < N; ++j) {
    for (int c = 0; c < N; ++c) w(j, c) = static_cast<long double>(W[j][c]);
  }
  const Eigen::JacobiSVD<MatrixL> svd(w);
  const auto& sigma = svd.singularValues();
  const long double smallest = sigma(N - 1);
  if (smallest == 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(sigma(0) / smallest);
}

}  // namespace

Wide ReferenceFit::at(Wide t) const { return polynomialOf(mapped, (t - center) / halfWidth); }

ReferenceFit referenceFit(const std::vector<Wide>& t, const std::vector<Wide>& v, int degree) {
  ReferenceFit fit;
  const auto [low, high] = std::minmax_element(t.begin(), t.end());
  fit.center = (*low + *high) / 2;
  // All times alike: s = t - center, which is 0 for every point.
  fit.halfWidth = *high > *low ? (*high - *low) / 2 : Wide(1);

  const std::size_t n = t.size();
  const int N = degree + 1;
  WideVector s(n);
  Eigen::MatrixXd powers(static_cast<Index>(n), N);
  for (std::size_t i = 0; i < n; ++i) {
    s[i] = (t[i] - fit.center) / fit.halfWidth;
    Wide power = 1;
    for (int k = 0; k < N; ++k, power *= s[i])
      powers(static_cast<Index>(i), k) = static_cast<double>(power);
  }
  // Factored in place: the matrix of powers becomes the factors.
  const Factors qr(powers);
  platform::pollBreak();
  fit.rank = static_cast<int>(qr.rank());
  const Eigen::VectorXd first = qr.solve(rounded(v));
  fit.mapped.assign(first.data(), first.data() + N);
  if (fit.rank > 0) fit.refinements = Refinement(s, v, qr, N).refine(fit.mapped);

  // sum_k a_k s^k expanded in powers of t, with s = alpha t + beta.
  const Wide alpha = Wide(1) / fit.halfWidth;
  const Wide beta = -fit.center / fit.halfWidth;
  const std::vector<WideVector> T = powersOfT(alpha, beta, N);
  fit.wideCoefficients.assign(N, Wide(0));
  for (int j = 0; j < N; ++j) {
    for (int k = j; k < N; ++k) fit.wideCoefficients[j] += T[j][k] * fit.mapped[k];
  }
  for (const Wide& c : fit.wideCoefficients) fit.coefficients.push_back(static_cast<double>(c));

  if (fit.rank < N) {
    fit.conditionX = std::numeric_limits<double>::infinity();
    return fit;
  }
  fit.covarianceFactor = covarianceFactorOf(qr, T, N);
  fit.conditionX = conditionOf(fit.covarianceFactor, N);
  return fit;
}

}  // namespace fitview
