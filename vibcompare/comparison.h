// What one comparison keeps for its report, its errors file and its figure: a summary of
// every run at every step count, and the curves of the file's own n. The rows of the runs
// and of the exact motion go to their files as they are made, so the memory held does not
// grow with the number of step counts.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vibcompare/compare.h"
#include "vibcompare/settings.h"

namespace vibcompare {

// One run at one step count.
struct RunSummary {
  const RunSpec* asked;
  std::int32_t n;
  SimConstants sim;
  Errors errors;
  std::optional<Blowup> blowup;
  std::optional<std::int32_t> stableFrom;  // the smallest stable n, where it is known
  double seconds;
  std::int64_t evaluations;  // n times the rule's stages
};

// A curve of the file's n over its table times: y1, |error of y1| and E.
struct Series {
  const RunSpec* asked;  // nullptr for the exact motion
  std::string damping;
  std::vector<double> t, y1, error, E;
  bool unstable = false;
};

struct Comparison {
  std::vector<std::int32_t> counts;               // the file's n, then the other counts, increasing
  std::vector<RunSummary> runs;                   // by count, then in the order of the runs given
  std::map<std::string, SimConstants> constants;  // by damping text, at the file's n
  std::vector<Series> series;                     // the runs at the file's n, then the exact
  double halfTmax = 0;
  double forceAtSwitch = 0;  // sin(omega Tmax / 2): the force just before the switch / (m1 g)
};

// The target search of one run: the smallest n meeting the target, if any up to 32767.
struct TargetResult {
  const RunSpec* asked;
  std::optional<std::int32_t> n;
};

// The standard output.
std::string report(std::string_view program, const Settings& settings, const SimInput& input,
                   const Comparison& c, const std::vector<TargetResult>& targets);

// The figure: y1, the error of y1 and E against t at the file's n, and with two or more
// step counts the largest error against n and against the evaluations.
study::Figure figureOf(const Settings& settings, const SimInput& input, const Comparison& c);

// "unstable from step 35 (t = 0.644 s); stable from n = 116"
std::string blowupText(const RunSummary& run);

}  // namespace vibcompare
