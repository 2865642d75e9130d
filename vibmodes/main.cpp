// vibmodes [--damping F[,F...]] [--rules R[,R...]] [--frf FILE] [--omega A:B:N]
//          [--png FILE] [--svg FILE] [--pdf FILE] [DAN_FILE]
// answers "is my step good enough?" for the model of dan.txt: its modes, their damping,
// each step rule's stability limit and the frequency response.
//
// DAN_FILE (dan.txt by default) is read by the simulations' own reader, and the constants
// are those the runs hold, each 6-byte value taken exactly. Standard output: the undamped
// modes, the damped modes of each damping factor, the force against the modes and its
// steady amplitudes, and for each rule and factor the step's adequacy at the file's n and
// the smallest n at which the rule is stable. --frf writes the frequency response as CSV,
// --png, --svg and --pdf its figure; each file is written whole under its name.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "platform/console.h"
#include "sim/daninput.h"
#include "sim/exactmodel.h"
#include "sim/model.h"
#include "sim/modes.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/figureoptions.h"
#include "study/numbertext.h"

namespace {

using numtext::answerStandardOptions;
using numtext::CommandLine;
using numtext::convertIntegerToken;
using numtext::convertRealToken;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::ioCheck;
using numtext::listItems;
using numtext::quotedText;
using numtext::readCommandLine;
using numtext::Real6;
using numtext::refuseRun;
using numtext::SourcePlace;
using numtext::startRun;
using numtext::ValueKind;
using simulation::deriveConstants;
using simulation::Model;
using simulation::modelOf;
using simulation::readDanFile;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::stepCountRefusal;
using study::CsvFile;
using study::FigureRequest;
using study::numberText;
using study::padded;
using vibmodes::Complex;
using vibmodes::DampedMode;
using vibmodes::magnitude;
using vibmodes::Rule;
using vibmodes::UndampedMode;

constexpr std::string_view kProgram = VIB_PROGRAM_NAME;
// Upper limit of N in --omega. The lists built by omegasOf can hold up to three values more, for
// the two natural frequencies and the force's omega.
constexpr int kMostOmegas = 1000000;

// Shared by refused options, a refused step count and a refused model, so these all end with the
// same exit code, the 106 of the help text.
constexpr Fault kBadOption = Fault::badNumber;

// The lists and the range are declared as plain text, so the table does not check their contents:
// addDampings, addRules and omegaRange do. The defaults quoted in these texts are set elsewhere,
// in vibmodes::kDefaultDampings, OmegaRange and omegasOf, and have to be changed together with
// them.
constexpr auto kOwnOptions = std::to_array<numtext::OptionSpec>({
    {"--damping", ValueKind::text, "F[,F...]", false,
     "the damping factors (positive; default 2,0.5,1, the three programs')"},
    {"--rules", ValueKind::text, "R[,R...]", false,
     "the step rules: euler heun rk4 symplectic newmark newmark-linear\n"
     "(default all)"},
    {"--frf", ValueKind::outputFile, "FILE", false,
     "the frequency response per unit force on mass 1 (CR LF lines)"},
    {"--omega", ValueKind::text, "A:B:N", false,
     "the response at N circular frequencies from A to B rad/s (default 0\n"
     "to 3 times the largest natural frequency, N = 2000)"},
});
// The figure options join the same table, so one reading of the command line covers both groups.
// The loop in readSettings passes over them and study::figureRequests picks them out afterwards.
constexpr auto kOptions = numtext::joinedOptions(
    kOwnOptions, study::figureOptions(
                     "the figure: amplitude and phase of y1 and y2 per unit force against omega"));
// The last member is the file name that stands when no operand is typed. readSettings takes the
// first operand without testing for an empty list, so the table has to go on supplying one.
constexpr numtext::OperandSpec kOperands[] = {
    {"DAN_FILE", ValueKind::inputFile, "", simulation::kDanFile}};
constexpr numtext::OptionTable kTable{kOptions, kOperands};
constexpr char kHelp[] =
    "Is the step good enough? For the model of DAN_FILE (default dan.txt; m1 m2 d1 d2\n"
    "y10 y20 V10 V20 n, read as the simulations read it) prints the undamped modes, the\n"
    "damped modes of each damping factor (the complex eigenvalues, the damping ratios),\n"
    "the force's omega against the modes with the steady amplitudes, and for each step\n"
    "rule and factor at the file's n: h against the shortest period, the spectral radius\n"
    "of the rule's one-step matrix (stable when at most 1), each mode's period error and\n"
    "amplitude per cycle, and the smallest n from which the rule is stable.\n"
    "Options also take the form --frf=FILE; -- ends the options.\n"
    "Exit code 0; 2 for a missing file, 106 for a bad option or number; a fault code\n"
    "after a \"Runtime error\" line, with the cause on standard error.\n";
constexpr numtext::ProgramIdentity kIdentity{
    kProgram, VIB_VERSION, {}, [] { return std::string(kHelp); }, &kTable};

// --- Messages -------------------------------------------------------------------------

// The one line on standard error that says why, then the stop line and the exit code.
[[noreturn]] void refuse(Fault code, const std::string& why,
                         SourcePlace where = SourcePlace::current()) {
  // The place is a default argument, evaluated where refuse is called, so it stands for the
  // caller's line. Taking it here in the body would give the same place for every refusal.
  refuseRun(kProgram, why, code, where);
}

// --- Options --------------------------------------------------------------------------

struct Damping {
  // The value that enters the constants and decides whether two factors are equal; the text beside
  // it is for labels and messages.
  Real6 factor;
  std::string text;  // as the files show it: 2, 0.5, 1.7
};

// Circular frequencies in rad/s. While given is false, from and to are placeholders and omegasOf
// replaces the whole range, since the default depends on the model. The count has to be at least
// 2, because omegasOf divides by count - 1.
struct OmegaRange {
  double from = 0, to = 0;
  int count = 2000;
  bool given = false;
};

// Filled by readSettings, after which dampings and rules hold at least one entry each. A position
// in dampings is also the position in Study::sims and Study::models, so the order must not change
// once the study is built.
struct Settings {
  std::vector<Damping> dampings;
  std::vector<Rule> rules;
  std::string danFile;
  std::optional<std::string> frf;
  OmegaRange omega;
  std::vector<FigureRequest> figures;
};

// Appends to what is already in the vector, so the test for a repeated factor also covers entries
// from an earlier call. The order typed is the order of the report, the CSV blocks and the curves.
void addDampings(std::string_view list, std::vector<Damping>& dampings) {
  for (std::string_view item : listItems(list)) {
    const std::optional<Real6> value = convertRealToken(item);
    // The value is read only once it is known to exist. Zero is refused along with negative
    // factors, as the comparison is strict.
    if (!value || !(*value > Real6())) {
      // @stop vibmodes.dampingRefused
      refuse(kBadOption, "--damping " + quotedText(list) + ": " + quotedText(item) +
                             " is not a positive number");
    }
    // Equality is that of the 6-byte values, not of the text: 0.5 and 0.50 are the same factor,
    // and so are two long decimals that round to the same value. Letting both in would repeat
    // identical results under two labels.
    for (const Damping& d : dampings) {
      if (d.factor == *value) {
        // @stop vibmodes.dampingTwice
        refuse(kBadOption,
               "--damping " + quotedText(item) + " is the same factor as " + quotedText(d.text));
      }
    }
    dampings.push_back(Damping{*value, study::writtenNumberText(item, *value)});
  }
}

// Appends in the order typed, which becomes the order of the rows in reportSteps.
void addRules(std::string_view list, std::vector<Rule>& rules) {
  for (std::string_view item : listItems(list)) {
    const std::optional<Rule> rule = vibmodes::ruleNamed(item);
    if (!rule) {
      // @stop vibmodes.ruleUnknown
      refuse(kBadOption, "--rules " + quotedText(list) + ": " + quotedText(item) +
                             " is none of euler heun rk4 symplectic newmark newmark-linear");
    }
    if (std::find(rules.begin(), rules.end(), *rule) != rules.end()) {
      // @stop vibmodes.ruleTwice
      refuse(kBadOption, "--rules: " + quotedText(item) + " is given twice");
    }
    rules.push_back(*rule);
  }
}

// A:B:N, 0 <= A < B, N from 2 to 1000000.
OmegaRange omegaRange(std::string_view text) {
  // For 0:50:2000 the colons are at 1 and 4, so A is the 1 character from 0, B the 4 - 1 - 1 = 2
  // characters from 2, and N everything from 5. A third colon would stay in the part for N. With
  // no colon or just one, second is npos, so a single test covers both cases.
  const std::size_t first = text.find(':');
  const std::size_t second = first == std::string_view::npos ? first : text.find(':', first + 1);
  // Does not come back, because refuse ends the run. The checks below count on that: each may use
  // what the one before it established, such as dereferencing from and to once both are known to
  // be there.
  const auto bad = [&](const std::string& why) {
    // @stop vibmodes.omegaRefused
    refuse(kBadOption, "--omega " + quotedText(text) + ": " + why);
  };
  if (second == std::string_view::npos) bad("give A:B:N, such as 0:50:2000");
  const std::optional<Real6> from = convertRealToken(text.substr(0, first));
  const std::optional<Real6> to = convertRealToken(text.substr(first + 1, second - first - 1));
  const std::optional<std::int32_t> count = convertIntegerToken(text.substr(second + 1));
  if (!from || !to) bad("A and B are circular frequencies in rad/s");
  // Compared as 6-byte values, so two bounds that differ only beyond that precision are refused as
  // equal. A may be 0, B may not.
  if (*from < Real6() || !(*to > *from)) bad("give 0 <= A < B");
  // The missing value is tested first, as the two comparisons dereference it. At least 2 points
  // are needed for a range with two ends.
  if (!count || *count < 2 || *count > kMostOmegas) {
    bad("N is the number of frequencies, 2 to " + std::to_string(kMostOmegas));
  }
  // The numbers as written, in double: the range asked for, not its 6-byte neighbour.
  const std::string a(text.substr(0, first)), b(text.substr(first + 1, second - first - 1));
  // strtod needs a terminated string, which a piece of a string_view is not, hence the copies a
  // and b. The final true keeps omegasOf from putting its default range in place of this one.
  return OmegaRange{std::strtod(a.c_str(), nullptr), std::strtod(b.c_str(), nullptr), *count, true};
}

// Every option before anything runs, by the table.
Settings readSettings(int argc, char** argv) {
  Settings settings;
  // @stop vibmodes.options
  const CommandLine line = readCommandLine(argc, argv, kIdentity);
  settings.danFile = line.operands.front();
  // Options are handled in the order of line.options, and a bad value stops the run at once, so
  // with two bad values the message names the one that comes first there.
  for (const auto& [name, value] : line.options) {
    if (name == "--damping") {
      addDampings(*value, settings.dampings);
    } else if (name == "--rules") {
      addRules(*value, settings.rules);
    } else if (name == "--frf") {
      settings.frf = *value;
    } else if (name == "--omega") {
      settings.omega = omegaRange(*value);
    }  // the figures: study::figureRequests
  }
  settings.figures = study::figureRequests(line);
  // Defaults come in after the loop, and only where nothing was given. Put in beforehand, they
  // would mix with the user's list: --damping 0.5 would be refused as a repeat of the default 0.5.
  // They pass through the same parser and get their label text there.
  if (settings.dampings.empty()) addDampings(vibmodes::kDefaultDampings, settings.dampings);
  if (settings.rules.empty())
    settings.rules.assign(vibmodes::kRules.begin(), vibmodes::kRules.end());
  // Tested before the input is read, so a figure that cannot be drawn stops the run before a CSV
  // file or a report is produced.
  if (!settings.figures.empty() && !study::figuresBuilt()) {
    // @stop vibmodes.figuresUnbuilt
    refuse(Fault::generalFailure, settings.figures.front().option +
                                      ": this build draws no figures (--frf holds the same data)");
  }
  return settings;
}

// --- The input ------------------------------------------------------------------------

// dan.txt by the study programs' reader; n outside 1 to 32767 is refused in the words the
// simulations warn with.
SimInput readStudyInput(const std::string& file) {
  const SimInput input = readDanFile(file);
  // Past this point n is from 1 to 32767, so h = Tmax / n never divides by zero and n lies in the
  // range that smallestStableN is reported for.
  const std::optional<std::string> why = stepCountRefusal(input, file);
  // @stop vibmodes.stepCount
  if (why) refuse(kBadOption, *why);
  return input;
}

// The model of each damping factor, as the runs hold it; masses and stiffnesses above 0.
struct Study {
  // One reading of the file serves all the damping factors; its n is also the step count that
  // reportSteps judges.
  SimInput input;
  // Entry d belongs to settings.dampings[d]. The report takes c and h from here and everything
  // else from models.
  std::vector<SimConstants> sims;  // by damping factor
  // Built from the entry of sims at the same position, in double, for the calculations of the
  // modes and responses.
  std::vector<Model> models;
};

Study studyOf(const Settings& settings, const SimInput& input, const std::string& file) {
  Study study{input, {}, {}};
  // Both vectors grow by one entry per factor in the same pass, which keeps their positions in
  // step with settings.dampings.
  for (const Damping& d : settings.dampings) {
    study.sims.push_back(deriveConstants(input, d.factor));
    study.models.push_back(modelOf(study.sims.back(), input));
  }
  // The first model stands for all of them: the four values checked come from the masses, d1, d2
  // and g, and the damping factor has no part in them. There is a first model because readSettings
  // leaves at least one factor.
  const Model& m = study.models.front();
  const struct {
    double value;
    std::string_view words;
  } checks[] = {{m.m1, "m1 (kg)"},
                {m.m2, "m2 (kg)"},
                {m.k1, "k1 = m1 g / d1 (N/m)"},
                {m.k2, "k2 = (m1 + m2) g / d2 (N/m)"}};
  // The first value that fails, in the order of the table, is the one named; the rest are not
  // looked at.
  for (const auto& check : checks) {
    // Written as a negation so that a NaN is refused too; check.value <= 0 would let it through.
    if (!(check.value > 0)) {
      // @stop vibmodes.modelRefused
      refuse(kBadOption, std::string(check.words) + " is " + numberText(check.value) + " with " +
                             file + "'s numbers: the modes need masses and stiffnesses above 0");
    }
  }
  return study;
}

// --- Text -------------------------------------------------------------------------------

std::string fixed(double x, int digits) {
  // With %g the digits are significant digits, not decimals, and trailing zeros are dropped: with
  // 4 digits 12.3456 gives 12.35, 123456 gives 1.235e+05 and 0.5 stays 0.5.
  char text[64];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return text;
}

void addLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

// --- The report -------------------------------------------------------------------------

void reportUndamped(std::string& out, const Model& m) {
  addLine(out, "undamped modes (K v = w^2 M v):");
  addLine(out, padded("mode", 6) + padded("omega (rad/s)", 24) + padded("f (Hz)", 24) +
                   padded("T (s)", 24) + "shape y2/y1");
  // Takes the model alone, without a factor, because damping does not enter the undamped modes.
  const auto modes = vibmodes::undampedModes(m);
  for (std::size_t i = 0; i < 2; ++i) {
    const UndampedMode& mode = modes[i];
    addLine(out, padded(std::to_string(i + 1), 6) + padded(numberText(mode.omega), 24) +
                     padded(numberText(mode.hertz), 24) + padded(numberText(mode.period), 24) +
                     numberText(mode.shape));
  }
}

void reportDamped(std::string& out, const Settings& settings, const Study& study) {
  addLine(out,
          "damped modes: the damper acts between the masses only, so the damping is not "
          "proportional");
  addLine(out,
          "(C is no combination of M and K); the modes are the complex eigenvalues lambda of "
          "the first-order system, zeta = -Re(lambda) / |lambda|:");
  // d runs through dampings, sims and models together.
  for (std::size_t d = 0; d < settings.dampings.size(); ++d) {
    addLine(out, "damping x" + settings.dampings[d].text +
                     " (c = " + numberText(study.sims[d].c.toDouble()) + " N s/m):");
    addLine(out, "  " + padded("mode", 6) + padded("eigenvalues (1/s)", 48) +
                     padded("damped omega (rad/s)", 24) + padded("zeta", 24) + "kind");
    const auto modes = vibmodes::dampedModes(study.models[d]);
    for (std::size_t i = 0; i < 2; ++i) {
      const DampedMode& mode = modes[i];
      // An underdamped mode has a conjugate pair, so the real and imaginary parts of lambda[0]
      // tell both values. An overdamped one has two separate real values, and both have to be
      // printed.
      const std::string values =
          mode.underdamped
              ? numberText(mode.lambda[0].real()) + " +- " + numberText(mode.lambda[0].imag()) + "i"
              : numberText(mode.lambda[0].real()) + ", " + numberText(mode.lambda[1].real());
      addLine(out, "  " + padded(std::to_string(i + 1), 6) + padded(values, 48) +
                       padded(numberText(mode.dampedOmega), 24) +
                       padded(numberText(mode.zeta), 24) +
                       (mode.underdamped ? "underdamped" : "overdamped"));
    }
  }
}

void reportForce(std::string& out, const Settings& settings, const Study& study) {
  // The force and the undamped modes are the same for every factor, so the first model serves for
  // this line; the table below goes through the models one by one.
  const Model& m = study.models.front();
  const auto modes = vibmodes::undampedModes(m);
  addLine(out, "the force: m1 g sin(omega t) on mass 1 while t < Tmax / 2, m1 g = " +
                   numberText(m.m1 * m.g) + " N, omega = " + numberText(m.omega) +
                   " rad/s = " + fixed(m.omega / modes[0].omega, 6) + " x mode 1, " +
                   fixed(m.omega / modes[1].omega, 6) + " x mode 2");
  addLine(out,
          "steady amplitudes at omega, |(K - omega^2 M + i omega C)^-1 F| (F = m1 g on mass 1):");
  addLine(out, "  " + padded("damping", 10) + padded("y1 (m)", 24) + "y2 (m)");
  for (std::size_t d = 0; d < settings.dampings.size(); ++d) {
    const Model& md = study.models[d];
    // The response is per newton on mass 1. The system is linear, so multiplying by the force m1 g
    // gives metres. These are the amplitudes under a force that goes on without end, whereas in a
    // run it stops at Tmax / 2.
    const vibmodes::Response r = vibmodes::frequencyResponse(md, md.omega);
    const double force = md.m1 * md.g;
    addLine(out, "  " + padded("x" + settings.dampings[d].text, 10) +
                     padded(numberText(r.y1.amplitude * force), 24) +
                     numberText(r.y2.amplitude * force));
  }
}

// The rule's eigenvalue that grows most, and how much over its mode's cycle (or its step).
std::string growthWords(Rule rule, const Model& m, double h) {
  // lambda[k] of the exact motion and mu[k] of the rule's one-step matrix belong to the same
  // motion, and the result rests on both calls keeping that order: the worst index is found in mu
  // and then used in lambda.
  const auto lambda = vibmodes::eigenvalues(m);
  const auto mu = vibmodes::amplificationEigenvalues(rule, m, h);
  int worst = 0;
  // The strict comparison keeps the first of equal sizes, so of a conjugate pair the one with the
  // lower index is taken.
  for (int k = 1; k < 4; ++k) {
    if (magnitude(mu[static_cast<std::size_t>(k)]) > magnitude(mu[static_cast<std::size_t>(worst)]))
      worst = k;
  }
  const Complex l = lambda[static_cast<std::size_t>(worst)];
  const double size = magnitude(mu[static_cast<std::size_t>(worst)]);
  const std::string mode = std::to_string(vibmodes::modeOfEigenvalue(m, worst) + 1);
  // A real eigenvalue does not oscillate and has no cycle to count over, so its growth is given
  // per step. Leaving early also avoids dividing by zero in the next line.
  if (l.imag() == 0) return "grows " + fixed(size, 3) + "x per step in mode " + mode;
  // One cycle of the exact damped motion takes cycle / h steps, and the factor per step is raised
  // to that number. A size of 1.01 with 100 steps to the cycle gives 1.01^100, shown as 2.7x per
  // cycle.
  const double cycle = 2 * std::numbers::pi / std::abs(l.imag());
  return "grows " + fixed(std::pow(size, cycle / h), 3) + "x per cycle in mode " + mode;
}

void reportSteps(std::string& out, const Settings& settings, const Study& study) {
  const Model& m = study.models.front();
  const std::int32_t n = study.input.n;
  // The step is Tmax / n, without the damping factor, so the first entry serves for every row.
  const double h = study.sims.front().h.toDouble();
  // Mode 2 is taken as the one with the shortest period, which holds as long as undampedModes
  // returns the slower mode first. omegasOf leans on the same order for its largest frequency.
  const double shortest = vibmodes::undampedModes(m)[1].period;
  addLine(out, "the step at n = " + std::to_string(n) + ": h = Tmax / n = " + numberText(h) +
                   " s, h / shortest period (" + numberText(shortest) +
                   " s) = " + numberText(h / shortest));
  addLine(out, "  " + padded("rule", 16) + padded("damping", 10) + padded("h max|lambda|", 24) +
                   padded("spectral radius", 24) + "stable from n");
  // Collected during the loops and printed after them, so that the explanations do not break up
  // the table.
  std::vector<std::string> unstable;
  for (Rule rule : settings.rules) {
    for (std::size_t d = 0; d < settings.dampings.size(); ++d) {
      const Model& md = study.models[d];
      const auto lambda = vibmodes::eigenvalues(md);
      const double radius = vibmodes::spectralRadius(rule, md, h);
      // Empty when no n up to 32767 is stable, which the table shows as none. It does not depend
      // on the file's n, unlike the radius above it.
      const std::optional<std::int32_t> from = vibmodes::smallestStableN(rule, md);
      const std::string name(vibmodes::ruleName(rule));
      const std::string damping = settings.dampings[d].text;
      // lambda[3] is printed as the eigenvalue of largest magnitude, so this column depends on
      // eigenvalues returning them with the largest last.
      addLine(out, "  " + padded(name, 16) + padded("x" + damping, 10) +
                       padded(numberText(h * magnitude(lambda[3])), 24) +
                       padded(numberText(radius), 24) + (from ? std::to_string(*from) : "none"));
      // Each mode against the exact motion.
      const auto mu = vibmodes::amplificationEigenvalues(rule, md, h);
      const auto modes = vibmodes::dampedModes(md);
      // Looks up where the mode's first eigenvalue stands among the four, because mu is reached by
      // that position. The comparison is exact, without a tolerance: dampedModes has to hand on
      // the very doubles that eigenvalues returns, or the mode gets no line. Only lambda[0] is
      // looked up, so the second eigenvalue of the mode has no line of its own.
      for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t k = 0; k < 4; ++k) {
          if (lambda[k] != modes[i].lambda[0]) continue;
          const vibmodes::ModeAccuracy a = vibmodes::modeAccuracy(lambda[k], mu[k], h);
          const std::string over = modes[i].underdamped ? "per cycle" : "per time constant";
          // A NaN stands for a mode without a period to compare, and a dash is printed in place of
          // a percentage.
          const std::string period =
              std::isnan(a.periodError) ? "-" : fixed(100 * a.periodError, 4) + "%";
          // The ratio compares what is left of the amplitude: 0.9 by the rule against 0.8 exactly
          // gives 1.125, so the rule leaves 12.5% too much after one cycle or time constant. Below
          // 1 the rule damps more than the real motion.
          addLine(out, "      mode " + std::to_string(i + 1) + ": period error " + period +
                           ", amplitude " + over + " " + fixed(a.ruleGrowth, 4) + " (exact " +
                           fixed(a.exactGrowth, 4) + ", ratio " +
                           fixed(a.ruleGrowth / a.exactGrowth, 4) + ")");
        }
      }
      // A radius of exactly 1 counts as stable, as the help text says. The negated form puts a NaN
      // among the unstable ones.
      if (!(radius <= 1)) {
        unstable.push_back(
            name + ", damping x" + damping + ": unstable at n = " + std::to_string(n) + " (" +
            growthWords(rule, md, h) + "); " +
            (from ? "stable from n = " + std::to_string(*from) : "stable at no n up to 32767"));
      }
    }
  }
  for (const std::string& line : unstable) addLine(out, line);
}

