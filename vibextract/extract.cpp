#include "vibextract/extract.h"

#include <limits>
#include <string>

#include "numtext/real6.h"
#include "numtext/tokens.h"

namespace vibextract {

namespace {

using numtext::convertIntegerToken;

using numtext::Uint128;

constexpr int kDecimals = 3;
constexpr int kMaxSignificantDigits = 19;
constexpr Uint128 kUint128Max = std::numeric_limits<Uint128>::max();

bool isBlank(char ch) { return static_cast<unsigned char>(ch) <= 32; }
bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

std::string_view skipBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  return text;
}

// The length of the field at the start of `text` (an optional '-', digits, a point and
// exactly 3 decimals), 0 when none stands there.
std::size_t fieldLength(std::string_view text) {
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '-') ++pos;
  const std::size_t firstDigit = pos;
  while (pos < text.size() && isDigit(text[pos])) ++pos;
  if (pos == firstDigit || pos == text.size() || text[pos] != '.') return 0;
  ++pos;
  for (int d = 0; d < kDecimals; ++d, ++pos) {
    if (pos == text.size() || !isDigit(text[pos])) return 0;
  }
  return pos;
}

}  // namespace

SplitRow splitRow(std::string_view line) {
  SplitRow row;
  std::string_view rest = skipBlanks(line);
  while (row.count < kColumns) {
    const std::size_t length = fieldLength(rest);
    if (length == 0) break;
    row.fields[row.count++] = rest.substr(0, length);
    rest = skipBlanks(rest.substr(length));
  }
  row.rest = rest;
  return row;
}

std::string tooLongALine() {
  return "longer than any line of a result table (more than " + std::to_string(kLongestTableLine) +
         " characters)";
}

std::optional<numtext::Real6> realOfToken(std::string_view token) {
  const std::optional<numtext::Real6> real = numtext::convertRealToken(token);
  if (real || token.empty() || fieldLength(token) != token.size()) return real;
  const std::optional<ExactDecimal> exact = exactDecimal(token);
  if (!exact) return std::nullopt;
  const std::string shorter = (exact->negative ? "-" : "") + std::to_string(exact->digits) + "e" +
                              std::to_string(exact->exponent);
  return numtext::convertRealToken(shorter);
}

bool isTableHeader(std::string_view line) {
  std::string_view rest = skipBlanks(line);
  for (std::string_view name : kColumnNames) {
    if (rest.substr(0, name.size()) != name) return false;
    rest.remove_prefix(name.size());
    if (!rest.empty() && !isBlank(rest.front())) return false;
    rest = skipBlanks(rest);
  }
  return rest.empty();
}

std::optional<ExactDecimal> exactDecimal(std::string_view token) {
  ExactDecimal number;
  std::size_t pos = 0;
  if (pos < token.size() && (token[pos] == '+' || token[pos] == '-' || token[pos] == ' ')) {
    number.negative = token[pos] == '-';
    ++pos;
  }
  // The digits before and after the point, without leading zeros; the zeros at the end
  // are held back until a digit other than 0 follows them.
  int significant = 0;
  int heldZeros = 0;
  int digitsAfterPoint = 0;
  bool afterPoint = false;
  for (; pos < token.size() && (isDigit(token[pos]) || token[pos] == '.'); ++pos) {
    if (token[pos] == '.') {
      afterPoint = true;
      continue;
    }
    if (afterPoint) ++digitsAfterPoint;
    const int digit = token[pos] - '0';
    if (digit == 0) {
      if (significant > 0) ++heldZeros;
      continue;
    }
    if (significant + heldZeros + 1 > kMaxSignificantDigits) return std::nullopt;
    significant += heldZeros + 1;
    for (; heldZeros > 0; --heldZeros) number.digits *= 10;
    number.digits = number.digits * 10 + static_cast<std::uint64_t>(digit);
  }
  int exponent = 0;
  if (pos < token.size()) {  // 'E' or 'e' and its integer
    exponent = convertIntegerToken(token.substr(pos + 1)).value_or(0);
  }
  number.exponent = exponent - digitsAfterPoint + heldZeros;
  if (number.digits == 0) return ExactDecimal{};
  return number;
}

std::optional<std::int32_t> scaledInteger(ExactDecimal value, ExactDecimal numerator,
                                          ExactDecimal denominator) {
  // value * numerator / denominator = (n / d) * 10^e, n below 10^38 and d below 10^19.
  Uint128 n = Uint128{value.digits} * numerator.digits;
  Uint128 d = denominator.digits;
  const bool negative = (value.negative != numerator.negative) != denominator.negative;
  if (n == 0) return 0;
  int e = value.exponent + numerator.exponent - denominator.exponent;
  // n * 10^e beyond 3.4e37 with d below 10^19 is far outside the 32-bit range.
  for (; e > 0; --e) {
    if (n > kUint128Max / 10) return std::nullopt;
    n *= 10;
  }
  // d * 10^-e beyond 3.4e38 makes the quotient below 0.3: it rounds to 0.
  for (; e < 0; ++e) {
    if (d > kUint128Max / 10) return 0;
    d *= 10;
  }
  // Round half away from zero: up when the remainder is at least half of d.
  Uint128 magnitude = n / d;
  const Uint128 remainder = n % d;
  if (remainder >= d - remainder) ++magnitude;
  const Uint128 limit = negative ? Uint128{1} << 31 : (Uint128{1} << 31) - 1;
  if (magnitude > limit) return std::nullopt;
  const auto m = static_cast<std::int64_t>(magnitude);
  return static_cast<std::int32_t>(negative ? -m : m);
}

std::int32_t pickedRow(std::int32_t k, std::int32_t rows, std::int32_t count) {
  if (count >= rows || count <= 1) return k;
  // 1 + floor(((k - 1)(rows - 1) + (count - 1) / 2) / (count - 1)), in halves so that a
  // half rounds up.
  const std::int64_t twiceProduct = 2 * std::int64_t{k - 1} * (rows - 1);
  const std::int64_t span = count - 1;
  return static_cast<std::int32_t>(1 + (twiceProduct + span) / (2 * span));
}

}  // namespace vibextract
