// vibcompare [--run RULE:FACTOR]... [--steps N[,N...]] [--csv FILE] [--errors FILE]
//            [--png FILE] [--svg FILE] [--pdf FILE] [DAN_FILE]
// puts step rules and damping factors beside the exact motion of the same model.
//
// DAN_FILE (dan.txt by default) is read by the simulations' own reader. Each run steps the
// model with the simulations' own step code (heun:2 is vibheun2's table to the bit), at
// the file's n and at every count of --steps. The exact motion of each damping factor is
// taken at the runs' own table times. Standard output: the constants, the largest errors
// of every run and count, and the observed order of y1 where n and 2n are both run.
// --csv writes every table row of the runs and of the exact motion, --errors the largest
// errors, --png, --svg and --pdf the figure; each file is written whole under its name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "platform/console.h"
#include "sim/daninput.h"
#include "sim/model.h"
#include "sim/steppers.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/numbertext.h"
#include "vibcompare/compare.h"
#include "vibcompare/exact.h"

namespace {

using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::CommandLine;
using numtext::convertIntegerToken;
using numtext::convertRealToken;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::inputFileWords;
using numtext::ioCheck;
using numtext::openRead;
using numtext::pendingIoFault;
using numtext::quotedText;
using numtext::readCommandLine;
using numtext::readInteger;
using numtext::readReal;
using numtext::Real6;
using numtext::refuseRun;
using numtext::skipLine;
using numtext::SourcePlace;
using numtext::startRun;
using numtext::TextFile;
using numtext::ValueKind;
using numtext::operator""_r;
using simulation::deriveConstants;
using simulation::findStepper;
using simulation::readInput;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::Stepper;
using study::CsvFile;
using study::exactDouble;
using study::FigureFormat;
using study::numberText;
using vibcompare::Errors;
using vibcompare::RunSpec;
using vibcompare::State;

constexpr std::string_view kProgram = VIB_PROGRAM_NAME;
constexpr std::string_view kVersion = VIB_VERSION;
constexpr std::int32_t kMostSteps = 32767;

constexpr Fault kBadOption = Fault::badNumber;

constexpr numtext::OptionSpec kOptions[] = {
    {"--run", ValueKind::text, "RULE:FACTOR", true,
     "a step rule (euler or heun) and a damping factor (positive)"},
    {"--steps", ValueKind::text, "N[,N...]", true,
     "every rule also at these step counts (1 to 32767)"},
    {"--csv", ValueKind::outputFile, "FILE", false,
     "every table row of the runs and of the exact motion (CR LF lines)"},
    {"--errors", ValueKind::outputFile, "FILE", false,
     "the largest errors and values of every run (CR LF lines)"},
    {"--png", ValueKind::outputFile, "FILE", false,
     "the figure: y1 of the runs and the exact motion, the error\n"
     "of y1 against t, and the largest error against n"},
    {"--svg", ValueKind::outputFile, "FILE", false, "the same figure as SVG"},
    {"--pdf", ValueKind::outputFile, "FILE", false, "the same figure as PDF"},
};
constexpr numtext::OperandSpec kOperands[] = {{"DAN_FILE", ValueKind::inputFile, "", "dan.txt"}};
constexpr numtext::OptionTable kTable{kOptions, kOperands};
constexpr char kHelp[] =
    "Steps the model of DAN_FILE (default dan.txt; m1 m2 d1 d2 y10 y20 V10 V20 n, read\n"
    "as the simulations read it) with each run's rule (euler or heun) and damping factor\n"
    "(a positive number), by the simulations' own step code, and compares every table\n"
    "with the exact motion of the same linear model. Default runs: heun:2 heun:0.5\n"
    "euler:1, which give the tables of vibheun2, vibheun05 and vibeuler1 to the bit.\n"
    "Prints the constants, the largest error of y1, y2, V1, V2 of every run (also as %\n"
    "of the exact motion's largest value) and the observed order where n and 2n are run.\n"
    "Options also take the form --csv=FILE; -- ends the options.\n"
    "Exit code 0; 2 for a missing file, 106 for a bad option or number; a fault code\n"
    "after a \"Runtime error\" line, with the cause on standard error.\n";
constexpr numtext::ProgramIdentity kIdentity{
    kProgram, kVersion, {}, [] { return std::string(kHelp); }, &kTable};

// --- Messages -------------------------------------------------------------------------

// The one line on standard error that says why, then the stop line and the exit code.
[[noreturn]] void refuse(Fault code, const std::string& why,
                         SourcePlace where = SourcePlace::current()) {
  refuseRun(kProgram, why, code, where);
}

// --- Options --------------------------------------------------------------------------

struct FigureRequest {
  FigureFormat format;
  std::string option;
  std::string file;
};

struct Settings {
  std::vector<RunSpec> runs;
  std::vector<std::int32_t> steps;
  std::string danFile = "dan.txt";
  std::optional<std::string> csv;
  std::optional<std::string> errors;
  std::vector<FigureRequest> figures;
};

// The damping factor as the files show it: the shortest text of the number as written
// ("0.50" is 0.5), or of its 6-byte value when the text is not a plain decimal.
std::string dampingText(std::string_view token, Real6 factor) {
  // The token has the real syntax already: digits, a point, an exponent, a sign.
  const std::string text(token);
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (!text.empty() && end == text.c_str() + text.size() && std::isfinite(value)) {
    return numberText(value);
  }
  return numberText(exactDouble(factor));
}

RunSpec runSpec(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    refuse(kBadOption, "--run " + quotedText(text) + ": give RULE:FACTOR, such as heun:2");
  }
  const std::string_view rule = text.substr(0, colon);
  const std::string_view factor = text.substr(colon + 1);
  RunSpec asked;
  asked.text = std::string(text);
  asked.rule = findStepper(rule);
  if (asked.rule == nullptr) {
    // @stop vibcompare.ruleRefused
    refuse(kBadOption, "--run " + quotedText(text) + ": the rule " + quotedText(rule) +
                           " is neither euler nor heun");
  }
  const std::optional<Real6> value = convertRealToken(factor);
  if (!value || !(*value > Real6())) {
    // @stop vibcompare.dampingRefused
    refuse(kBadOption, "--run " + quotedText(text) + ": the damping factor " + quotedText(factor) +
                           " is not a positive number");
  }
  asked.factor = *value;
  asked.dampingText = dampingText(factor, *value);
  return asked;
}