// Builds the whole text in memory and writes nothing itself, so main can send it out in one call
// and test one result.
std::string report(const Settings& settings, const Study& study) {
  std::string out;
  // The constants listed here do not depend on the damping factor, so any of the models would give
  // the same line.
  const Model& m = study.models.front();
  addLine(out, std::string(kProgram) + ": " + settings.danFile +
                   ", n = " + std::to_string(study.input.n));
  addLine(out, "constants, as the runs hold them (exactly): m1 = " + numberText(m.m1) +
                   " kg, m2 = " + numberText(m.m2) + " kg, k1 = " + numberText(m.k1) +
                   " N/m, k2 = " + numberText(m.k2) + " N/m, g = " + numberText(m.g) +
                   " m/s^2, Tmax = " + numberText(m.Tmax) + " s");
  addLine(out, "");
  reportUndamped(out, m);
  addLine(out, "");
  reportDamped(out, settings, study);
  addLine(out, "");
  reportForce(out, settings, study);
  addLine(out, "");
  reportSteps(out, settings, study);
  return out;
}

// --- The frequency response -------------------------------------------------------------

// The circular frequencies of the response: the range's, with the natural frequencies and
// the force's omega among them in order (those in the range, each once).
std::vector<double> omegasOf(const Settings& settings, const Model& m) {
  const auto modes = vibmodes::undampedModes(m);
  // A copy, because the settings are constant and the default can be worked out only here, where
  // the model is known: from 0 to 3 times the frequency of mode 2.
  OmegaRange range = settings.omega;
  if (!range.given) range = OmegaRange{0, 3 * modes[1].omega, 2000, false};
  std::vector<double> omegas;
  // Both ends belong to the range, hence count - 1 intervals: 0:50:6 gives 0, 10, 20, 30, 40 and
  // 50.
  for (int k = 0; k < range.count; ++k) {
    omegas.push_back(range.from + (range.to - range.from) * k / (range.count - 1));
  }
  // Without these points an evenly spaced grid would step over the natural frequencies, where a
  // lightly damped response changes fastest, and would hold no row at the force's own omega.
  for (double extra : {modes[0].omega, modes[1].omega, m.omega}) {
    if (extra < range.from || extra > range.to) continue;
    // Needs the list in ascending order, which each insertion keeps. With 0, 10, 20 and an extra
    // 14 the search stops at 20 and 14 goes in before it. The end is tested before *at is read,
    // since rounding can leave the last grid point just below the upper bound.
    const auto at = std::lower_bound(omegas.begin(), omegas.end(), extra);
    if (at == omegas.end() || *at != extra) omegas.insert(at, extra);
  }
  // In ascending order and with at least two entries, which figureOf needs when it reads the first
  // and the last.
  return omegas;
}

