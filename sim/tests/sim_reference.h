// A second computation of the simulation in long double, written as a state vector and
// its derivative, for checking the printed tables of the programs. It shares no code with
// the programs; it differs from them by the rounding of the 40-bit reals (about 1e-12 per
// operation), which moves a printed field only when its value lies close to a rounding
// boundary of the field, and by the decision of the force at t = Tmax / 2, which the last
// bit of the accumulated time decides for an even n.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/crlf_lines.h"

namespace simref {

enum class Rule { euler, heun };

struct Build {
  const char* program;
  const char* resultFile;
  Rule rule;
  long double dampingFactor;
};

// A build in a test's name and its parameter dump: the program's name.
inline void PrintTo(const Build& build, std::ostream* os) { *os << build.program; }

inline constexpr std::array<Build, 3> kBuilds = {{
    {"vibheun2", "rez22.txt", Rule::heun, 2.0L},
    {"vibheun05", "rez205.txt", Rule::heun, 0.5L},
    {"vibeuler1", "rez1.txt", Rule::euler, 1.0L},
}};

// The input record, each value as the token text that dan.txt holds.
struct Tokens {
  std::array<std::string, 9> text;  // m1 m2 d1 d2 y10 y20 V10 V20 n

  std::string danFile() const {
    std::string line;
    for (const std::string& t : text) line += (line.empty() ? "" : " ") + t;
    return line + "\r\n";
  }
};

// One printed row: t y1 y2 V1 V2.
using Row = std::array<long double, 5>;

struct Run {
  std::vector<Row> rows;  // the written rows 1 .. n+1
  std::array<long double, 4> maxima{};
  bool pulseDecidedNearHalfSpan = false;  // some evaluation had t close to Tmax / 2
  bool pulseNearHalfSpanByTime = false;   // ... and t < Tmax / 2 said this there
  bool leftRange = false;  // a step left the 40-bit range; rows holds those before it
};

// The largest magnitude of the 40-bit reals.
inline constexpr long double kLargest = 1.7014118346046923e38L;

// Simulates in long double. Where the time of an evaluation lies within a few units of
// the last 40-bit place of Tmax / 2, the force is on exactly when pulseNearHalfSpan is
// set. A step whose state leaves the 40-bit range ends the run.
inline Run simulate(const Tokens& tokens, const Build& build, bool pulseNearHalfSpan) {
  std::array<long double, 8> in{};
  for (int j = 0; j < 8; ++j) in[j] = std::strtold(tokens.text[j].c_str(), nullptr);
  const auto n = static_cast<std::int16_t>(std::stol(tokens.text[8]));
  const long double m1 = in[0], m2 = in[1], d1 = in[2], d2 = in[3];
  const long double y10 = in[4], y20 = in[5], V10 = in[6], V20 = in[7];

  const long double g = 9.8L;
  const long double k1 = m1 * g / d1;
  const long double k2 = (m1 + m2) * g / d2;
  const long double omega = std::sqrt((k1 + k2) / (m1 + m2));
  const long double c = build.dampingFactor * (m1 + m2) * g / ((d1 + d2) * omega);
  const long double T1 = 6.28L * std::sqrt(m1 / k1);
  const long double T2 = 6.28L * std::sqrt(m2 / k2);
  const long double Tmax = 3 * std::max(T1, T2);
  const long double h = Tmax / n;
  const long double halfSpan = Tmax / 2;
  const long double nearHalf = 1e-10L * Tmax;

  Run run;
  // state: y1, y2, V1, V2; derivative: V1, V2, a1, a2
  using State = std::array<long double, 4>;
  auto derivative = [&](long double t, const State& s) {
    const long double spring = k1 * (s[0] - s[1]) + c * (s[2] - s[3]);
    bool on = t < halfSpan;
    if (std::fabs(t - halfSpan) <= nearHalf) {
      run.pulseDecidedNearHalfSpan = true;
      run.pulseNearHalfSpanByTime = on;
      on = pulseNearHalfSpan;
    }
    const long double force = on ? m1 * g * std::sin(omega * t) : 0;
    return State{s[2], s[3], (force - spring) / m1, (spring - k2 * s[1]) / m2};
  };
  auto fits = [](const State& s) {
    for (long double v : s) {
      if (!(std::fabs(v) < kLargest)) return false;
    }
    return true;
  };

  long double t = 0;
  State s = {y10, y20, V10, V20};
  std::vector<Row> all;  // rows 1 .. n+2
  all.push_back({t, s[0], s[1], s[2], s[3]});
  const int last = n + 1;
  for (int i = 1; i == 1 || i <= last; ++i) {
    const State f0 = derivative(t, s);
    State next;
    if (build.rule == Rule::euler) {
      for (int j = 0; j < 4; ++j) next[j] = s[j] + h * f0[j];
    } else {
      State predicted;
      for (int j = 0; j < 4; ++j) predicted[j] = s[j] + h * f0[j];
      const State f1 = derivative(t + h, predicted);
      for (int j = 0; j < 4; ++j) next[j] = s[j] + h / 2 * (f0[j] + f1[j]);
    }
    if (!fits(next)) {
      run.leftRange = true;
      return run;
    }
    t += h;
    s = next;
    all.push_back({t, s[0], s[1], s[2], s[3]});
    run.rows.push_back(all[i - 1]);
  }
  for (int j = 0; j < 4; ++j) run.maxima[j] = std::fabs(all[0][j + 1]);
  for (int i = 2; i <= n; ++i) {
    for (int j = 0; j < 4; ++j)
      run.maxima[j] = std::max(run.maxima[j], std::fabs(all[i - 1][j + 1]));
  }
  return run;
}

// --- Printed fields ----------------------------------------------------------------

// The fields of a table or value line: each is [-]digits.ddd, right-aligned, and a field
// longer than its width runs into the next one, so the line is split by the decimals.
inline std::optional<std::vector<std::string>> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const std::size_t start = pos;
    if (pos < line.size() && line[pos] == '-') ++pos;
    while (pos < line.size() && std::isdigit(static_cast<unsigned char>(line[pos]))) ++pos;
    if (pos == start || pos >= line.size() || line[pos] != '.') return std::nullopt;
    pos += 4;
    if (pos > line.size()) return std::nullopt;
    fields.push_back(line.substr(start, pos - start));
  }
  return fields;
}