void addSteps(std::string_view list, std::vector<std::int32_t>& steps) {
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = list.find(',', start);
    const std::string_view item = list.substr(start, comma - start);
    const std::optional<std::int32_t> n = convertIntegerToken(item);
    if (!n || *n < 1 || *n > kMostSteps) {
      refuse(kBadOption, "--steps " + quotedText(list) + ": " + quotedText(item) +
                             " is not a step count from 1 to " + std::to_string(kMostSteps));
    }
    steps.push_back(*n);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// Every option before anything runs, by the table: the same mistakes refused as in every
// program, and no output over the input or another output.
Settings readSettings(int argc, char** argv) {
  Settings settings;
  const CommandLine line = readCommandLine(argc, argv, kIdentity);
  settings.danFile = line.operands.front();
  for (const auto& [name, value] : line.options) {
    if (name == "--run") {
      settings.runs.push_back(runSpec(*value));
    } else if (name == "--steps") {
      addSteps(*value, settings.steps);
    } else if (name == "--csv") {
      settings.csv = *value;
    } else if (name == "--errors") {
      settings.errors = *value;
    } else {
      settings.figures.push_back(FigureRequest{*study::figureFormatOf(name), name, *value});
    }
  }
  if (settings.runs.empty()) {
    for (std::string_view text : {"heun:2", "heun:0.5", "euler:1"}) {
      settings.runs.push_back(runSpec(text));
    }
  }
  for (std::size_t i = 0; i < settings.runs.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      const RunSpec& a = settings.runs[i];
      const RunSpec& b = settings.runs[j];
      if (a.rule == b.rule && a.factor == b.factor) {
        refuse(kBadOption,
               "--run " + quotedText(a.text) + " is the same run as " + quotedText(b.text));
      }
    }
  }
  if (!settings.figures.empty() && !study::figuresBuilt()) {
    refuse(Fault::generalFailure, settings.figures.front().option +
                                      ": this build draws no figures (--csv and --errors "
                                      "hold the same data)");
  }
  return settings;
}

