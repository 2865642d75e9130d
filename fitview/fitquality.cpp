#include "fitview/fitquality.h"

#include <Eigen/Dense>
#include <Eigen/SVD>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// IEEE quadruple precision: long double where it is that (WebAssembly, 64-bit ARM),
// the compiler's own quadruple type on x86.
#if defined(__SIZEOF_FLOAT128__) && !defined(__EMSCRIPTEN__)
using Wide = __float128;
#else
using Wide = long double;
#endif
}  // namespace

namespace fitview {

std::string suiteFitStopWords(int degree) {
  return "the suite's fit in 6-byte reals of degree " + std::to_string(degree) +
         " stopped, as the fit programs would (200: a zero pivot; 205: a power, sum or "
         "product beyond 1.7e38)";
}

std::vector<Real6> suiteFit(fit::FitTables& tables) {
  const int N = tables.degree + 1;
  // The normal equations row by row, each right-hand side after the entries of its row.
  for (int row = 1; row <= N; ++row) {
    for (int col = 1; col <= N; ++col) {
      tables.normalMatrix[row][col] = fit::normalEntry(tables, row, col);
    }
    tables.rhs[row] = fit::rhsEntry(tables, row);
  }
  fit::eliminate(tables);
  fit::backSubstitute(tables);
  return std::vector<Real6>(tables.coef.begin() + 1, tables.coef.begin() + 1 + N);
}

double polynomialAt(const std::vector<double>& coefficients, double t) {
  double value = 0;
  for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c) value = value * t + *c;
  return value;
}

double ReferenceFit::at(double t) const { return polynomialAt(mapped, (t - center) / halfWidth); }

ReferenceFit referenceFit(const std::vector<double>& t, const std::vector<double>& v, int degree) {
  ReferenceFit fit;
  const auto [low, high] = std::minmax_element(t.begin(), t.end());
  fit.center = (*low + *high) / 2;
  // All times alike: s = t - center, which is 0 for every point.
  fit.halfWidth = *high > *low ? (*high - *low) / 2 : 1;

  const Eigen::Index n = static_cast<Eigen::Index>(t.size());
  const int N = degree + 1;
  Eigen::MatrixXd powers(n, N);
  for (Eigen::Index i = 0; i < n; ++i) {
    const double s = (t[i] - fit.center) / fit.halfWidth;
    double power = 1;
    for (int k = 0; k < N; ++k, power *= s) powers(i, k) = power;
  }
  const Eigen::VectorXd values = Eigen::Map<const Eigen::VectorXd>(v.data(), n);
  const Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(powers);
  const Eigen::VectorXd solution = qr.solve(values);
  fit.rank = static_cast<int>(qr.rank());
  fit.mapped.assign(solution.data(), solution.data() + N);

  // sum_k a_k ((t - center) / halfWidth)^k expanded in powers of t: with alpha = 1 /
  // halfWidth and beta = -center / halfWidth, the coefficient of t^j is
  // sum_{k >= j} a_k C(k, j) alpha^j beta^(k - j).
  // The sums in IEEE quadruple precision, by its plain operations only, so that every build
  // (WebAssembly's long double is quadruple, x86's is 80-bit) writes the same digits.
  const Wide alpha = Wide(1) / Wide(fit.halfWidth);
  const Wide beta = -Wide(fit.center) / Wide(fit.halfWidth);
  std::vector<Wide> alphaPowers(N, Wide(1)), betaPowers(N, Wide(1));
  for (int j = 1; j < N; ++j) {
    alphaPowers[j] = alphaPowers[j - 1] * alpha;
    betaPowers[j] = betaPowers[j - 1] * beta;
  }
  std::vector<Wide> expanded(N, Wide(0));
  for (int k = 0; k < N; ++k) {
    Wide binomial = 1;  // C(k, j)
    for (int j = 0; j <= k; ++j) {
      expanded[j] += Wide(fit.mapped[k]) * binomial * alphaPowers[j] * betaPowers[k - j];
      binomial = binomial * (k - j) / (j + 1);
    }
  }
  fit.coefficients.clear();
  for (const Wide& c : expanded) fit.coefficients.push_back(static_cast<double>(c));
  return fit;
}

Quality quality(const std::vector<double>& values, const std::vector<double>& fitted) {
  Quality q;
  const std::size_t n = values.size();
  double mean = 0;
  for (double v : values) mean += v;
  mean /= static_cast<double>(n);
  double squaredResiduals = 0;
  double squaredDeviations = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double residual = values[i] - fitted[i];
    squaredResiduals += residual * residual;
    squaredDeviations += (values[i] - mean) * (values[i] - mean);
    q.largest = std::max(q.largest, std::fabs(residual));
  }
  q.rms = std::sqrt(squaredResiduals / static_cast<double>(n));
  q.rSquared = squaredDeviations > 0 ? 1 - squaredResiduals / squaredDeviations
                                     : std::numeric_limits<double>::quiet_NaN();
  return q;
}

double normalMatrixCondition(const std::vector<double>& t, int degree) {
  using MatrixL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
  const Eigen::Index n = static_cast<Eigen::Index>(t.size());
  const int N = degree + 1;
  MatrixL powers(n, N);
  for (Eigen::Index i = 0; i < n; ++i) {
    long double power = 1;
    for (int k = 0; k < N; ++k, power *= t[i]) powers(i, k) = power;
  }
  const Eigen::JacobiSVD<MatrixL> svd(powers);
  const auto& sigma = svd.singularValues();
  const long double largest = sigma(0);
  const long double smallest = sigma(sigma.size() - 1);
  if (largest == 0 || smallest <= largest * std::numeric_limits<long double>::epsilon() * N) {
    return std::numeric_limits<double>::infinity();
  }
  const long double ratio = largest / smallest;
  return static_cast<double>(ratio * ratio);
}

}  // namespace fitview
