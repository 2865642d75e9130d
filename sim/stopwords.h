// The words of the simulation's stops: each fault place of sim/ passes one of these (or is
// in the group of one), and the stop writes it on standard error after "<program>: ",
// beside the message line. They name the input as its reading saw it (InputSource), so
// the file is never read again for them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/decimal.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "sim/exactmodel.h"
#include "sim/model.h"
#include "sim/modes.h"
#include "sim/steppers.h"

namespace simulation {

using numtext::Fault;

inline constexpr std::string_view kDanHolds = "m1 m2 d1 d2 y10 y20 V10 V20 n";
inline constexpr std::array<std::string_view, 9> kValueNames = {"m1",  "m2",  "d1",  "d2", "y10",
                                                                "y20", "V10", "V20", "n"};
inline constexpr std::array<std::string_view, 9> kOrdinals = {
    "first", "second", "third", "fourth", "fifth", "sixth", "seventh", "eighth", "ninth"};

// "d1 is 0 in dan.txt", or, for a value the file does not hold, "d1 is 0 (dan.txt holds
// 2 numbers; the third, d1, is missing)".
inline std::string zeroValue(std::size_t index, const InputSource& in) {
  const std::string name(kValueNames[index]);
  const auto count = static_cast<std::size_t>(in.count);
  if (count > index) return name + " is 0 in " + in.file;
  if (count == 0)
    return name + " is 0 (" + in.file + " holds no number; it holds " + std::string(kDanHolds) +
           ")";
  return name + " is 0 (" + in.file + " holds " + std::to_string(count) +
         (count == 1 ? " number; the " : " numbers; the ") + std::string(kOrdinals[index]) + ", " +
         name + ", is missing)";
}

// The input file that cannot be opened or read.
inline std::string inputOpenWords(std::string_view file, Fault code) {
  return numtext::inputFileWords(file, code, kDanHolds);
}

// The read of the nine numbers: a bad token is named by its value and line; the trail is
// the reading's own.
inline std::string inputReadWords(Fault code, const InputSource& in,
                                  const numtext::TokenTrail& trail) {
  const numtext::BadToken& token = numtext::lastBadToken();
  if (code != Fault::badNumber) return inputOpenWords(in.file, code);
  const auto index = static_cast<std::size_t>(trail.tokens - 1);  // the bad one is the last
  const std::string_view name = index < kValueNames.size() ? kValueNames[index] : "a number";
  std::string words = numtext::badTokenPlace(token, trail.lastLine) + std::string(name) + " is " +
                      numtext::badTokenWords(token);
  if (name == "n") words += "; n is the number of steps, 1 to 32767";
  return words;
}

// Overflow while the constants are derived.
inline std::string constantsWords(Fault code, const InputSource& in) {
  if (code != Fault::overflow) return numtext::faultCauseText(code);
  return "the constants of " + in.file +
         "'s m1 m2 d1 d2 (k1 = m1 g / d1, k2 = (m1 + m2) g / d2, "
         "omega, c, T1, T2, Tmax) go beyond 1.7e38, the largest real: give masses in kg and "
         "deflections in m";
}

// The stop of a derived constant: the fault of its rule's own (a divisor of 0, the root of
// a negative value) has the words that name the input behind it; any other there, an
// overflow, has the words of the constants.
struct ConstantStop {
  Fault own;
  std::string (*words)(const InputSource& in);
};

inline std::string constantStopWords(Fault code, const ConstantStop& stop, const InputSource& in) {
  return code == stop.own ? stop.words(in) : constantsWords(code, in);
}

// The words of each constant's own fault.
inline std::string d1ZeroWords(const InputSource& in) {
  return zeroValue(2, in) +
         ": the stiffness of spring 1, k1 = m1 g / d1, divides by it (d1 is "
         "the deflection of spring 1 under mass 1, in m, above 0)";
}

inline std::string d2ZeroWords(const InputSource& in) {
  return zeroValue(3, in) +
         ": the stiffness of spring 2, k2 = (m1 + m2) g / d2, divides by it "
         "(d2 is the deflection of spring 2 under both masses, in m, above 0)";
}

inline std::string massSumZeroWords(const InputSource& in) {
  return "m1 + m2 is 0 in " + in.file +
         ": the frequency omega = sqrt((k1 + k2) / (m1 + m2)) divides "
         "by it (masses are above 0, in kg)";
}

inline std::string omegaRootWords(const InputSource& in) {
  return "(k1 + k2) / (m1 + m2) is negative, so omega = sqrt((k1 + k2) / (m1 + m2)) has no "
         "value: a negative mass or deflection in " +
         in.file + " (m1 m2 d1 d2 are above 0)";
}

inline std::string dampingZeroWords(const InputSource& in) {
  return "the damping coefficient c divides by (d1 + d2) omega, which is 0: d1 + d2 is 0, or "
         "omega is 0 (k1 + k2 = 0), with " +
         in.file + "'s m1 m2 d1 d2 (all are above 0)";
}

inline std::string m1ZeroWords(const InputSource& in) {
  return zeroValue(0, in) +
         ", so k1 = m1 g / d1 is 0 and the period T1 = 6.28 sqrt(m1 / k1) "
         "divides by it; the acceleration of mass 1 divides by m1 too (masses "
         "are above 0, in kg)";
}

inline std::string t1RootWords(const InputSource& in) {
  return "m1 / k1 = d1 / g is negative, so the period T1 = 6.28 sqrt(m1 / k1) has no value: "
         "d1 in " +
         in.file + " is negative (deflections are above 0, in m)";
}

inline std::string k2ZeroWords(const InputSource& in) {
  return "k2 = (m1 + m2) g / d2 is 0 with " + in.file +
         "'s m1 m2 d2, and the period T2 = 6.28 sqrt(m2 / "
         "k2) divides by it (masses and deflections are above 0)";
}

inline std::string t2RootWords(const InputSource& in) {
  return "m2 / k2 = m2 d2 / ((m1 + m2) g) is negative, so the period T2 = 6.28 sqrt(m2 / k2) "
         "has no value: a negative m2 or d2 in " +
         in.file + " (masses and deflections are above 0)";
}

// h = Tmax / n with n = 0: missing, written 0, or the low 16 bits of a larger number.
inline std::string nZeroWords(const InputSource& in) {
  std::string words = zeroValue(8, in);
  if (in.count == static_cast<std::int32_t>(kValueNames.size()) && in.nText != "0" &&
      in.nText != "+0" && in.nText != "-0") {
    words = "n is 0, the low 16 bits of " + numtext::quotedToken(in.nText) + " in " + in.file +
            " (n is kept in 16 bits)";
  }
  return words +
         ", so the step h = Tmax / n divides by zero; n is the number of steps, 1 to "
         "32767";
}

// Where the rule is unstable at this n: "the step is too large for this model: Euler is
// stable here from n = 116" (or "at no n up to 32767"), and how many times a state grows
// in the steps before step i by the rule's spectral radius; none where it is stable.
struct UnstableStep {
  std::string words;
  double growth;
};
inline std::optional<UnstableStep> unstableStep(const Stepper& rule, std::int32_t i,
                                                const SimConstants& sim, const SimInput& input) {
  const std::optional<vibmodes::Rule> modesRule = vibmodes::ruleNamed(rule.name);
  if (!modesRule) return std::nullopt;
  const Model model = modelOf(sim, input);
  const double radius = vibmodes::spectralRadius(*modesRule, model, sim.h.toDouble());
  if (!(radius > 1)) return std::nullopt;
  const std::optional<std::int32_t> from = vibmodes::smallestStableN(*modesRule, model);
  std::string title(rule.title);
  if (!title.empty() && title[0] >= 'a' && title[0] <= 'z') title[0] = char(title[0] - 'a' + 'A');
  return UnstableStep{"the step is too large for this model: " + title + " is stable here " +
                          (from ? "from n = " + std::to_string(*from) : "at no n up to 32767"),
                      std::pow(radius, double(i - 1))};
}

// A stop in the steps: m2 = 0 (the acceleration of mass 2 divides by it), or the state
// beyond the range of the reals: by the step where the rule is unstable at this n and the
// state has grown a millionfold before, else by the start values (and the step too where
// the rule is unstable).
inline std::string motionWords(Fault code, std::int32_t i, numtext::Real6 t, const Stepper& rule,
                               const SimConstants& sim, const SimInput& input) {
  const InputSource& in = input.source;
  if (code == Fault::divisionByZero) {
    return zeroValue(1, in) +
           ": the acceleration of mass 2 divides by it, in the first step "
           "(masses are above 0, in kg)";
  }
  const std::string beyond = "the motion goes beyond 1.7e38, the largest real, in step " +
                             std::to_string(i) + " (t = " + numtext::formatReal(t, 0, 3) + "): ";
  const std::string start = "the start values y10 y20 V10 V20 in " + in.file +
                            " are too large for its masses and springs";
  const std::optional<UnstableStep> step = unstableStep(rule, i, sim, input);
  if (!step) return beyond + start;
  if (step->growth >= 1e6) return beyond + step->words;
  return beyond + start + ", and " + step->words;
}

// n as the steps see it, with a warning when it is not the number that dan.txt gives or
// makes no step.
inline std::int16_t noticedSteps(std::int16_t n, const InputSource& in) {
  if (in.count < static_cast<std::int32_t>(kValueNames.size()) || n == 0) {
    return n;  // the run stops with its words
  }
  const std::string& written = in.nText;
  const std::string kept = std::to_string(n);
  const std::optional<std::int32_t> value = numtext::convertIntegerToken(written);
  const bool same = value && *value == n;
  if (same && n > 0) return n;
  std::string words = "n is " + numtext::quotedToken(written) + " in " + in.file + "";
  if (!same) words += ", kept in 16 bits as " + kept;
  words += n < 0 ? ": no step is made, only row 1 is written" : ": " + kept + " steps are made";
  numtext::warn(words + " (n is the number of steps, 1 to 32767)");
  return n;
}

}  // namespace simulation
