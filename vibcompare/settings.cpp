/*
 * Turns the command line into a checked Settings, or stops the run at the first value that will
 * not do. The line is first split by the option table; apply then sends each value to the function
 * that reads it, and all of them fill the one Settings inside a Reader. Checks that need the whole
 * line come last: the default runs and the search for duplicates can only be settled once every
 * option has been seen. Since a refusal does not return, the code after a check may rely on what
 * was checked.
 */
#include "vibcompare/settings.h"

#include <array>
#include <utility>

#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "study/figureoptions.h"
#include "study/numbertext.h"

namespace vibcompare {

namespace {

using numtext::convertIntegerToken;
using numtext::convertRealToken;
using numtext::Fault;
using numtext::quotedText;
using numtext::Real6;

// The code for every bad option value refused here. A build without figures is refused with
// generalFailure instead, as the value itself is not at fault.
constexpr Fault kBadOption = Fault::badNumber;

using numtext::OptionSpec;
using numtext::ValueKind;

// The names must match the comparisons in apply: a name added here without a branch there would be
// accepted and then do nothing. The flag is true for the two options whose values add up over the
// line, --run and --steps.
constexpr auto kOwnOptions = std::to_array<OptionSpec>({
    {"--run", ValueKind::text, "RULE:FACTOR", true,
     "a run: a step rule and a positive damping factor; repeatable"},
    {"--steps", ValueKind::text, "N[,N...]", true,
     "every rule also at these step counts (1 to 32767)"},
    {"--pulse", ValueKind::text, "programs|steps", false,
     "where the force's switch at Tmax / 2 is decided: at each\n"
     "evaluation as the programs do (the default), or once per step"},
    {"--target", ValueKind::text, "PERCENT", false,
     "the smallest n of each run whose largest errors are at most\n"
     "PERCENT % of the exact motion's largest values, by bisection"},
    {"--csv", ValueKind::outputFile, "FILE", false,
     "every table row of the runs and of the exact motion (CR LF lines)"},
    {"--errors", ValueKind::outputFile, "FILE", false,
     "the errors, cost and state of every run (CR LF lines)"},
    {"--energy", ValueKind::outputFile, "FILE", false,
     "E, W, D and the balance E + D - W - E(0) of every row (CR LF lines)"},
});
constexpr auto kOptions = numtext::joinedOptions(
    kOwnOptions,
    study::figureOptions("the figure: y1, its error and E against t, the largest error\n"
                         "against n and against the evaluations"));
constexpr numtext::OperandSpec kOperands[] = {
    {"DAN_FILE", ValueKind::inputFile, "", simulation::kDanFile}};
constexpr numtext::OptionTable kTable{kOptions, kOperands};

// The state of one reading: the program's name for the refusals.
struct Reader {
  std::string_view program;
  Settings settings;