// --- The input ------------------------------------------------------------------------

// Read in one statement by the simulations' own reader, so that a bad number stops the run
// with the very words and message line the simulations give for the file.
SimInput readDanFile(const std::string& file) {
  TextFile dan;
  openRead(dan, file);
  if (pendingIoFault != Fault::none) {
    const Fault code = pendingIoFault;
    refuse(code, "cannot read " + file + ": " + faultCauseText(code));
  }
  const SimInput input = readInput(dan);
  closeFile(dan);
  ioCheck([&](Fault code) { return inputFileWords(file, code, "m1 m2 d1 d2 y10 y20 V10 V20 n"); });
  return input;
}

// --- The comparison -------------------------------------------------------------------

// One run at one step count, with its errors against the exact motion.
struct RunResult {
  const RunSpec* asked;
  std::int32_t n;  // the step count as the run holds it (16 bits)
  SimConstants sim;
  std::vector<SimState> rows;
  std::size_t exact;  // index into Comparison::exact
  Errors errors;
};

// The exact motion of one damping factor at one step count's times.
struct ExactRun {
  const RunSpec* firstSpec;  // the first run with this factor: its damping text
  std::int32_t n;
  std::vector<double> times;
  std::vector<State> states;
};

struct Comparison {
  std::vector<std::int32_t> counts;  // the file's n, then the other counts, increasing
  std::vector<ExactRun> exact;
  std::vector<RunResult> runs;                    // by count, then in the order of the runs given
  std::map<std::string, SimConstants> constants;  // by damping text, at the file's n
};

Comparison compare(const Settings& settings, const SimInput& input) {
  Comparison result;
  result.counts.push_back(input.n);
  std::vector<std::int32_t> others = settings.steps;
  std::sort(others.begin(), others.end());
  for (std::int32_t n : others) {
    if (std::find(result.counts.begin(), result.counts.end(), n) == result.counts.end()) {
      result.counts.push_back(n);
    }
  }
  for (std::int32_t n : result.counts) {
    SimInput atCount = input;
    atCount.n = static_cast<std::int16_t>(n);
    for (const RunSpec& asked : settings.runs) {
      const SimConstants sim = deriveConstants(atCount, asked.factor);
      if (n == input.n) result.constants.emplace(asked.dampingText, sim);
      RunResult run{&asked, n, sim, vibcompare::runTable(*asked.rule, sim, atCount), 0, {}};
      // The exact motion of this factor at this count's times, once.
      std::size_t e = 0;
      while (e < result.exact.size() &&
             !(result.exact[e].n == n && result.exact[e].firstSpec->factor == asked.factor)) {
        ++e;
      }
      if (e == result.exact.size()) {
        ExactRun exact{&asked, n, vibcompare::timesOf(run.rows), {}};
        exact.states = vibcompare::exactMotion(vibcompare::modelOf(sim, atCount), exact.times,
                                               exactDouble(sim.h));
        result.exact.push_back(std::move(exact));
      }
      run.exact = e;
      run.errors = vibcompare::errorsOf(run.rows, result.exact[e].states);
      result.runs.push_back(std::move(run));
    }
  }
  return result;
}