// The field text of v with 3 decimals, rounded half away from zero; '-' for any negative v.
inline std::string field3(long double v) {
  const long double scaled = std::round(std::fabs(v) * 1000);
  std::ostringstream text;
  text.precision(0);
  text << std::fixed << (v < 0 ? "-" : "") << std::floor(scaled / 1000) << '.';
  const auto thousandths = static_cast<long long>(std::fmod(scaled, 1000));
  text << static_cast<char>('0' + thousandths / 100)
       << static_cast<char>('0' + thousandths / 10 % 10)
       << static_cast<char>('0' + thousandths % 10);
  return text.str();
}

// How far v lies from the nearest value at which its printed field changes: a rounding
// boundary (x.xxx5) or, for the sign, zero.
inline long double boundaryDistance(long double v) {
  const long double scaled = std::fabs(v) * 1000;
  const long double toHalf = std::fabs(scaled - std::floor(scaled) - 0.5L) / 1000;
  return std::min(toHalf, std::fabs(v));
}

// --- Result files ------------------------------------------------------------------

inline const std::string kHeader = "  t       y1      y2      V1      V2";
inline const std::string kLabels = "   maxy1   maxy2   maxV1   maxV2  ";

using testsupport::crlfLines;

// What a comparison of printed fields with the reference found.
struct Comparison {
  int fields = 0;
  int differing = 0;    // printed text is not the reference's text
  int unexplained = 0;  // ... and the reference value is not near a boundary
  int ties = 0;         // differing fields whose reference value is a decimal tie (x.xxx5)
  long double widestDistance = 0;      // the largest boundary distance of the other ones
  bool pulseDecidedOtherwise = false;  // the force at t = Tmax / 2 went the other way
  std::string firstUnexplained;

  void add(const std::string& printed, long double reference, long double tolerance,
           const std::string& where) {
    ++fields;
    if (printed == field3(reference)) return;
    ++differing;
    const long double distance = boundaryDistance(reference);
    if (distance <= 1e-15L * std::max(1.0L, std::fabs(reference))) {
      ++ties;
    } else {
      widestDistance = std::max(widestDistance, distance);
    }
    // The two texts must be neighbours across the boundary the value lies near.
    const long double printedValue = std::strtold(printed.c_str(), nullptr);
    if (distance <= tolerance && std::fabs(printedValue - reference) <= 0.0005L + tolerance) {
      return;
    }
    if (unexplained++ == 0) {
      std::ostringstream text;
      text.precision(15);
      text << where << ": printed " << printed << ", reference " << reference;
      firstUnexplained = text.str();
    }
  }
};

// Compares a whole result file with a reference run: the layout exactly, every field
// within the tolerance of a boundary when its text differs.
inline Comparison compareResultFile(const std::string& bytes, const Run& run,
                                    long double tolerance) {
  Comparison result;
  const std::optional<std::vector<std::string>> lines = crlfLines(bytes);
  const std::size_t rows = run.rows.size();
  if (!lines || lines->size() != rows + 4 || (*lines)[0] != kHeader ||
      !(*lines)[rows + 1].empty() || (*lines)[rows + 2] != kLabels) {
    result.unexplained = 1;
    result.firstUnexplained = "layout of the result file";
    return result;
  }
  auto compareLine = [&](const std::string& line, const long double* values, std::size_t count,
                         const std::string& where) {
    const std::optional<std::vector<std::string>> fields = splitFields(line);
    if (!fields || fields->size() != count) {
      ++result.unexplained;
      if (result.firstUnexplained.empty()) result.firstUnexplained = where + ": " + line;
      return;
    }
    for (std::size_t j = 0; j < count; ++j) {
      result.add((*fields)[j], values[j], tolerance * std::max(1.0L, std::fabs(values[j])), where);
    }
  };
  for (std::size_t i = 0; i < rows; ++i) {
    compareLine((*lines)[i + 1], run.rows[i].data(), 5, "row " + std::to_string(i + 1));
  }
  compareLine((*lines)[rows + 3], run.maxima.data(), 4, "value line");
  return result;
}

// The comparison with the reference; when the force at t = Tmax / 2 hangs on the last bit
// of the time, with whichever decision the program took.
inline Comparison compareWithReference(const std::string& bytes, const Tokens& tokens,
                                       const Build& build, long double tolerance) {
  const Run first = simulate(tokens, build, false);
  const bool byTime = first.pulseNearHalfSpanByTime;
  const Run natural = byTime ? simulate(tokens, build, true) : first;
  Comparison best = compareResultFile(bytes, natural, tolerance);
  if (natural.leftRange) {
    best.unexplained = 1;
    best.firstUnexplained = "the reference left the range";
  } else if (natural.pulseDecidedNearHalfSpan && best.differing > 0) {
    Comparison other = compareResultFile(bytes, simulate(tokens, build, !byTime), tolerance);
    if (other.differing < best.differing) {
      best = other;
      best.pulseDecidedOtherwise = true;
    }
  }
  return best;
}

}  // namespace simref
