// vibcompare [--run RULE:FACTOR]... [--steps N[,N...]] [--pulse programs|steps]
//            [--target PERCENT] [--csv FILE] [--errors FILE] [--energy FILE]
//            [--png FILE] [--svg FILE] [--pdf FILE] [DAN_FILE]
// puts step rules and damping factors beside the exact motion of the same model.
//
// DAN_FILE (dan.txt by default) is read by the simulations' own reader. Each run steps the
// model with the simulations' own step code (heun:2 is vibheun2's table to the bit), at
// the file's n and at every count of --steps. The exact motion of each damping factor is
// taken at the runs' own table times. Standard output: the constants, the errors, cost
// and orders of every run and count, the runs that blew up, and the target search.
// --csv writes every table row of the runs and of the exact motion as it is made,
// --energy their energies, --errors the errors of each run; --png, --svg and --pdf the
// figure; each file is written whole under its name.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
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
#include "sim/driver.h"
#include "sim/model.h"
#include "sim/modes.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/figureoptions.h"
#include "study/numbertext.h"
#include "vibcompare/compare.h"
#include "vibcompare/comparison.h"
#include "vibcompare/exact.h"
#include "vibcompare/settings.h"

namespace {

using numtext::answerStandardOptions;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::ioCheck;
using numtext::Real6;
using numtext::refuseRun;
using numtext::startRun;
using simulation::deriveConstants;
using simulation::readDanFile;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using simulation::stepCountRefusal;
using study::CsvFile;
using study::numberText;
using vibcompare::Comparison;
using vibcompare::Energy;
using vibcompare::Errors;
using vibcompare::kMostSteps;
using vibcompare::Model;
using vibcompare::Pulse;
using vibcompare::RunSpec;
using vibcompare::RunSummary;
using vibcompare::Series;
using vibcompare::Settings;
using vibcompare::State;
using vibcompare::TargetResult;

constexpr std::string_view kProgram = VIB_PROGRAM_NAME;

std::string helpText() {
  std::string rules;
  for (const vibcompare::Rule& rule : vibcompare::rules()) rules += " " + std::string(rule.name);
  std::string runs;
  for (std::string_view run : vibcompare::kDefaultRuns) runs += " " + std::string(run);
  return "Steps the model of DAN_FILE (default dan.txt; m1 m2 d1 d2 y10 y20 V10 V20 n, read\n"
         "as the simulations read it; n from 1 to 32767) with each run's rule and damping\n"
         "factor (a positive number), by the simulations' own step code, and compares every\n"
         "table with the exact motion of the same linear model.\n"
         "Rules:" +
         rules + ".\nDefault runs:" + runs +
         ", the tables of vibheun2, vibheun05 and\n"
         "vibeuler1 to the bit.\n"
         "Prints the constants; per run and count the largest, rms and final error of y1,\n"
         "y2, V1, V2, the evaluations of the model and the time; the observed orders where n\n"
         "and 2n are run and the order fitted over all counts; the runs that blew up (past\n"
         "1e6 times the exact motion's largest value, or the largest real: left out of the\n"
         "orders and the figure, the other runs go on); the target search.\n"
         "Options also take the form --csv=FILE; -- ends the options.\n"
         "Exit code 0; 2 for a missing file, 106 for a bad option or number; a fault code\n"
         "after a \"Runtime error\" line, with the cause on standard error.\n";
}

// --- Messages -------------------------------------------------------------------------

// The one line on standard error that says why, then the stop line and the exit code.
[[noreturn]] void refuse(Fault code, const std::string& why) {
  refuseRun(kProgram, why, code);  // @stop vibcompare.refused
}

// What the run is doing, for the words of a memory request that cannot be met.
const char* activity = "starting";

// Memory held back for the words of that stop, given back when a request fails.
char* reserve = nullptr;

void outOfMemory() {
  delete[] reserve;
  reserve = nullptr;
  std::set_new_handler(nullptr);  // a second failure while the words are made: no loop
  refuse(Fault::notEnoughMemory, std::string("out of memory while ") + activity);
}

// --- The input ------------------------------------------------------------------------

// n outside 1 to 32767 as written makes no comparison: the programs keep it in 16 bits
// (40000 as -25536) and make no step or other steps than written.
void checkStepCount(const SimInput& input) {
  const std::optional<std::string> why = stepCountRefusal(input, input.source.file);
  if (why) refuse(Fault::badNumber, *why);
}

// --- The comparison -------------------------------------------------------------------

// The smallest n from which on the rule is stable for the model (vibmodes' analysis of its
// amplification matrix), where there is one up to 32767. It does not depend on n: each
// rule and factor is analysed once.
std::optional<std::int32_t> stableFrom(const RunSpec& asked, const SimConstants& sim,
                                       const SimInput& input) {
  static std::map<const RunSpec*, std::optional<std::int32_t>> known;
  const auto found = known.find(&asked);
  if (found != known.end()) return found->second;
  const std::optional<vibmodes::Rule> analysed = vibmodes::ruleNamed(asked.rule->name);
  const std::optional<std::int32_t> n =
      analysed ? vibmodes::smallestStableN(*analysed, simulation::modelOf(sim, input))
               : std::nullopt;
  known.emplace(&asked, n);
  return n;
}

// The exact motion of one damping factor at one step count.
struct FactorMotion {
  const RunSpec* first;  // the first run with this factor
  SimConstants sim;
  Model model;
  std::vector<State> states;
  std::vector<Energy> energy;     // when asked for
  std::array<double, 4> limit{};  // a run beyond it has blown up: 1e6 times the peak
};

// The files written as the runs are made.
struct RowFiles {
  std::optional<CsvFile> rows, energy;
};

std::string ruleText(const RunSpec& asked) { return std::string(asked.rule->name); }

void writeRows(CsvFile& csv, const std::string& run, const std::string& rule,
               const std::string& damping, std::int32_t n, const std::vector<double>& t,
               const std::vector<State>& s) {
  const std::string count = std::to_string(n);
  for (std::size_t i = 0; i < s.size(); ++i) {
    csv.line({run, rule, damping, count, std::to_string(i + 1), numberText(t[i]),
              numberText(s[i].y1), numberText(s[i].y2), numberText(s[i].V1), numberText(s[i].V2)});
  }
}

void writeEnergy(CsvFile& csv, const std::string& run, const std::string& rule,
                 const std::string& damping, std::int32_t n, const std::vector<double>& t,
                 const std::vector<Energy>& e) {
  const std::string count = std::to_string(n);
  for (std::size_t i = 0; i < e.size(); ++i) {
    const double balance = e[i].E + e[i].D - e[i].W - e[0].E;
    csv.line({run, rule, damping, count, std::to_string(i + 1), numberText(t[i]),
              numberText(e[i].E), numberText(e[i].W), numberText(e[i].D), numberText(balance)});
  }
}

std::vector<State> statesOf(const std::vector<SimState>& rows) {
  std::vector<State> states;
  states.reserve(rows.size());
  for (const SimState& r : rows) {
    states.push_back(State{r.y1.toDouble(), r.y2.toDouble(), r.V1.toDouble(), r.V2.toDouble()});
  }
  return states;
}

// The exact motion of every damping factor at n.
std::vector<FactorMotion> exactMotions(const Settings& settings, const SimInput& atCount,
                                       const std::vector<double>& times, bool energies) {
  std::vector<FactorMotion> motions;
  for (const RunSpec& asked : settings.runs) {
    const bool known = std::any_of(motions.begin(), motions.end(), [&](const FactorMotion& m) {
      return m.first->factor == asked.factor;
    });
    if (known) continue;
    FactorMotion m{&asked, deriveConstants(atCount, asked.factor), {}, {}, {}, {}};
    m.model = vibcompare::modelOf(m.sim, atCount);
    m.states = vibcompare::exactMotion(m.model, times, m.sim.h.toDouble());
    if (energies) m.energy = vibcompare::exactEnergy(m.model, times, m.states);
    const std::array<double, 4> peak = vibcompare::peaksOf(m.states);
    const double largest = *std::max_element(peak.begin(), peak.end());
    for (std::size_t q = 0; q < 4; ++q) {
      const double scale = peak[q] > 0 ? peak[q] : largest;
      m.limit[q] = scale > 0 ? 1e6 * scale : HUGE_VAL;
    }
    motions.push_back(std::move(m));
  }
  return motions;
}

const FactorMotion& motionOf(const std::vector<FactorMotion>& motions, const RunSpec& asked) {
  for (const FactorMotion& m : motions) {
    if (m.first->factor == asked.factor) return m;
  }
  return motions.front();  // every factor has its motion
}

// The curve of a run at the file's n for the figure.
Series seriesOf(const RunSpec& asked, const std::vector<double>& times,
                const std::vector<State>& run, const FactorMotion& m,
                const std::vector<Energy>& energy, bool unstable) {
  Series s{&asked, asked.dampingText, {}, {}, {}, {}, unstable};
  for (std::size_t i = 0; i < run.size(); ++i) {
    s.t.push_back(times[i]);
    s.y1.push_back(run[i].y1);
    s.error.push_back(std::abs(run[i].y1 - m.states[i].y1));
    if (!energy.empty()) s.E.push_back(energy[i].E);
  }
  return s;
}

// Every run at n, its rows and energies written as they are made, then the exact motion's.
void compareAtCount(const Settings& settings, const SimInput& input, std::int32_t n,
                    RowFiles& files, Comparison& c) {
  SimInput atCount = input;
  atCount.n = static_cast<std::int16_t>(n);
  const bool energies = files.energy.has_value() || !settings.figures.empty();
  const bool figureCount = n == input.n;
  activity = "computing the exact motion";
  const std::vector<double> times =
      vibcompare::tableTimes(deriveConstants(atCount, settings.runs.front().factor), n);
  const std::vector<FactorMotion> motions = exactMotions(settings, atCount, times, energies);
  for (const RunSpec& asked : settings.runs) {
    activity = "stepping the runs";
    const FactorMotion& m = motionOf(motions, asked);
    if (figureCount) c.constants.emplace(asked.dampingText, m.sim);
    const vibcompare::Table table =
        vibcompare::runTable(*asked.rule, m.sim, atCount, settings.pulse, m.limit);
    const std::vector<State> run = statesOf(table.rows);
    RunSummary summary{&asked,        n,
                       m.sim,         vibcompare::errorsOf(table.rows, m.states),
                       table.blowup,  std::nullopt,
                       table.seconds, std::int64_t{n} * asked.rule->stages};
    if (table.blowup) summary.stableFrom = stableFrom(asked, m.sim, atCount);
    std::vector<Energy> energy;
    if (energies) energy = vibcompare::runEnergy(table.rows, m.model, settings.pulse);
    activity = "writing the rows";
    const std::string rule = ruleText(asked);
    if (files.rows) writeRows(*files.rows, asked.text, rule, asked.dampingText, n, times, run);
    if (files.energy)
      writeEnergy(*files.energy, asked.text, rule, asked.dampingText, n, times, energy);
    if (figureCount) {
      c.series.push_back(seriesOf(asked, times, run, m, energy, table.blowup.has_value()));
    }
    c.runs.push_back(std::move(summary));
  }
  for (const FactorMotion& m : motions) {
    const std::string& damping = m.first->dampingText;
    if (files.rows)
      writeRows(*files.rows, "exact:" + damping, "exact", damping, n, times, m.states);
    if (files.energy)
      writeEnergy(*files.energy, "exact:" + damping, "exact", damping, n, times, m.energy);
    if (figureCount) {
      Series s{nullptr, damping, times, {}, {}, {}, false};
      for (std::size_t i = 0; i < m.states.size(); ++i) {
        s.y1.push_back(m.states[i].y1);
        if (!m.energy.empty()) s.E.push_back(m.energy[i].E);
      }
      c.series.push_back(std::move(s));
    }
  }
}

// The file's n, then the other counts, increasing, each once.
std::vector<std::int32_t> stepCounts(const Settings& settings, std::int32_t fileN) {
  std::vector<std::int32_t> counts = {fileN};
  std::vector<std::int32_t> others = settings.steps;
  std::sort(others.begin(), others.end());
  for (std::int32_t n : others) {
    if (std::find(counts.begin(), counts.end(), n) == counts.end()) counts.push_back(n);
  }
  return counts;
}

Comparison compare(const Settings& settings, const SimInput& input) {
  Comparison c;
  c.counts = stepCounts(settings, input.n);
  RowFiles files;
  if (settings.csv) {
    files.rows.emplace(kProgram, *settings.csv);
    files.rows->line("run,rule,damping,n,row,t,y1,y2,V1,V2");
  }
  if (settings.energy) {
    files.energy.emplace(kProgram, *settings.energy);
    files.energy->line("run,rule,damping,n,row,t,E,W,D,balance");
  }
  for (std::int32_t n : c.counts) compareAtCount(settings, input, n, files, c);
  if (files.rows) files.rows->finish();
  if (files.energy) files.energy->finish();
  const SimConstants& any = c.constants.begin()->second;
  c.halfTmax = any.halfTmax.toDouble();
  c.forceAtSwitch = std::sin(any.omega.toDouble() * c.halfTmax);
  return c;
}

// --- The target search ----------------------------------------------------------------

// Whether the run's largest error of every column is at most `percent` % of the exact
// motion's largest |value| at n.
bool meetsTarget(const Settings& settings, const SimInput& input, const RunSpec& asked,
                 std::int32_t n, double percent) {
  SimInput atCount = input;
  atCount.n = static_cast<std::int16_t>(n);
  const SimConstants sim = deriveConstants(atCount, asked.factor);
  const std::vector<double> times = vibcompare::tableTimes(sim, n);
  const Model model = vibcompare::modelOf(sim, atCount);
  const std::vector<State> exact = vibcompare::exactMotion(model, times, sim.h.toDouble());
  std::array<double, 4> limit = vibcompare::peaksOf(exact);
  for (double& l : limit) l *= 1e6;
  const vibcompare::Table table =
      vibcompare::runTable(*asked.rule, sim, atCount, settings.pulse, limit);
  if (table.blowup) return false;
  const Errors e = vibcompare::errorsOf(table.rows, exact);
  for (std::size_t q = 0; q < 4; ++q) {
    if (!(e.largest[q] <= percent / 100 * e.peak[q])) return false;
  }
  return true;
}

std::vector<TargetResult> targetSearch(const Settings& settings, const SimInput& input) {
  std::vector<TargetResult> results;
  if (!settings.targetPercent) return results;
  activity = "searching the target";
  for (const RunSpec& asked : settings.runs) {
    const auto good = [&](std::int32_t n) {
      return meetsTarget(settings, input, asked, n, *settings.targetPercent);
    };
    results.push_back(TargetResult{&asked, vibcompare::smallestGoodCount(kMostSteps, good)});
  }
  return results;
}

// --- Files ----------------------------------------------------------------------------

void writeErrors(const std::string& file, const Comparison& c) {
  CsvFile csv(kProgram, file);
  csv.line(
      "run,rule,damping,n,err_y1,err_y2,err_V1,err_V2,peak_y1,peak_y2,peak_V1,peak_V2,"
      "rms_y1,rms_y2,rms_V1,rms_V2,final_y1,final_y2,final_V1,final_V2,evaluations,seconds,"
      "state,unstable_step,unstable_t");
  for (const RunSummary& run : c.runs) {
    const Errors& e = run.errors;
    std::vector<std::string> f = {run.asked->text, ruleText(*run.asked), run.asked->dampingText,
                                  std::to_string(run.n)};
    for (const auto* column : {&e.largest, &e.peak, &e.rms, &e.final}) {
      for (double x : *column) f.push_back(numberText(x));
    }
    f.push_back(std::to_string(run.evaluations));
    f.push_back(numberText(run.seconds));
    f.push_back(run.blowup ? "unstable" : "stable");
    f.push_back(run.blowup ? std::to_string(run.blowup->step) : "");
    f.push_back(run.blowup ? numberText(run.blowup->t) : "");
    std::string line;
    for (const std::string& field : f) line += (line.empty() ? "" : ",") + field;
    csv.line(line);
  }
  csv.finish();
}

void writeFigures(const Settings& settings, const SimInput& input, const Comparison& c) {
  if (settings.figures.empty()) return;
  activity = "drawing the figure";
  study::writeFigures(kProgram, vibcompare::figureOf(settings, input, c), settings.figures);
}

void writeReport(const Settings& settings, const SimInput& input, const Comparison& c,
                 const std::vector<TargetResult>& targets) {
  const std::string text = vibcompare::report(kProgram, settings, input, c, targets);
  const int err = platform::standardOutputWrite(text);
  if (err != 0) {
    const Fault code = platform::faultForErrno(err);
    refuse(code, "cannot write the standard output: " + faultCauseText(code));
  }
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  reserve = new char[64 * 1024];
  std::set_new_handler(outOfMemory);
  const numtext::ProgramIdentity identity{
      kProgram, VIB_VERSION, {}, helpText, &vibcompare::optionTable()};
  answerStandardOptions(argc, argv, identity);

  // 1. Every option, and every output, before anything runs.
  const Settings settings = vibcompare::readSettings(identity, argc, argv);

  // 2. The input, as the simulations read it; n from 1 to 32767 as written.
  activity = "reading the input";
  const SimInput input = readDanFile(settings.danFile);
  checkStepCount(input);
  vibcompare::checkModel(settings.runs, input);

  // 3. Every run at every count beside the exact motion, the rows written as they are
  // made; then the target search.
  const Comparison comparison = compare(settings, input);
  const std::vector<TargetResult> targets = targetSearch(settings, input);

  // 4. The errors and the figure, each written whole, then the report.
  activity = "writing the files";
  if (settings.errors) writeErrors(*settings.errors, comparison);
  writeFigures(settings, input, comparison);
  writeReport(settings, input, comparison, targets);
  finishRun();
}