// --- Standard output ------------------------------------------------------------------

std::string scientific(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4e", x);
  return text;
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

std::string ruleName(const Stepper* rule) { return std::string(rule->title); }

void addLine(std::string& out, const std::string& line) { out += line + "\r\n"; }

std::string report(const Settings& settings, const SimInput& input, const Comparison& c) {
  std::string out;
  std::string runs;
  for (const RunSpec& asked : settings.runs) runs += " " + asked.text;
  addLine(out, std::string(kProgram) + ": " + settings.danFile +
                   ", n = " + std::to_string(input.n) + "; runs" + runs);
  addLine(out, "constants, as the runs hold them (exactly):");
  const SimConstants& any = c.constants.begin()->second;
  const auto value = [](Real6 x, std::string_view unit) {
    return numberText(exactDouble(x)) + " " + std::string(unit);
  };
  addLine(out, "  m1 = " + value(input.m1, "kg") + ", m2 = " + value(input.m2, "kg") +
                   ", d1 = " + value(input.d1, "m") + ", d2 = " + value(input.d2, "m"));
  addLine(out, "  y10 = " + value(input.y10, "m") + ", y20 = " + value(input.y20, "m") +
                   ", V10 = " + value(input.V10, "m/s") + ", V20 = " + value(input.V20, "m/s"));
  addLine(out, "  g = " + value(any.g, "m/s^2"));
  addLine(out, "  k1 = " + value(any.k1, "N/m") + ", k2 = " + value(any.k2, "N/m"));
  addLine(out, "  omega = " + value(any.omega, "rad/s"));
  addLine(out, "  T1 = " + value(any.T1, "s") + ", T2 = " + value(any.T2, "s") +
                   ", Tmax = " + value(any.Tmax, "s"));
  for (std::size_t k = 0; k < settings.runs.size(); ++k) {
    // Each damping factor once, in the order of the runs.
    const RunSpec& asked = settings.runs[k];
    bool earlier = false;
    for (std::size_t j = 0; j < k; ++j)
      earlier = earlier || settings.runs[j].factor == asked.factor;
    if (earlier) continue;
    addLine(out, "  c = " + value(c.constants.at(asked.dampingText).c, "N s/m") + " (damping x" +
                     asked.dampingText + ")");
  }
  for (const RunResult& run : c.runs) {
    if (run.asked != &settings.runs.front()) continue;  // each count once
    addLine(out, "  h = " + value(run.sim.h, "s") + " (n = " + std::to_string(run.n) + ")");
  }

  addLine(out, "");
  addLine(out,
          "largest |error| over rows 1 to n+1 (y1, y2 in m; V1, V2 in m/s), and in % of the "
          "exact motion's largest |value|:");
  addLine(out, padded("run", 14) + padded("n", 7) + padded("y1", 23) + padded("y2", 23) +
                   padded("V1", 23) + "V2");
  for (const RunResult& run : c.runs) {
    std::string line = padded(run.asked->text, 14) + padded(std::to_string(run.n), 7);
    for (std::size_t q = 0; q < 4; ++q) {
      const double error = run.errors.error[q];
      const double peak = run.errors.peak[q];
      char percent[32];
      if (peak > 0) {
        std::snprintf(percent, sizeof percent, " (%.3g%%)", 100 * error / peak);
      } else {
        std::snprintf(percent, sizeof percent, " (-)");
      }
      const std::string field = scientific(error) + percent;
      line += q < 3 ? padded(field, 23) : field;
    }
    addLine(out, line);
  }

  // The observed order where n and 2n are both run.
  std::string orders;
  for (const RunResult& run : c.runs) {
    for (const RunResult& twice : c.runs) {
      if (twice.asked != run.asked || twice.n != 2 * run.n || run.n < 1) continue;
      const double e = run.errors.error[0];
      const double e2 = twice.errors.error[0];
      std::string order = "-";
      if (e > 0 && e2 > 0) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", std::log2(e / e2));
        order = text;
      }
      orders += padded(run.asked->text, 14) +
                padded(std::to_string(run.n) + " -> " + std::to_string(twice.n), 16) + order +
                "\r\n";
    }
  }
  if (!orders.empty()) {
    addLine(out, "");
    addLine(out, "observed order of y1, log2(e(n) / e(2n)):");
    addLine(out, padded("run", 14) + padded("n -> 2n", 16) + "order");
    out += orders;
  }
  return out;
}