void writeFrf(const std::string& file, const Settings& settings, const Study& study,
              const std::vector<double>& omegas) {
  CsvFile csv(kProgram, file);
  csv.line("damping,omega,amp_y1,phase_y1,amp_y2,phase_y2");
  // One block of rows per factor, each over the same frequencies. With the three default factors
  // and at most 2003 frequencies that makes up to 6009 rows under the header.
  for (std::size_t d = 0; d < settings.dampings.size(); ++d) {
    for (double w : omegas) {
      // The phase goes into the file as frequencyResponse returns it; only the figure carries it
      // on through whole turns.
      const vibmodes::Response r = vibmodes::frequencyResponse(study.models[d], w);
      csv.line({settings.dampings[d].text, numberText(w), numberText(r.y1.amplitude),
                numberText(r.y1.phase), numberText(r.y2.amplitude), numberText(r.y2.phase)});
    }
  }
  csv.finish();
}

// The phase carried on from the curve's last point by whole turns, so that a lag past pi
// goes on below -pi instead of jumping up.
double continued(const std::vector<double>& curve, double phase) {
  if (curve.empty()) return phase;
  const double turn = 2 * std::numbers::pi;
  // Adds the number of whole turns that brings the phase nearest to the last point. After -3.1 a
  // phase of 3.1 is 6.2 away, which rounds to one turn, and becomes 3.1 - 6.283 = -3.183.
  // Neighbouring points therefore end up at most half a turn apart, so the frequencies must be
  // close enough for the real change between them to be smaller than that.
  return phase + turn * std::round((curve.back() - phase) / turn);
}

