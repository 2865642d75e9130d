#include "vibcompare/settings.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/tokens.h"
#include "study/numbertext.h"

namespace vibcompare {

namespace {

using numtext::convertIntegerToken;
using numtext::convertRealToken;
using numtext::Fault;
using numtext::quotedText;
using numtext::Real6;
using study::exactDouble;
using study::numberText;

constexpr Fault kBadOption = Fault::badNumber;
constexpr Fault kNoFileNamed = Fault::fileNotFound;

// What an option's value is.
enum class Kind { run, steps, file, figure, pulse, target };

struct Option {
  std::string_view name;
  Kind kind;
  bool repeatable;
};

constexpr Option kOptions[] = {
    {"--run", Kind::run, true},         {"--steps", Kind::steps, true},
    {"--csv", Kind::file, false},       {"--errors", Kind::file, false},
    {"--energy", Kind::file, false},    {"--png", Kind::figure, false},
    {"--svg", Kind::figure, false},     {"--pdf", Kind::figure, false},
    {"--pulse", Kind::pulse, false},    {"--target", Kind::target, false},
};

const Option* optionNamed(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The state of one reading: the program's name for the refusals.
struct Reader {
  std::string_view program;
  Settings settings;
  std::vector<std::string_view> given;  // the options given, for the twice check

  [[noreturn]] void refuse(Fault code, const std::string& why) {
    numtext::refuseRun(program, why, code);
  }
};

std::string ruleList() {
  std::string list;
  for (const Rule& rule : rules()) list += (list.empty() ? "" : ", ") + std::string(rule.name);
  return list;
}

// The damping factor as the files show it: the shortest text of the number as written
// ("0.50" is 0.5), or of its 6-byte value when the text is not a plain decimal.
std::string dampingText(std::string_view token, Real6 factor) {
  const std::string text(token);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value)) {
    return numberText(value);
  }
  return numberText(exactDouble(factor));
}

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
  if (!value || !(*value > Real6())) {
    reader.refuse(kBadOption, "--run " + quotedText(text) + ": the damping factor " +
                                  quotedText(factor) + " is not a positive number");
  }
  asked.factor = *value;
  asked.dampingText = dampingText(factor, *value);
  return asked;
}

void addSteps(Reader& reader, std::string_view list) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma - start);
    const std::optional<std::int32_t> n = convertIntegerToken(item);
    if (!n || *n < 1 || *n > kMostSteps) {
      reader.refuse(kBadOption, "--steps " + quotedText(list) + ": " + quotedText(item) +
                                    " is not a step count from 1 to " + std::to_string(kMostSteps));
    }
    reader.settings.steps.push_back(*n);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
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
  reader.settings.targetPercent = exactDouble(*percent);
}

void setFile(Reader& reader, const Option& option, std::string_view value) {
  Settings& s = reader.settings;
  if (value.empty()) reader.refuse(kNoFileNamed, std::string(option.name) + " needs the name of a file");
  const std::string file(value);
  if (option.kind == Kind::figure) {
    s.figures.push_back(
        FigureRequest{*study::figureFormatOf(option.name), std::string(option.name), file});
  } else if (option.name == "--csv") {
    s.csv = file;
  } else if (option.name == "--errors") {
    s.errors = file;
  } else {
    s.energy = file;
  }
}

// One option with its value.
void apply(Reader& reader, const Option& option, std::string_view value) {
  if (!option.repeatable) {
    for (std::string_view name : reader.given) {
      if (name == option.name) reader.refuse(kBadOption, std::string(option.name) + " is given twice");
    }
    reader.given.push_back(option.name);
  }
  switch (option.kind) {
    case Kind::run:
      reader.settings.runs.push_back(runSpec(reader, value));
      break;
    case Kind::steps:
      addSteps(reader, value);
      break;
    case Kind::pulse:
      setPulse(reader, value);
      break;
    case Kind::target:
      setTarget(reader, value);
      break;
    case Kind::file:
    case Kind::figure:
      setFile(reader, option, value);
      break;
  }
}

void setDanFile(Reader& reader, std::string_view argument, bool& named) {
  if (named) {
    reader.refuse(kBadOption, "one DAN_FILE only: " + quotedText(reader.settings.danFile) +
                                  " and " + quotedText(argument) + " are named");
  }
  reader.settings.danFile = std::string(argument);
  named = true;
}

// The arguments in their order: options with their values, and DAN_FILE.
void readArguments(Reader& reader, int argc, char** argv) {
  bool namedFile = false;
  bool optionsEnded = false;
  for (int a = 1; a < argc; ++a) {
    const std::string_view argument = argv[a];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      setDanFile(reader, argument, namedFile);
    } else {
      const std::size_t equals = argument.find('=');
      const Option* option = optionNamed(argument.substr(0, equals));
      if (option == nullptr) {
        reader.refuse(kBadOption, "unknown option " + quotedText(argument) + " (see --help)");
      }
      if (equals != std::string_view::npos) {
        apply(reader, *option, argument.substr(equals + 1));
      } else if (a + 1 < argc) {
        apply(reader, *option, argv[++a]);
      } else {
        const bool isFile = option->kind == Kind::file || option->kind == Kind::figure;
        reader.refuse(isFile ? kNoFileNamed : kBadOption,
                      std::string(option->name) +
                          (isFile ? " needs the name of a file" : " needs a value"));
      }
    }
  }
}

// The default runs, the three programs; no run twice; one text per damping factor, the
// first given.
void settleRuns(Reader& reader) {
  std::vector<RunSpec>& runs = reader.settings.runs;
  if (runs.empty()) {
    for (std::string_view text : {"heun:2", "heun:0.5", "euler:1"}) {
      runs.push_back(runSpec(reader, text));
    }
  }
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

// Every output under its own name, none over the input.
void checkOutputs(Reader& reader) {
  const Settings& s = reader.settings;
  std::vector<std::pair<std::string, std::string>> outputs;
  if (s.csv) outputs.emplace_back("--csv", *s.csv);
  if (s.errors) outputs.emplace_back("--errors", *s.errors);
  if (s.energy) outputs.emplace_back("--energy", *s.energy);
  for (const FigureRequest& f : s.figures) outputs.emplace_back(f.option, f.file);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    if (outputs[i].second == s.danFile) {
      reader.refuse(kBadOption, outputs[i].first + " " + quotedText(outputs[i].second) +
                                    " would write over the input file");
    }
    for (std::size_t j = 0; j < i; ++j) {
      if (outputs[i].second == outputs[j].second) {
        reader.refuse(kBadOption, quotedText(outputs[i].second) + " is named by both " +
                                      outputs[j].first + " and " + outputs[i].first);
      }
    }
  }
  if (!s.figures.empty() && !study::figuresBuilt()) {
    reader.refuse(Fault::generalFailure, s.figures.front().option +
                                             ": this build draws no figures (--csv, --errors "
                                             "and --energy hold the same data)");
  }
}

}  // namespace

Settings readSettings(std::string_view program, int argc, char** argv) {
  Reader reader{program, {}, {}};
  readArguments(reader, argc, argv);
  settleRuns(reader);
  checkOutputs(reader);
  return reader.settings;
}

std::string optionHelp() {
  std::string rulesText;
  for (const Rule& rule : rules()) rulesText += " " + std::string(rule.name);
  return "--run RULE:FACTOR: a run (repeatable); RULE is one of" + rulesText +
         ",\n"
         "  FACTOR a positive damping factor. Default runs: heun:2 heun:0.5 euler:1.\n";
}

}  // namespace vibcompare