// --- Files ----------------------------------------------------------------------------

std::string ruleText(const Stepper* rule) { return std::string(rule->name); }

void writeCsv(const std::string& file, const Comparison& c) {
  CsvFile csv(kProgram, file);
  csv.line("run,rule,damping,n,row,t,y1,y2,V1,V2");
  for (std::size_t k = 0; k < c.runs.size(); ++k) {
    const RunResult& run = c.runs[k];
    const std::string n = std::to_string(run.n);
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const SimState& r = run.rows[i];
      csv.line({run.asked->text, ruleText(run.asked->rule), run.asked->dampingText, n,
                std::to_string(i + 1), numberText(exactDouble(r.t)), numberText(exactDouble(r.y1)),
                numberText(exactDouble(r.y2)), numberText(exactDouble(r.V1)),
                numberText(exactDouble(r.V2))});
    }
    // After the last run of a count: the exact motion of each factor at that count.
    if (k + 1 < c.runs.size() && c.runs[k + 1].n == run.n) continue;
    for (const ExactRun& exact : c.exact) {
      if (exact.n != run.n) continue;
      const std::string damping = exact.firstSpec->dampingText;
      for (std::size_t i = 0; i < exact.states.size(); ++i) {
        const State& s = exact.states[i];
        csv.line({"exact:" + damping, "exact", damping, n, std::to_string(i + 1),
                  numberText(exact.times[i]), numberText(s.y1), numberText(s.y2), numberText(s.V1),
                  numberText(s.V2)});
      }
    }
  }
  csv.finish();
}

void writeErrors(const std::string& file, const Comparison& c) {
  CsvFile csv(kProgram, file);
  csv.line("run,rule,damping,n,err_y1,err_y2,err_V1,err_V2,peak_y1,peak_y2,peak_V1,peak_V2");
  for (const RunResult& run : c.runs) {
    const Errors& e = run.errors;
    csv.line({run.asked->text, ruleText(run.asked->rule), run.asked->dampingText,
              std::to_string(run.n), numberText(e.error[0]), numberText(e.error[1]),
              numberText(e.error[2]), numberText(e.error[3]), numberText(e.peak[0]),
              numberText(e.peak[1]), numberText(e.peak[2]), numberText(e.peak[3])});
  }
  csv.finish();
}

std::string curveName(std::string_view rule, const std::string& damping) {
  return std::string(rule) + ", damping x" + damping;
}