  [[noreturn]] void refuse(Fault code, const std::string& why) {
    numtext::refuseRun(program, why, code);  // @stop vibcompare.optionRefused
  }
};

std::string ruleList() {
  std::string list;
  for (const Rule& rule : rules()) list += (list.empty() ? "" : ", ") + std::string(rule.name);
  return list;
}

// The text is split at its first colon: heun:0.5 gives the rule heun and the factor 0.5. Any
// further colon stays in the factor and is left to the number conversion. The text is kept as
// typed, because the tables and refusals name the run by it.
RunSpec runSpec(Reader& reader, std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    reader.refuse(kBadOption, "--run " + quotedText(text) + ": give RULE:FACTOR, such as heun:2");
  }
  const std::string_view rule = text.substr(0, colon);
  const std::string_view factor = text.substr(colon + 1);
  RunSpec asked;
  asked.text = std::string(text);
  asked.rule = ruleNamed(rule);
  if (asked.rule == nullptr) {
    reader.refuse(kBadOption, "--run " + quotedText(text) + ": the rule " + quotedText(rule) +
                                  " is none of " + ruleList());
  }
  const std::optional<Real6> value = convertRealToken(factor);
  // The factor must exceed zero, so 0 is refused like a negative number. The empty result is
  // tested first, as it must not be dereferenced.
  if (!value || !(*value > Real6())) {
    reader.refuse(kBadOption, "--run " + quotedText(text) + ": the damping factor " +
                                  quotedText(factor) + " is not a positive number");
  }
  asked.factor = *value;
  asked.dampingText = study::writtenNumberText(factor, *value);
  return asked;
}

void addSteps(Reader& reader, std::string_view list) {
  for (std::string_view item : numtext::listItems(list)) {
    const std::optional<std::int32_t> n = convertIntegerToken(item);
    // Both ends are allowed: 1 and 32767 pass, 0 and 32768 are refused. Counts are appended as
    // given, without sorting or dropping repeats, and a second --steps adds to the first.
    if (!n || *n < 1 || *n > kMostSteps) {
      reader.refuse(kBadOption, "--steps " + quotedText(list) + ": " + quotedText(item) +
                                    " is not a step count from 1 to " + std::to_string(kMostSteps));
    }
    reader.settings.steps.push_back(*n);
  }
}

void setPulse(Reader& reader, std::string_view value) {
  if (value == "programs") {
    reader.settings.pulse = Pulse::programs;
  } else if (value == "steps") {
    reader.settings.pulse = Pulse::steps;
  } else {
    reader.refuse(kBadOption, "--pulse " + quotedText(value) + ": give programs or steps");
  }
}

void setTarget(Reader& reader, std::string_view value) {
  const std::optional<Real6> percent = convertRealToken(value);
  if (!percent || !(*percent > Real6())) {
    reader.refuse(kBadOption, "--target " + quotedText(value) + ": give a percentage above 0");
  }
  // Kept as a percentage, not as a fraction: 0.5 means half a percent, and the report prints it
  // with its % sign.
  reader.settings.targetPercent = percent->toDouble();
}

// One option with its value.
void apply(Reader& reader, std::string_view name, std::string_view value) {
  Settings& s = reader.settings;
  if (name == "--run") {
    s.runs.push_back(runSpec(reader, value));
  } else if (name == "--steps") {
    addSteps(reader, value);
  } else if (name == "--pulse") {
    setPulse(reader, value);
  } else if (name == "--target") {
    setTarget(reader, value);
  } else if (name == "--csv") {
    s.csv = std::string(value);
  } else if (name == "--errors") {
    s.errors = std::string(value);
  } else if (name == "--energy") {
    s.energy = std::string(value);
  }  // the figures: study::figureRequests
}

// The default runs, the three programs; no run twice; one text per damping factor, the
// first given.
void settleRuns(Reader& reader) {
  std::vector<RunSpec>& runs = reader.settings.runs;
  if (runs.empty()) {
    // The defaults pass through the same reading as typed runs. A single --run replaces them all.
    for (std::string_view text : kDefaultRuns) {
      runs.push_back(runSpec(reader, text));
    }
  }
  // Every run is held against those before it. If heun:2.0 and euler:2 both read as 2, the second
  // takes over the first one's damping text, so that both lead to the same entry when the
  // constants are looked up by that text. The same rule with an equal factor is refused, however
  // the number was spelt.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      RunSpec& a = runs[i];
      const RunSpec& b = runs[j];
      if (a.factor != b.factor) continue;
      if (a.rule == b.rule) {
        reader.refuse(kBadOption,
                      "--run " + quotedText(a.text) + " is the same run as " + quotedText(b.text));
      }
      a.dampingText = b.dampingText;
    }
  }
}

// The figures need a build that draws them.
void checkFigures(Reader& reader) {
  const Settings& s = reader.settings;
  // Only the first figure asked for is named in the refusal.
  if (!s.figures.empty() && !study::figuresBuilt()) {
    reader.refuse(Fault::generalFailure, s.figures.front().option +
                                             ": this build draws no figures (--csv, --errors "
                                             "and --energy hold the same data)");
  }
}

}  // namespace

const numtext::OptionTable& optionTable() { return kTable; }

Settings readSettings(const numtext::ProgramIdentity& program, int argc, char** argv) {
  Reader reader{program.name, {}};
  // @stop vibcompare.options
  const numtext::CommandLine line = numtext::readCommandLine(argc, argv, program);
  reader.settings.danFile = line.operands.front();
  // An option that came without a value is passed on as an empty text.
  for (const auto& [name, value] : line.options) apply(reader, name, value.value_or(""));
  reader.settings.figures = study::figureRequests(line);
  settleRuns(reader);
  checkFigures(reader);
  // Returning a member copies it, so an address taken into reader.settings.runs would not outlive
  // this call. Pointers to a run must be taken from the caller's Settings.
  return reader.settings;
}

}  // namespace vibcompare