study::Figure figureOf(const Settings& settings, const Study& study,
                       const std::vector<double>& omegas) {
  using study::AxisScale;
  using study::Curve;
  using study::LineStyle;
  study::Figure figure;
  // Sized before the references to the two panels are taken; adding a panel later would leave
  // those references dangling.
  figure.panels.resize(2);
  study::Panel& amplitude = figure.panels[0];
  amplitude.title = "amplitude per unit force on mass 1 (y1 solid, y2 dashed)";
  amplitude.x = {"omega (rad/s)", AxisScale::linear};
  amplitude.y = {"|y| (m/N)", AxisScale::logarithmic};
  study::Panel& phase = figure.panels[1];
  phase.title = "phase against the force";
  phase.x = {"omega (rad/s)", AxisScale::linear};
  phase.y = {"arg y (rad), carried on through whole turns", AxisScale::linear};
  double least = 0, most = 0, lowest = 0, highest = 0;
  for (std::size_t d = 0; d < settings.dampings.size(); ++d) {
    const std::string damping = "damping x" + settings.dampings[d].text;
    // The four curves of a factor share its colour, and the line style tells y1 from y2. Their y
    // values start empty, so the first phase of each curve is taken as it is.
    Curve a1{"y1, " + damping, omegas, {}, study::curveColour(int(d)), LineStyle::solid};
    Curve a2{"y2, " + damping, omegas, {}, study::curveColour(int(d)), LineStyle::dashed};
    Curve p1{"y1, " + damping, omegas, {}, study::curveColour(int(d)), LineStyle::solid};
    Curve p2{"y2, " + damping, omegas, {}, study::curveColour(int(d)), LineStyle::dashed};
    for (double w : omegas) {
      const vibmodes::Response r = vibmodes::frequencyResponse(study.models[d], w);
      // The curve is passed before the new point is added, so its last entry is the phase at the
      // frequency just below. This works only with the frequencies in ascending order.
      p1.y.push_back(continued(p1.y, r.y1.phase));
      p2.y.push_back(continued(p2.y, r.y2.phase));
      a1.y.push_back(r.y1.amplitude);
      a2.y.push_back(r.y2.amplitude);
      for (double v : {r.y1.amplitude, r.y2.amplitude}) {
        // Keeps values without a place on a logarithmic axis out of the extent; they are still in
        // the curve.
        if (!(v > 0)) continue;
        // Zero means that no positive amplitude has been seen yet. Without this case the minimum
        // would stay at 0.
        least = least == 0 ? v : std::min(least, v);
        most = std::max(most, v);
      }
    }
    for (const Curve* p : {&p1, &p2}) {
      lowest = std::min(lowest, *std::min_element(p->y.begin(), p->y.end()));
      highest = std::max(highest, *std::max_element(p->y.begin(), p->y.end()));
    }
    // The curves are moved away here, so anything that reads their points has to come before this.
    amplitude.curves.push_back(std::move(a1));
    amplitude.curves.push_back(std::move(a2));
    phase.curves.push_back(std::move(p1));
    phase.curves.push_back(std::move(p2));
  }
  // The natural frequencies and the force's omega, as upright lines named in the legend.
  const Model& m = study.models.front();
  const auto modes = vibmodes::undampedModes(m);
  const struct {
    double omega;
    std::string name;
    LineStyle style;
  } marks[] = {
      {modes[0].omega, "mode 1, " + fixed(modes[0].omega, 4) + " rad/s", LineStyle::dotted},
      {modes[1].omega, "mode 2, " + fixed(modes[1].omega, 4) + " rad/s", LineStyle::dotted},
      {m.omega, "force, " + fixed(m.omega, 4) + " rad/s", LineStyle::dashed}};
  for (const auto& mark : marks) {
    // A mark outside the plotted range would stretch the omega axis beyond the data. Without a
    // positive amplitude the mark would have no height, and its ends at 0 cannot be shown on a
    // logarithmic axis.
    if (mark.omega < omegas.front() || mark.omega > omegas.back() || !(most > 0)) continue;
    const study::Colour grey{90, 90, 90};
    // Two points with the same omega make an upright line, from the smallest to the largest
    // amplitude of all the curves.
    amplitude.curves.push_back(
        Curve{mark.name, {mark.omega, mark.omega}, {least, most}, grey, mark.style});
    phase.curves.push_back(Curve{
        "", {mark.omega, mark.omega}, {-std::numbers::pi, std::numbers::pi}, grey, mark.style});
  }
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kIdentity);

  // 1. Every option, and every output, before anything runs.
  const Settings settings = readSettings(argc, argv);

  // 2. The input, as the simulations read it, and the model of each damping factor.
  const SimInput input = readStudyInput(settings.danFile);
  // Refuses a model without positive masses and stiffnesses before any file is written, and
  // everything below relies on the study having passed.
  const Study study = studyOf(settings, input, settings.danFile);

  // 3. The files, each written whole, then the report.
  const std::vector<double> omegas = omegasOf(settings, study.models.front());
  // The CSV file and the figure get the same list of frequencies, so a point in the figure has its
  // row in the file.
  if (settings.frf) writeFrf(*settings.frf, settings, study, omegas);
  // The responses for the figure are worked out only when a figure is asked for.
  if (!settings.figures.empty()) {
    study::writeFigures(kProgram, figureOf(settings, study, omegas), settings.figures);
  }
  const std::string text = report(settings, study);
  // Returns 0 or an errno value. The report is the program's answer, so failing to deliver it ends
  // the run with a fault even though the files asked for have been written by then.
  const int err = platform::standardOutputWrite(text);
  if (err != 0) {
    // Turns the errno value into the program's own fault, which supplies both the words of the
    // message and the exit code.
    const Fault code = platform::faultForErrno(err);
    // @stop vibmodes.screenWrite
    refuse(code, "cannot write the standard output: " + faultCauseText(code));
  }
  finishRun();
}