study::Figure figureOf(const Settings& settings, const SimInput& input, const Comparison& c) {
  using study::AxisScale;
  using study::Curve;
  using study::LineStyle;
  study::Figure figure;
  const bool byCount = c.counts.size() >= 2;
  figure.panels.resize(byCount ? 3 : 2);
  study::Panel& motion = figure.panels[0];
  motion.title = "y1 of the runs and of the exact motion, n = " + std::to_string(input.n);
  motion.x = {"t (s)", AxisScale::linear};
  motion.y = {"y1 (m)", AxisScale::linear};
  study::Panel& error = figure.panels[1];
  error.title = "|error of y1| against t, n = " + std::to_string(input.n);
  error.x = {"t (s)", AxisScale::linear};
  error.y = {"|y1 - exact y1| (m)", AxisScale::logarithmic};

  int colour = 0;
  for (const RunResult& run : c.runs) {
    if (run.n != input.n) continue;
    const std::string name = curveName(ruleName(run.asked->rule), run.asked->dampingText);
    const ExactRun& exact = c.exact[run.exact];
    Curve y1{name, exact.times, {}, study::curveColour(colour), LineStyle::solid};
    Curve e{name, exact.times, {}, study::curveColour(colour), LineStyle::solid};
    for (std::size_t i = 0; i < run.rows.size(); ++i) {
      const double value = exactDouble(run.rows[i].y1);
      y1.y.push_back(value);
      e.y.push_back(std::abs(value - exact.states[i].y1));
    }
    motion.curves.push_back(std::move(y1));
    error.curves.push_back(std::move(e));
    ++colour;
  }
  for (const ExactRun& exact : c.exact) {
    if (exact.n != input.n) continue;
    Curve y1{curveName("exact", exact.firstSpec->dampingText),
             exact.times,
             {},
             study::curveColour(colour++),
             LineStyle::dashed};
    for (const State& s : exact.states) y1.y.push_back(s.y1);
    motion.curves.push_back(std::move(y1));
  }

  if (byCount) {
    study::Panel& order = figure.panels[2];
    order.title = "largest |error of y1| against n";
    order.x = {"n (steps)", AxisScale::logarithmic};
    order.y = {"largest |y1 - exact y1| (m)", AxisScale::logarithmic};
    double anchor = 0;
    std::int32_t least = 0;
    for (std::size_t k = 0; k < settings.runs.size(); ++k) {
      const RunSpec& asked = settings.runs[k];
      Curve curve{curveName(ruleName(asked.rule), asked.dampingText),
                  {},
                  {},
                  study::curveColour(int(k)),
                  LineStyle::solid};
      for (std::int32_t n : c.counts) {
        if (n < 1) continue;
        for (const RunResult& run : c.runs) {
          if (run.asked == &asked && run.n == n) {
            curve.x.push_back(n);
            curve.y.push_back(run.errors.error[0]);
            if (least == 0 || n < least) {
              least = n;
              anchor = 0;
            }
            if (n == least) anchor = std::max(anchor, run.errors.error[0]);
          }
        }
      }
      order.curves.push_back(std::move(curve));
    }
    // Reference lines through the largest error at the smallest count.
    const std::int32_t most = *std::max_element(c.counts.begin(), c.counts.end());
    if (least >= 1 && anchor > 0 && most > least) {
      for (int slope : {1, 2}) {
        Curve line{slope == 1 ? "slope 1 (error ~ 1/n)" : "slope 2 (error ~ 1/n^2)",
                   {double(least), double(most)},
                   {anchor, anchor * std::pow(double(least) / double(most), slope)},
                   study::Colour{90, 90, 90},
                   slope == 1 ? LineStyle::dashed : LineStyle::dotted};
        order.curves.push_back(std::move(line));
      }
    }
  }
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kIdentity);

  // 1. Every option, and every output, before anything runs.
  const Settings settings = readSettings(argc, argv);

  // 2. The input, as the simulations read it.
  const SimInput input = readDanFile(settings.danFile);

  // 3. Every run at every count, the exact motion at their times, the errors.
  const Comparison comparison = compare(settings, input);

  // 4. The files, each written whole, then the report.
  if (settings.csv) writeCsv(*settings.csv, comparison);
  if (settings.errors) writeErrors(*settings.errors, comparison);
  if (!settings.figures.empty()) {
    const study::Figure figure = figureOf(settings, input, comparison);
    for (const FigureRequest& f : settings.figures) {
      study::writeFigure(kProgram, figure, f.format, f.file);
    }
  }
  const std::string text = report(settings, input, comparison);
  const int err = platform::standardOutputWrite(text);
  if (err != 0) {
    const Fault code = platform::faultForErrno(err);
    refuse(code, "cannot write the standard output: " + faultCauseText(code));
  }
  finishRun();
}
