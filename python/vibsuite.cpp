// The module vibsuite: the suite's simulation, its comparison with the exact motion, its fit
// and its number text, called from Python with the libraries the programs use. Every
// function converts its arguments first (the GIL held), computes in the suite's code in its
// turn (callSuite: the GIL released, a fault stop thrown back as a SuiteFault), and then
// makes its Python objects.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "arguments.h"
#include "fit/normalequations.h"
#include "fitview/fitquality.h"
#include "fitview/referencefit.h"
#include "fitview/statistics.h"
#include "numtext/decimal.h"
#include "numtext/plainwords.h"
#include "numtext/runstop.h"
#include "numtext/widetoken.h"
#include "platform/console.h"
#include "sim/driver.h"
#include "sim/exactmodel.h"
#include "sim/model.h"
#include "sim/modes.h"
#include "sim/steppers.h"
#include "study/numbertext.h"
#include "suitecall.h"
#include "vibcompare/compare.h"
#include "vibcompare/exact.h"
#include "vibcompare/settings.h"

namespace py = pybind11;

namespace {

using numtext::Real6;
using simulation::SimConstants;
using simulation::SimInput;
using simulation::SimState;
using vibpy::BadArgument;
using vibpy::callSuite;
using vibpy::SuiteFault;

// Rows stepped, or points fitted, between two looks for a break (platform::pollBreak: a
// pending Ctrl-C, looked for at most every few milliseconds).
constexpr std::int32_t kRowsBetweenLooks = 1024;

// --- Python objects ---------------------------------------------------------------------

py::array_t<double> arrayOf(const std::vector<double>& values) {
  // The array is made with its size alone and its items not yet set, so the copy below must fill
  // all of them. numpy then holds its own memory and the vector may end. An empty vector gives an
  // array of length 0.
  py::array_t<double> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// The module's record types (collections.namedtuple, made at import).
py::object recordType(const char* name) { return py::module_::import("vibsuite").attr(name); }

// A state's value as a float: a run's 6-byte real exactly, the exact motion's as it is.
double valueOf(Real6 x) { return x.toDouble(); }
// The second overload lets StateColumns::add take both kinds of row by the same code: rows of
// 6-byte reals are widened exactly and rows of doubles pass through unchanged.
double valueOf(double x) { return x; }

// The four columns of the states y1, y2, V1 and V2 of rows (a run's or the exact motion's).
struct StateColumns {
  // The four vectors grow together, one item each per row, so index i means the same row in all of
  // them. Only add() should append here, or the columns lose step.
  std::vector<double> y1, y2, V1, V2;

  // Row may be any type with members y1, y2, V1 and V2 that a valueOf overload accepts. A time
  // held by the row is not taken: the callers keep the times in a vector of their own.
  template <class Row>
  void add(const Row& row) {
    y1.push_back(valueOf(row.y1));
    y2.push_back(valueOf(row.y2));
    V1.push_back(valueOf(row.V1));
    V2.push_back(valueOf(row.V2));
  }
};

// A table: the times t and the four states of each row, as numpy arrays.
template <class Row>
py::object tableOf(const std::vector<double>& t, const std::vector<Row>& rows) {
  // The rows give the states only, so t must hold one time for each row in the same order. The
  // lengths are not compared here: run() takes t from the rows themselves, exact() computes the
  // states from its times.
  StateColumns c;
  for (const Row& row : rows) c.add(row);
  return recordType("Table")(arrayOf(t), arrayOf(c.y1), arrayOf(c.y2), arrayOf(c.V1),
                             arrayOf(c.V2));
}

// --- The model and its runs -------------------------------------------------------------

// The arguments of the calls on one model, read with the GIL held: dan, the damping factor
// and a step count in place of dan's n (none: dan's).
struct ModelArguments {
  // These are plain C++ values and no Python objects, which lets callOnModel read them while the
  // GIL is released.
  vibpy::DanSource source;
  vibpy::Damping factor;
  // Empty means that dan's own n stands. A value has passed stepCountOf and so is within 1 to
  // 32767.
  std::optional<std::int16_t> steps;
};

ModelArguments modelArgumentsOf(const py::object& dan, const py::object& damping,
                                const py::object& n) {
  // A braced list is evaluated from left to right, so dan is converted first, then the damping
  // factor, then n below. With several bad arguments, the first in this order is the one refused.
  ModelArguments a{vibpy::danSourceOf(dan), vibpy::dampingOf(damping), std::nullopt};
  if (!n.is_none()) a.steps = vibpy::stepCountOf(n);
  return a;
}

// dan read and the constants derived for the damping factor, at dan's n or at the steps.
struct ModelRun {
  // With a step count given, n here is that count and no longer the one in dan's file. The
  // constants beside it are derived after the change, so the two agree.
  SimInput input;
  SimConstants sim;
};

// A call on the model (callSuite): dan read, the constants derived, then `body(run)`. The
// file lives for the whole call: words of a stop that name it name a text's dan.txt by its
// own name.
template <class Body>
auto callOnModel(const ModelArguments& a, const Body& body) {
  // The result of `body` is returned by value, because the file and m end with this lambda. A body
  // must copy out what it needs and must touch no Python object, since the GIL is released.
  return callSuite([&] {
    const vibpy::DanFile file(a.source);
    ModelRun m;
    m.input = vibpy::readDan(file, a.source);
    // The count has to be replaced before deriveConstants: the step h = Tmax / n comes from it.
    // Replaced afterwards, the run would take the new number of steps with the old step size.
    if (a.steps) m.input.n = *a.steps;
    m.sim = simulation::deriveConstants(m.input, a.factor.factor);
    return body(static_cast<const ModelRun&>(m));
  });
}

// The constants of model(), after dan's numbers, in its order.
struct ModelConstant {
  const char* name;
  // A pointer to a member lets one loop in model() read each constant by name. A new constant
  // needs only a new line in the table below, and its position there is its position in the dict.
  Real6 SimConstants::*value;
};
constexpr ModelConstant kModelConstants[] = {
    {"g", &SimConstants::g},         {"k1", &SimConstants::k1},     {"k2", &SimConstants::k2},
    {"omega", &SimConstants::omega}, {"c", &SimConstants::c},       {"T1", &SimConstants::T1},
    {"T2", &SimConstants::T2},       {"Tmax", &SimConstants::Tmax}, {"h", &SimConstants::h}};

py::dict model(const py::object& dan, const py::object& damping, const py::object& n) {
  // The arguments are converted before the suite's turn is taken, so a refused argument neither
  // waits for another call nor starts any work.
  const ModelArguments a = modelArgumentsOf(dan, damping, n);
  // The lambda only copies the run out. The dict is built after callOnModel returns, because
  // making Python objects needs the GIL, which is held again only then.
  const ModelRun m = callOnModel(a, [](const ModelRun& run) { return run; });
  py::dict d;
  // Each real is widened to a double without rounding, so the dict shows what the run holds and
  // not the decimal text the caller wrote.
  for (const vibpy::DanReal& x : vibpy::kDanReals) d[x.name] = (m.input.*x.value).toDouble();
  d["n"] = static_cast<int>(m.input.n);
  for (const ModelConstant& x : kModelConstants) d[x.name] = (m.sim.*x.value).toDouble();
  // The factor goes out as its text, the one item of this dict that is not a number. The real that
  // took part in the constants is in a.factor.factor.
  d["damping"] = a.factor.text;
  return d;
}

py::object run(const py::object& dan, const std::string& rule, const py::object& damping,
               const py::object& n, const std::string& pulse) {
  const ModelArguments a = modelArgumentsOf(dan, damping, n);
  // The rule and the pulse are checked here, outside callSuite, so a wrong name is refused before
  // dan's file is opened.
  const simulation::Stepper& stepRule = vibpy::ruleOf(rule);
  if (pulse != "programs" && pulse != "steps") {
    throw BadArgument{"the pulse " + numtext::quotedText(pulse) + ": give programs or steps"};
  }
  // Rows and blowup leave the call together. Only the branch for the pulse "steps" sets blowup; in
  // the other branch an overflow is a fault stop, and callSuite throws it as a SuiteFault without
  // a table.
  struct Run {
    std::vector<SimState> rows;
    std::optional<vibcompare::Blowup> blowup;
  };
  const Run r = callOnModel(a, [&](const ModelRun& m) {
    Run out;
    // The two pulses take different code: "steps" goes through vibcompare's runTable, which can
    // end early and still hand back its rows, while "programs" goes through the driver below. The
    // name found by ruleOf is looked up again for the first, so both tables must know it.
    if (pulse == "steps") {
      // vibcompare's run with the force switched once per step; beyond 1.7e38 it ends.
      const vibcompare::Rule& asked = *vibcompare::ruleNamed(stepRule.name);
      // The last argument is the limit of each state column, which compareAtCount sets to 1e6
      // times the exact peak. Infinity here sets no such limit, so a growing run is kept up to the
      // range of the reals.
      vibcompare::Table table =
          vibcompare::runTable(asked, m.sim, m.input, vibcompare::Pulse::steps,
                               {HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL});
      out.rows = std::move(table.rows);
      out.blowup = table.blowup;
      return out;
    }
    // The programs' driver, with a look for a break every thousand rows.
    out.rows.reserve(m.input.n >= 1 ? static_cast<std::size_t>(m.input.n) + 1 : 1);
    // The driver hands over each row as it is made. A look for a break may throw out of this
    // callback and through the driver, which drops the rows gathered so far: an interrupted call
    // gives no partial table.
    simulation::runSteps(stepRule, m.sim, m.input, [&](std::int32_t i, const SimState& row) {
      out.rows.push_back(row);
      if (i % kRowsBetweenLooks == 0) platform::pollBreak();
    });
    return out;
  });
  // The warning is issued here and not in the body, because PyErr_WarnEx needs the GIL. The rows
  // before the blowup are still returned, unless Python's filters turn warnings into errors.
  if (r.blowup) {
    const std::string words =
        "the run went beyond 1.7e38 in step " + std::to_string(r.blowup->step) +
        " (t = " + study::numberText(r.blowup->t) + " s): the table ends there";
    // A nonzero result means that the warning became an exception that Python already holds as
    // pending. It must be thrown on, or the call would return a value with an error set.
    if (PyErr_WarnEx(PyExc_RuntimeWarning, words.c_str(), 1) != 0) throw py::error_already_set();
  }
  // The times are read from the rows, not computed from n, so after an early end there are still
  // as many times as states.
  std::vector<double> t;
  for (const SimState& row : r.rows) t.push_back(row.t.toDouble());
  return tableOf(t, r.rows);
}

// Times for the exact motion: finite and in increasing order.
std::vector<double> timesOf(const py::object& t) {
  std::vector<double> times;
  // The checks go item by item in the order type, finite, increasing, so the first bad item is the
  // one named in the refusal.
  for (py::handle x : py::iterable(t)) {
    // Having __float__ admits ints and numpy numbers beside floats. A str has no such method, so
    // the text "0.5" is refused with a TypeError and not parsed.
    if (!py::isinstance<py::float_>(x) && !py::hasattr(x, "__float__")) {
      throw py::type_error("t holds " + vibpy::shownValue(x) + ": give times in s");
    }
    // The conversion runs the item's own __float__ and may itself raise; that error passes on to
    // the caller unchanged.
    const double value = py::float_(py::reinterpret_borrow<py::object>(x));
    // This must come before the test of order: comparisons with NaN are false, so a NaN would pass
    // that test and then let any later time pass too.
    if (!std::isfinite(value))
      throw BadArgument{"t holds " + vibpy::shownValue(x) + ": times are finite"};
    vibpy::raiseIfInterrupted();
    // Only a decrease is refused, so equal times may stand side by side: 0, 0.5, 0.5 is taken,
    // while 0.5 followed by 0.4 is refused. The first time has nothing to be compared with and may
    // be negative.
    if (!times.empty() && value < times.back()) {
      throw BadArgument{"t is not in increasing order: " + study::numberText(value) + " after " +
                        study::numberText(times.back())};
    }
    times.push_back(value);
  }
  return times;
}

py::object exact(const py::object& dan, const py::object& damping, const py::object& t,
                 const py::object& n) {
  const ModelArguments a = modelArgumentsOf(dan, damping, n);
  // The optional keeps None apart from an empty sequence: None asks for the run's own times, while
  // an empty sequence is a request for no times at all and is passed on as such.
  std::optional<std::vector<double>> given;
  if (!t.is_none()) given = timesOf(t);
  struct Motion {
    std::vector<double> times;
    std::vector<vibcompare::State> states;
  };
  const Motion motion = callOnModel(a, [&](const ModelRun& m) {
    Motion out;
    // At the table's own times unless times are given; the grid is the run's step.
    out.times = given ? *given : vibcompare::tableTimes(m.sim, m.input.n >= 1 ? m.input.n : 0);
    // The step h goes in beside the times because the motion is advanced on the run's grid, so the
    // caller's times need not lie on it. The result holds one state for each time, as tableOf
    // needs.
    out.states =
        vibcompare::exactMotion(vibcompare::modelOf(m.sim, m.input), out.times, m.sim.h.toDouble());
    return out;
  });
  // Unlike a SimState, whose own t run() uses, these states are paired with the times they were
  // asked for, so the caller's times come back unrounded.
  return tableOf(motion.times, motion.states);
}

// --- vibcompare's comparison ---------------------------------------------------------------

// vibcompare's settings for runs, steps and pulse, read by its own reader from the command
// line they make, so that they are taken and refused as vibcompare takes and refuses them
// (a refusal is a ValueError in its words).
vibcompare::Settings compareSettings(const std::vector<std::string>& runs,
                                     const std::vector<std::int32_t>& steps,
                                     const std::string& pulse, const std::string& danPath) {
  // The first word stands for the program's name, as in a C argument list, and is not read as an
  // option.
  std::vector<std::string> words = {"vibsuite"};
  // Each run's text becomes one whole word after its own --run, so a space inside it does not
  // split it. With no runs the option is absent and the reader's defaults hold.
  for (const std::string& run : runs) words.insert(words.end(), {"--run", run});
  if (!steps.empty()) {
    std::string list;
    // The counts are joined with commas into one word, with none before the first: 50 and 400 give
    // "50,400". The option is left out for an empty list, since it would otherwise stand without a
    // value.
    for (const std::int32_t n : steps) list += (list.empty() ? "" : ",") + std::to_string(n);
    words.insert(words.end(), {"--steps", list});
  }
  // The word -- ends the options, so a path that begins with a dash is still read as the file's
  // name.
  words.insert(words.end(), {"--pulse", pulse, "--", danPath});
  std::vector<char*> argv;
  // The pointers lead into the strings of `words`, so they are taken only once the list is
  // complete: a later insert could move the strings and leave the pointers dangling.
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null follows the convention of main's argv. It is not counted, which is why the
  // count passed below is words.size() and not argv.size().
  argv.push_back(nullptr);
  static const numtext::ProgramIdentity identity{
      "vibsuite", VIB_VERSION, {}, [] { return std::string(); }, &vibcompare::optionTable()};
  // A refusal does not come back as a result: it ends the run through the exit trap as a RunEnded.
  // The caller has to turn that into a Refused for Python to see a ValueError.
  return vibcompare::readSettings(identity, static_cast<int>(words.size()), argv.data());
}

// The exact motion of one damping factor at one step count, and the limit beyond which a
// run of it has blown up (1e6 times the peak of each column), as vibcompare takes them.
struct FactorMotion {
  // The run that first asked for this factor, which also gives the factor's text. It points into
  // the Settings' runs, so these must outlive it and stay at their addresses; compare() keeps both
  // in one Done and moves it, never copies it.
  const vibcompare::RunSpec* first;
  SimConstants sim;
  // One state for each time of the CountDone that holds this motion.
  std::vector<vibcompare::State> states;
  std::array<double, 4> limit{};
};

// One run at one count: its rows on the table times, and its line of the errors.
struct RunDone {
  // Like FactorMotion::first, a pointer into the Settings' runs, with the same need that they stay
  // in place.
  const vibcompare::RunSpec* asked;
  std::int32_t n;
  // Row i belongs to item i of the count's times. After a blowup there may be fewer rows than
  // times, so loops must go by the rows.
  std::vector<SimState> rows;
  vibcompare::Errors errors;
  std::optional<vibcompare::Blowup> blowup;
  double seconds;
};
// All that is computed at one step count. The runs and the motions share one vector of times, so a
// row of a run and a row of the exact motion with the same index can be compared directly.
struct CountDone {
  std::int32_t n;
  std::vector<double> times;
  std::vector<FactorMotion> motions;
  std::vector<RunDone> runs;
};

// vibcompare's runs at one count: the exact motion of each factor on the table times, then
// every run to its end or its blowup; a pending Ctrl-C is answered between runs and at the
// exact motion's rows.
CountDone compareAtCount(const vibcompare::Settings& settings, const SimInput& input,
                         std::int32_t n) {
  // The caller's input stays as it is for the next count. The narrowing to 16 bits keeps the
  // value, since dan's n has passed checkCompareCount and the other counts lie within 1 to 32767.
  SimInput atCount = input;
  atCount.n = static_cast<std::int16_t>(n);
  CountDone c{
      n,
      vibcompare::tableTimes(simulation::deriveConstants(atCount, settings.runs.front().factor), n),
      {},
      {}};
  // The factors are compared as 6-byte reals and not as texts, so runs that share a factor share
  // one exact motion. For heun:2, euler:1 and euler:2 two motions are made, the first of them used
  // by both runs with factor 2.
  for (const vibcompare::RunSpec& asked : settings.runs) {
    const bool known = std::any_of(c.motions.begin(), c.motions.end(), [&](const FactorMotion& m) {
      return m.first->factor == asked.factor;
    });
    if (known) continue;
    // The constants are derived again for each factor, while the times come from the first run's
    // factor. This holds as long as the factor changes neither Tmax nor h.
    FactorMotion m{&asked, simulation::deriveConstants(atCount, asked.factor), {}, {}};
    m.states =
        vibcompare::exactMotion(vibcompare::modelOf(m.sim, atCount), c.times, m.sim.h.toDouble());
    const std::array<double, 4> peak = vibcompare::peaksOf(m.states);
    const double largest = *std::max_element(peak.begin(), peak.end());
    for (std::size_t q = 0; q < 4; ++q) {
      // A column whose exact motion stays at zero has no scale of its own and takes the largest of
      // the four. Peaks of 0, 2, 3 and 1 give limits of 3e6, 2e6, 3e6 and 1e6. If all peaks are
      // zero the limit is infinite, since a limit of zero would end a run at its first nonzero
      // value.
      const double scale = peak[q] > 0 ? peak[q] : largest;
      m.limit[q] = scale > 0 ? 1e6 * scale : HUGE_VAL;
    }
    c.motions.push_back(std::move(m));
    platform::pollBreak();
  }
  // This second loop keeps the order in which the runs were asked for, which becomes the order of
  // the output. The search below must succeed, because the first loop made a motion for each
  // factor found in the same list.
  for (const vibcompare::RunSpec& asked : settings.runs) {
    const FactorMotion& m =
        *std::find_if(c.motions.begin(), c.motions.end(),
                      [&](const FactorMotion& f) { return f.first->factor == asked.factor; });
    vibcompare::Table table =
        vibcompare::runTable(*asked.rule, m.sim, atCount, settings.pulse, m.limit);
    // The errors are taken before the rows are moved into the RunDone below; afterwards table.rows
    // would no longer hold them.
    const vibcompare::Errors errors = vibcompare::errorsOf(table.rows, m.states);
    c.runs.push_back(
        RunDone{&asked, n, std::move(table.rows), errors, table.blowup, table.seconds});
    platform::pollBreak();
  }
  return c;
}

// Columns of a CSV file as numpy arrays, named in order: texts, whole numbers, reals.
py::dict columnsOf(const std::vector<std::string>& names,
                   const std::vector<const std::vector<std::string>*>& texts,
                   const std::vector<const std::vector<std::int64_t>*>& wholes,
                   const std::vector<const std::vector<double>*>& reals) {
  // The names are used up by one counter across the three groups, so `names` must list the texts
  // first, then the whole numbers, then the reals, with one name for each column. Neither that nor
  // equal lengths of the columns is checked here.
  py::dict d;
  std::size_t k = 0;
  // The strings go through a Python list, from which numpy chooses a text type wide enough for the
  // longest of them.
  for (const auto* column : texts) d[py::str(names[k++])] = py::array(py::cast(*column));
  for (const auto* column : wholes) {
    py::array_t<std::int64_t> array(static_cast<py::ssize_t>(column->size()));
    std::copy(column->begin(), column->end(), array.mutable_data());
    d[py::str(names[k++])] = array;
  }
  for (const auto* column : reals) d[py::str(names[k++])] = arrayOf(*column);
  return d;
}

// The texts given for runs or steps: a str alone, or a sequence.
std::vector<py::handle> itemsOf(const py::object& value) {
  std::vector<py::handle> items;
  if (value.is_none()) return items;
  // A str can itself be iterated, so without this test "heun:2" would become six runs of one
  // character each. An int cannot be iterated and is taken as a single step count. None has
  // already given an empty list, which leaves the choice to vibcompare's defaults.
  if (py::isinstance<py::str>(value) || py::isinstance<py::int_>(value)) {
    items.push_back(value);
    return items;
  }
  for (py::handle item : py::iterable(value)) items.push_back(item);
  return items;
}

py::object compare(const py::object& dan, const py::object& runs, const py::object& steps,
                   const std::string& pulse, bool asFrame) {
  // The test stands before itemsOf, which takes a str as one item because that is right for runs;
  // for steps a str is refused by its type.
  if (py::isinstance<py::str>(steps)) throw py::type_error("steps is a str: give step counts");
  const vibpy::DanSource source = vibpy::danSourceOf(dan);
  std::vector<std::string> runTexts;
  // Any object is turned into its text here without a check. Whether that text names a rule and a
  // factor is decided by vibcompare's reader, so that the refusal has its words.
  for (py::handle run : itemsOf(runs)) runTexts.push_back(py::str(run));
  std::vector<std::int32_t> counts;
  for (py::handle n : itemsOf(steps)) counts.push_back(vibpy::stepCountOf(n));
  // Settings and results are returned as one object because the results point into the settings'
  // runs. Returning the counts alone would leave those pointers without their target.
  struct Done {
    vibcompare::Settings settings;
    std::vector<CountDone> counts;
  };
  const Done done = callSuite([&] {
    const vibpy::DanFile file(source);
    Done d;
    // Only the reading of the settings is wrapped. There a stop means a bad argument and becomes a
    // ValueError, while the same RunEnded from readDan or a run below stays a fault of the suite
    // and is raised as vibsuite.Fault.
    try {
      d.settings = compareSettings(runTexts, counts, pulse, file.path());
    } catch (const vibpy::detail::RunEnded&) {
      throw vibpy::detail::Refused{};
    }
    // dan is read once for all counts and checked before any run starts, so a fault in it is found
    // before time is spent on computing.
    const SimInput input = vibpy::readDan(file, source);
    vibpy::checkCompareCount(file, input);
    vibcompare::checkModel(d.settings.runs, input);
    // dan's own count comes first, then the others by size, each of them once. With n = 100 in dan
    // and steps 400, 50, 100, 50 the order is 100, 50, 400.
    std::vector<std::int32_t> all = {input.n};
    std::vector<std::int32_t> others = d.settings.steps;
    std::sort(others.begin(), others.end());
    for (const std::int32_t n : others) {
      if (std::find(all.begin(), all.end(), n) == all.end()) all.push_back(n);
    }
    for (const std::int32_t n : all) d.counts.push_back(compareAtCount(d.settings, input, n));
    return d;
  });

  // The rows of --csv, in its order: each count's runs, then the exact motion at it.
  std::vector<std::string> run, rule, damping;
  std::vector<std::int64_t> n, row;
  std::vector<double> t;
  StateColumns states;
  // The lambda serves both kinds of row, since StateColumns::add accepts both. It appends one item
  // to each of the ten columns for every row, which keeps them equally long.
  const auto addRows = [&](const std::string& name, const std::string& ruleName,
                           const std::string& factor, const CountDone& c, const auto& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      run.push_back(name);
      rule.push_back(ruleName);
      damping.push_back(factor);
      n.push_back(c.n);
      // Rows are numbered from 1 within each table, so the number starts again with each run and
      // each count. The time is taken from the shared vector at the same index.
      row.push_back(static_cast<std::int64_t>(i + 1));
      t.push_back(c.times[i]);
      states.add(rows[i]);
    }
  };
  for (const CountDone& c : done.counts) {
    for (const RunDone& r : c.runs) {
      addRows(r.asked->text, std::string(r.asked->rule->name), r.asked->dampingText, c, r.rows);
    }
    // The exact motions follow all runs of their count. The name is "exact:" and the text of the
    // first run with that factor, so there is one such table for a factor however many runs share
    // it.
    for (const FactorMotion& m : c.motions) {
      addRows("exact:" + m.first->dampingText, "exact", m.first->dampingText, c, m.states);
    }
  }
  const py::dict rows = columnsOf(
      {"run", "rule", "damping", "n", "row", "t", "y1", "y2", "V1", "V2"}, {&run, &rule, &damping},
      {&n, &row}, {&t, &states.y1, &states.y2, &states.V1, &states.V2});

  // The lines of --errors: each run at each count.
  std::vector<std::string> eRun, eRule, eDamping, state;
  std::vector<std::int64_t> eN, evaluations;
  // The sixteen error columns are four kinds times four states, laid out kind by kind: index 4 *
  // kind + state. The peak of V1 is at 4 * 1 + 2 = 6.
  std::array<std::vector<double>, 16> e;
  std::vector<double> seconds, unstableStep, unstableT;
  for (const CountDone& c : done.counts) {
    for (const RunDone& r : c.runs) {
      eRun.push_back(r.asked->text);
      eRule.push_back(std::string(r.asked->rule->name));
      eDamping.push_back(r.asked->dampingText);
      eN.push_back(r.n);
      // The counter starts again for each run and reaches 16, so each of the sixteen columns gains
      // exactly one item. The order of kinds here must match the loop that makes the names below.
      std::size_t k = 0;
      for (const auto* column :
           {&r.errors.largest, &r.errors.peak, &r.errors.rms, &r.errors.final}) {
        for (const double x : *column) e[k++].push_back(x);
      }
      // The cost is counted from the full n even where the run ended at a blowup. A rule of four
      // stages at n = 1000 gives 4000.
      evaluations.push_back(std::int64_t{r.n} * r.asked->rule->stages);
      seconds.push_back(r.seconds);
      state.push_back(r.blowup ? "unstable" : "stable");
      // The column holds doubles so that NaN can mark a stable run; an integer column would have
      // no value for that.
      unstableStep.push_back(r.blowup ? r.blowup->step : std::nan(""));
      unstableT.push_back(r.blowup ? r.blowup->t : std::nan(""));
    }
  }
  // The state stands before n here because columnsOf wants the texts first and the whole numbers
  // next. The order of the file is restored in `ordered` below.
  std::vector<std::string> names = {"run", "rule", "damping", "state", "n", "evaluations"};
  std::vector<const std::vector<double>*> reals;
  std::size_t k = 0;
  // These loops run through kinds and states in the order in which e was filled, so each name
  // meets its own column. Changing one order without the other would put numbers under a wrong
  // heading.
  for (const char* kind : {"err", "peak", "rms", "final"}) {
    for (const char* column : {"y1", "y2", "V1", "V2"}) {
      names.push_back(std::string(kind) + "_" + column);
      reals.push_back(&e[k++]);
    }
  }
  names.insert(names.end(), {"seconds", "unstable_step", "unstable_t"});
  reals.insert(reals.end(), {&seconds, &unstableStep, &unstableT});
  py::dict errors =
      columnsOf(names, {&eRun, &eRule, &eDamping, &state}, {&eN, &evaluations}, reals);
  // In the order of vibcompare's --errors file.
  py::dict ordered;
  // A Python dict keeps the order of insertion, and a DataFrame made from it takes its columns in
  // that order. A new error column has to be named here too, or it is computed but does not reach
  // the caller.
  for (const char* name :
       {"run",     "rule",    "damping",       "n",         "err_y1",   "err_y2",   "err_V1",
        "err_V2",  "peak_y1", "peak_y2",       "peak_V1",   "peak_V2",  "rms_y1",   "rms_y2",
        "rms_V1",  "rms_V2",  "final_y1",      "final_y2",  "final_V1", "final_V2", "evaluations",
        "seconds", "state",   "unstable_step", "unstable_t"}) {
    ordered[name] = errors[name];
  }
  // pandas is imported only when frames are asked for, so the module itself works without it.
  if (!asFrame) return recordType("Comparison")(rows, ordered);
  const py::module_ pandas = py::module_::import("pandas");
  return recordType("Comparison")(pandas.attr("DataFrame")(rows),
                                  pandas.attr("DataFrame")(ordered));
}

// --- vibmodes' numbers --------------------------------------------------------------------

// The model in double of dan for each damping factor, as vibmodes takes it.
struct ModesRun {
  SimInput input;
  // The constants and the models have one item for each damping factor, in the order given, so
  // index d means the same factor in both and in the caller's list.
  std::vector<SimConstants> sims;
  std::vector<simulation::Model> models;
};

// This reads dan with the suite's reader, so it is called inside callSuite. It returns values
// only; the file ends with the function. An empty list of factors would give no models, while both
// callers use the first one.
ModesRun modesRunOf(const vibpy::DanSource& source, const std::vector<vibpy::Damping>& dampings) {
  const vibpy::DanFile file(source);
  ModesRun r;
  r.input = vibpy::readDan(file, source);
  for (const vibpy::Damping& d : dampings) {
    r.sims.push_back(simulation::deriveConstants(r.input, d.factor));
    r.models.push_back(simulation::modelOf(r.sims.back(), r.input));
  }
  return r;
}

// One damping factor, or a sequence of them.
std::vector<vibpy::Damping> dampingsOf(const py::object& damping) {
  std::vector<vibpy::Damping> dampings;
  // A str counts as an iterable, so it is tested first: the text "0.5" would otherwise be taken
  // apart into three factors.
  if (py::isinstance<py::str>(damping) || !py::isinstance<py::iterable>(damping)) {
    dampings.push_back(vibpy::dampingOf(damping));
  } else {
    for (py::handle d : py::iterable(damping)) dampings.push_back(vibpy::dampingOf(d));
  }
  // An empty sequence is refused here because the default frequencies are taken from the first
  // factor's model.
  if (dampings.empty()) throw BadArgument{"damping is empty: give a positive number"};
  return dampings;
}

py::dict modes(const py::object& dan, const py::object& damping) {
  const vibpy::DanSource source = vibpy::danSourceOf(dan);
  const vibpy::Damping factor = vibpy::dampingOf(damping);
  // Only reading dan and deriving the constants need the suite's turn. The modes below are
  // computed from the copied model with the GIL held, and each can go straight into its dict.
  const ModesRun r = callSuite([&] { return modesRunOf(source, {factor}); });
  const simulation::Model& m = r.models.front();
  py::list undamped;
  for (const vibmodes::UndampedMode& mode : vibmodes::undampedModes(m)) {
    py::dict d;
    d["omega"] = mode.omega;
    d["hertz"] = mode.hertz;
    d["period"] = mode.period;
    d["shape"] = mode.shape;
    undamped.append(d);
  }
  py::list damped;
  for (const vibmodes::DampedMode& mode : vibmodes::dampedModes(m)) {
    py::dict d;
    d["underdamped"] = mode.underdamped;
    d["eigenvalues"] = py::make_tuple(mode.lambda[0], mode.lambda[1]);
    d["natural_omega"] = mode.naturalOmega;
    d["damped_omega"] = mode.dampedOmega;
    d["zeta"] = mode.zeta;
    damped.append(d);
  }
  const std::array<vibmodes::Complex, 4> lambda = vibmodes::eigenvalues(m);
  // Each rule at dan's n: h |lambda| of the fastest mode, the spectral radius, the n from
  // which on it is stable.
  const double h = r.sims.front().h.toDouble();
  // The eigenvalues come by increasing size, so lambda[3] belongs to the fastest mode. That makes
  // h_lambda the same for each rule, while the spectral radius and the smallest stable n depend on
  // the rule.
  py::dict rules;
  for (const vibmodes::Rule rule : vibmodes::kRules) {
    py::dict d;
    d["h_lambda"] = h * std::abs(lambda[3]);
    d["spectral_radius"] = vibmodes::spectralRadius(rule, m, h);
    const std::optional<std::int32_t> from = vibmodes::smallestStableN(rule, m);
    // Both branches are made a py::object because the two sides of the conditional must have one
    // type. None says that no stable count was found.
    d["stable_from_n"] = from ? py::object(py::int_(*from)) : py::object(py::none());
    rules[py::str(std::string(vibmodes::ruleName(rule)))] = d;
  }
  py::dict d;
  d["damping"] = factor.text;
  d["n"] = static_cast<int>(r.input.n);
  d["h"] = h;
  d["undamped"] = undamped;
  d["eigenvalues"] =
      py::array(py::cast(std::vector<vibmodes::Complex>(lambda.begin(), lambda.end())));
  d["damped"] = damped;
  d["rules"] = rules;
  return d;
}

// vibmodes' frequencies by default: 2000 from 0 to 3 times the larger natural frequency,
// with the natural frequencies and the force's omega among them in order.
std::vector<double> defaultOmegas(const simulation::Model& m) {
  // The modes come by increasing omega, so modes[1] has the larger natural frequency, which sets
  // the upper end of the range.
  const auto modes = vibmodes::undampedModes(m);
  const double from = 0, to = 3 * modes[1].omega;
  constexpr int kCount = 2000;
  std::vector<double> omegas;
  // Dividing by 1999 and not by 2000 makes both ends part of the grid: k = 0 gives 0 and k = 1999
  // gives the upper end. The product with k is formed first, in double, so no integer division
  // takes place.
  for (int k = 0; k < kCount; ++k) omegas.push_back(from + (to - from) * k / (kCount - 1));
  for (const double extra : {modes[0].omega, modes[1].omega, m.omega}) {
    // The natural frequencies lie within the range, but the force's omega may lie above it and is
    // then left out, so the range stays as set.
    if (extra < from || extra > to) continue;
    // lower_bound finds the first frequency not below the new one, and inserting there keeps the
    // list sorted: 0.7 goes between 0.5 and 1. One that is already present is not added again, so
    // the list has 2000 to 2003 items.
    const auto at = std::lower_bound(omegas.begin(), omegas.end(), extra);
    if (at == omegas.end() || *at != extra) omegas.insert(at, extra);
  }
  return omegas;
}

py::object frequencyResponse(const py::object& dan, const py::object& damping,
                             const py::object& omega, bool asFrame) {
  const vibpy::DanSource source = vibpy::danSourceOf(dan);
  const std::vector<vibpy::Damping> dampings = dampingsOf(damping);
  std::optional<std::vector<double>> given;
  if (!omega.is_none()) {
    given.emplace();
    for (py::handle w : py::iterable(omega)) {
      const double value = py::float_(py::reinterpret_borrow<py::object>(w));
      // Each frequency is answered on its own, so unlike the times of exact() they may come in any
      // order and may repeat.
      if (!std::isfinite(value) || value < 0) {
        throw BadArgument{"omega holds " + vibpy::shownValue(w) +
                          ": circular frequencies are 0 or above, in rad/s"};
      }
      given->push_back(value);
      vibpy::raiseIfInterrupted();
    }
  }
  struct Columns {
    std::vector<std::string> damping;
    std::vector<double> omega, ampY1, phaseY1, ampY2, phaseY2;
  };
  const Columns c = callSuite([&] {
    const ModesRun r = modesRunOf(source, dampings);
    // One list of frequencies serves all factors, so each factor has a block of the same length.
    // The default is made inside the call because it needs the model read from dan.
    const std::vector<double> omegas = given ? *given : defaultOmegas(r.models.front());
    Columns out;
    // The factor is the outer loop: the row for factor d and frequency i is at d * omegas.size() +
    // i. Each pass appends to all six columns.
    for (std::size_t d = 0; d < dampings.size(); ++d) {
      for (const double w : omegas) {
        const vibmodes::Response response = vibmodes::frequencyResponse(r.models[d], w);
        out.damping.push_back(dampings[d].text);
        out.omega.push_back(w);
        out.ampY1.push_back(response.y1.amplitude);
        out.phaseY1.push_back(response.y1.phase);
        out.ampY2.push_back(response.y2.amplitude);
        out.phaseY2.push_back(response.y2.phase);
        // A look at each frequency costs little, because the look itself returns early until its
        // few milliseconds have passed.
        platform::pollBreak();
      }
    }
    return out;
  });
  const py::dict columns =
      columnsOf({"damping", "omega", "amp_y1", "phase_y1", "amp_y2", "phase_y2"}, {&c.damping}, {},
                {&c.omega, &c.ampY1, &c.phaseY1, &c.ampY2, &c.phaseY2});
  if (!asFrame) return columns;
  return py::module_::import("pandas").attr("DataFrame")(columns);
}

// --- The fit ------------------------------------------------------------------------------

py::dict fitOf(const py::object& t, const py::object& values, int degree) {
  const std::vector<Real6> ts = vibpy::realsOf(t, "t");
  const std::vector<Real6> vs = vibpy::realsOf(values, "values");
  // The lengths are compared before any other check, so from here on one count stands for both
  // lists and one index reaches both.
  if (ts.size() != vs.size()) {
    throw BadArgument{"t holds " + std::to_string(ts.size()) + " numbers and values " +
                      std::to_string(vs.size()) + ": give one value for each time"};
  }
  const std::size_t count = ts.size();
  if (count == 0) throw BadArgument{"t holds no points"};
  // The limit also keeps the count within the 16-bit pointCount that is set below.
  if (count > static_cast<std::size_t>(fit::kMaxPoints)) {
    throw BadArgument{"t holds " + std::to_string(count) +
                      " points, more than the 32767 points a fit takes"};
  }
  if (degree < 0 || degree > fit::kMaxDegree) {
    throw BadArgument{"degree " + std::to_string(degree) + ": the degree is 0 to 15"};
  }
  // A polynomial of degree d has d + 1 coefficients and needs at least as many points: degree 3
  // with 3 points is refused, with 4 it is taken. At equality the fit is made, but its
  // coefficients have no standard error.
  if (static_cast<std::size_t>(degree) + 1 > count) {
    throw BadArgument{"degree " + std::to_string(degree) + " needs at least " +
                      std::to_string(degree + 1) + " points, there " +
                      (count == 1 ? std::string("is 1") : "are " + std::to_string(count))};
  }
  // The reference takes each number as fitview takes the file's: the value of its text
  // (a float's shortest text), at full precision.
  const auto widesOf = [](const py::object& xs, const std::string& what) {
    std::vector<fitview::Wide> wide;
    for (py::handle x : xs) {
      vibpy::raiseIfInterrupted();
      // The result is used without a test because realsOf has already read the same items and
      // refused those that are no numbers. The size of the list so far is the index of the item,
      // so a refusal names it as t[0], t[1] and so on.
      wide.push_back(*numtext::convertWideRealToken(
          vibpy::tokenOf(x, what + "[" + std::to_string(wide.size()) + "]")));
    }
    return wide;
  };
  // The wide values are made here, before callSuite, because tokenOf reads Python objects and
  // needs the GIL.
  const std::vector<fitview::Wide> wideT = widesOf(t, "t");
  const std::vector<fitview::Wide> wideV = widesOf(values, "values");
  struct Fits {
    std::vector<double> t, v, suite, suiteFitted, referenceFitted, suiteResidual, referenceResidual;
    std::vector<Real6> suiteReals;
    fitview::ReferenceFit reference;
    fitview::FitStatistics suiteQuality, referenceQuality;
    double condition = 0;
  };
  const Fits r = callSuite([&] {
    Fits f;
    const auto tables = std::make_unique<fit::FitTables>();
    // Both numbers have passed the checks above, so the casts to 16 bits lose nothing.
    tables->pointCount = static_cast<std::int16_t>(count);
    tables->degree = static_cast<std::int16_t>(degree);
    for (std::size_t i = 0; i < count; ++i) {
      // The fit's tables count their points from 1, the vectors from 0, hence i + 1. The suite
      // gets the 6-byte reals, while the columns t and value show the wide numbers rounded to
      // double.
      tables->abscissa[i + 1] = ts[i];
      tables->ordinate[i + 1] = vs[i];
      f.t.push_back(static_cast<double>(wideT[i]));
      f.v.push_back(static_cast<double>(wideV[i]));
    }
    {
      // The block bounds the life of `fitting`: its words explain a stop in suiteFit only. Without
      // the block they would still be in force during the reference fit.
      const numtext::Explaining fitting(
          [&](numtext::Fault code) { return fitview::suiteFitStopWords(degree, code); });
      f.suiteReals = fitview::suiteFit(*tables);
    }
    platform::pollBreak();
    for (const Real6 c : f.suiteReals) f.suite.push_back(c.toDouble());
    // The reference is fitted to the wide values and not to the 6-byte reals, so its distance from
    // the suite's fit also includes the rounding of the points.
    f.reference = fitview::referenceFit(wideT, wideV, degree);
    std::vector<fitview::Wide> suiteFitted, referenceFitted;
    for (std::size_t i = 0; i < count; ++i) {
      fitview::Wide value = 0;
      // Horner's rule from the highest power down: coefficients 1, 2, 3 at t = 2 give 3, then 3 *
      // 2 + 2 = 8, then 8 * 2 + 1 = 17. It works in wide precision, so the result shows the error
      // of the suite's coefficients and hardly any from evaluating them.
      for (auto c = f.suite.rbegin(); c != f.suite.rend(); ++c) value = value * wideT[i] + *c;
      suiteFitted.push_back(value);
      referenceFitted.push_back(f.reference.at(wideT[i]));
      f.suiteFitted.push_back(static_cast<double>(value));
      f.referenceFitted.push_back(static_cast<double>(referenceFitted.back()));
      // The difference is formed in wide precision and rounded once at the end. A value and its
      // fit are often nearly equal, and subtracting the rounded doubles would lose digits of the
      // residual.
      f.suiteResidual.push_back(static_cast<double>(wideV[i] - value));
      f.referenceResidual.push_back(static_cast<double>(wideV[i] - referenceFitted.back()));
      if (i % kRowsBetweenLooks == 0) platform::pollBreak();
    }
    // The last argument is the number of coefficients, not the degree. Both fits are measured
    // against the same wide values, so their figures can be compared.
    f.suiteQuality = fitview::statisticsOf(wideV, suiteFitted, degree + 1);
    f.referenceQuality = fitview::statisticsOf(wideV, referenceFitted, degree + 1);
    // The normal matrix is the product of the design matrix with its own transpose, so its
    // condition number is the square of conditionX: 1e3 becomes 1e6.
    f.condition = f.reference.conditionX * f.reference.conditionX;
    return f;
  });
  py::dict d;
  d["degree"] = degree;
  const std::pair<const char*, const std::vector<double>*> arrays[] = {
      {"suite", &r.suite},
      {"reference", &r.reference.coefficients},
      {"t", &r.t},
      {"value", &r.v},
      {"suite_fit", &r.suiteFitted},
      {"reference_fit", &r.referenceFitted},
      {"suite_residual", &r.suiteResidual},
      {"reference_residual", &r.referenceResidual}};
  for (const auto& [name, values] : arrays) d[name] = arrayOf(*values);
  // R^2 is None where the values are all alike.
  const auto qualityOf = [](const fitview::FitStatistics& q) {
    // The two quality dicts hold three figures each; the fuller set for the same statistics is in
    // the summary below.
    py::dict quality;
    quality["rms"] = q.rms;
    quality["largest"] = q.largest;
    quality["r_squared"] = q.rSquared ? py::object(py::float_(*q.rSquared)) : py::none();
    return quality;
  };
  d["suite_quality"] = qualityOf(r.suiteQuality);
  d["reference_quality"] = qualityOf(r.referenceQuality);
  // The lines of fitview's --summary file, by its columns (None where it writes none).
  const auto summaryOf = [&](const fitview::FitStatistics& s, int digitsKept) {
    const auto optional = [](const std::optional<double>& x) {
      return x ? py::object(py::float_(*x)) : py::object(py::none());
    };
    py::dict line;
    line["rms"] = s.rms;
    line["max_abs"] = s.largest;
    const std::pair<const char*, const std::optional<double>*> optionals[] = {
        {"r2", &s.rSquared}, {"adj_r2", &s.adjustedRSquared},   {"sd", &s.sd}, {"aic", &s.aic},
        {"bic", &s.bic},     {"durbin_watson", &s.durbinWatson}};
    for (const auto& [name, x] : optionals) line[name] = optional(*x);
    // The two conditions here go through threeDigits, while the dict's own "condition" holds the
    // full value. They are the same in both lines, since both fits share the points and the
    // degree.
    line["cond_x"] = fitview::threeDigits(r.reference.conditionX);
    line["cond_normal"] = fitview::threeDigits(r.reference.conditionX * r.reference.conditionX);
    line["digits_kept"] = digitsKept;
    return line;
  };
  py::dict summary;
  // The two counts of digits have different sources: the suite's coefficients are compared with
  // the reference's wide ones, while the reference has nothing better to be compared with and is
  // judged by its condition.
  summary["suite"] =
      summaryOf(r.suiteQuality, fitview::digitsShared(r.suite, r.reference.wideCoefficients));
  summary["reference"] =
      summaryOf(r.referenceQuality, fitview::digitsTheReferenceKeeps(r.reference.conditionX));
  d["summary"] = summary;
  // The reference's coefficient statistics of fitview's --coefficients file (NaN where it
  // writes none: a short rank, or as many points as coefficients).
  const std::vector<fitview::CoefficientStatistics> statistics =
      fitview::coefficientStatistics(r.reference, r.referenceQuality);
  std::vector<double> error, low, high;
  // The loop goes by the suite's coefficients, so the three arrays are degree + 1 long even when
  // `statistics` holds fewer items or none; NaN fills the rest.
  for (std::size_t k = 0; k < r.suite.size(); ++k) {
    const bool known = k < statistics.size();
    error.push_back(known ? statistics[k].standardError : std::nan(""));
    low.push_back(known ? statistics[k].low : std::nan(""));
    high.push_back(known ? statistics[k].high : std::nan(""));
  }
  d["std_error"] = arrayOf(error);
  d["ci_low"] = arrayOf(low);
  d["ci_high"] = arrayOf(high);
  d["condition"] = r.condition;
  d["rank"] = r.reference.rank;
  // The line is made from the 6-byte reals, not their doubles. A width of 4 is less than four
  // decimals need, so no spaces appear, and a minus sign stays inside the brackets: 1.5 and -2
  // give " V=1.5000+(-2.0000)t^1".
  std::string line = " V=" + numtext::formatReal(r.suiteReals[0], 4, 4);
  for (std::size_t k = 1; k < r.suiteReals.size(); ++k) {
    line += "+(" + numtext::formatReal(r.suiteReals[k], 4, 4) + ")t^" + std::to_string(k);
  }
  d["polynomial"] = line;
  return d;
}

// --- Numbers ------------------------------------------------------------------------------

double real6(const py::object& x) { return vibpy::realOf(x, "x").toDouble(); }

std::string text(const py::object& x, int width, int decimals) {
  // The limits are tested before x is read, so a bad width is reported even when x is bad too.
  if (width < 0 || width > 255) {
    throw BadArgument{"width " + std::to_string(width) + ": a field is 0 to 255 characters wide"};
  }
  if (decimals < 0 || decimals > 255) {
    throw BadArgument{"decimals " + std::to_string(decimals) + ": 0 to 255 (above 11 count as 11)"};
  }
  return numtext::formatReal(vibpy::realOf(x, "x"), width, decimals);
}

// --- Faults -------------------------------------------------------------------------------

PyObject* faultType = nullptr;

// Builds the exception as an object so that its attributes can be set before it is raised. The
// message is the words with the message line in brackets, or that line alone when the suite wrote
// no explanation.
void raiseFault(const SuiteFault& f) {
  const std::string message = f.words.empty() ? f.line : f.words + " (" + f.line + ")";
  py::object fault = py::reinterpret_borrow<py::object>(faultType)(message);
  fault.attr("code") = f.code;
  fault.attr("location") = f.location;
  fault.attr("words") = f.words;
  fault.attr("line") = f.line;
  // Sets the finished object as the pending error. Passing only the type and a text would make
  // Python build a new exception without the four attributes.
  PyErr_SetObject(faultType, fault.ptr());
}

}  // namespace

PYBIND11_MODULE(vibsuite, m) {
  m.doc() =
      "The two-mass vibration suite in Python: the simulations' runs, the exact motion,\n"
      "vibcompare's comparison, vibmodes' modes and frequency response, fitview's fits and\n"
      "the suite's 6-byte reals, computed by the\n"
      "same code as the programs, so every value equals theirs to the bit.\n\n"
      "Numbers given to the suite are taken as the programs read them from their files: a\n"
      "float that is a 6-byte real's value as it is, any other by its shortest decimal text\n"
      "(0.098 is the real the token 0.098 gives), an int by its digits, a str as a token.\n"
      "A fault of the suite's arithmetic or files raises vibsuite.Fault; a bad argument\n"
      "ValueError or TypeError, in the suite's words. Every call answers Ctrl-C\n"
      "(KeyboardInterrupt) within a fraction of a second.";
  m.attr("__version__") = VIB_VERSION;

  const py::module_ collections = py::module_::import("collections");
  // recordType finds this type by importing the module under its name and reading the attribute
  // when a result is made, so both the module's name and this attribute must agree with it. The
  // order of the fields is the order of the arguments in tableOf.
  m.attr("Table") =
      collections.attr("namedtuple")("Table", py::make_tuple("t", "y1", "y2", "V1", "V2"));
  m.attr("Table").attr("__doc__") =
      "A table of the motion: times t (s), displacements y1, y2 (m) and velocities V1, V2 "
      "(m/s) of the two masses, each a numpy array of float64.";

  // The first field takes the table of rows and the second the errors; compare() passes them by
  // position.
  m.attr("Comparison") =
      collections.attr("namedtuple")("Comparison", py::make_tuple("rows", "errors"));
  m.attr("Comparison").attr("__doc__") =
      "vibcompare's two files: rows (--csv: run, rule, damping, n, row, t, y1, y2, V1, V2) and "
      "errors (--errors: run, rule, damping, n, err_y1 .. err_V2, peak_y1 .. peak_V2), each a "
      "dict of numpy arrays by column, or a pandas DataFrame.";

  // The object is static so that the exception type lives as long as the process: faultType is a
  // bare pointer to it and holds no reference of its own.
  static py::exception<SuiteFault> fault(m, "Fault");
  faultType = fault.ptr();
  fault.attr("__doc__") =
      "A fault stop of the suite's code, as the programs stop with it. Attributes: code "
      "(the exit code: 2 file not found, 106 bad number, 200 division by zero, 205 real out "
      "of range, 207 invalid operation, ...), location (\"SSSS:OOOO\", the place the message "
      "line names), words (the explanation the programs write on standard error) and line "
      "(the message line \"Runtime error NNN at SSSS:OOOO.\").";
  // The translator turns the two C++ structs into Python exceptions. Anything else thrown passes
  // out of the try block and goes to pybind11's other translators, so KeyboardInterrupt and
  // TypeError keep their types.
  py::register_exception_translator([](std::exception_ptr p) {
    try {
      if (p) std::rethrow_exception(p);
    } catch (const SuiteFault& f) {
      raiseFault(f);
    } catch (const BadArgument& b) {
      PyErr_SetString(PyExc_ValueError, b.words.c_str());
    }
  });

  // The defaults go through the same conversion as a caller's values: the int 2 is read by
  // dampingOf, and None for n leaves dan's count.
  m.def("model", &model, py::arg("dan"), py::arg("damping") = 2, py::arg("n") = py::none(),
        R"(model(dan, damping=2, n=None) -> dict

The constants exactly as the runs hold them, read and derived by the simulations' own code.

dan: the path of a dan.txt (str or os.PathLike), the text of one (a str holding a line
  end, or beginning with a number and naming no file), or a sequence of the nine numbers
  m1 m2 d1 d2 y10 y20 V10 V20 n (kg, kg, m, m, m, m, m/s, m/s, steps).
damping: the damping factor (a positive number; 2, 0.5 and 1 are the programs' own).
n: a step count 1 to 32767 in place of dan's n; None keeps dan's.

Returns a dict of floats: m1 m2 d1 d2 y10 y20 V10 V20 as read, n (int, as the runs hold
it: the low 16 bits), g (m/s^2), k1 k2 (N/m), omega (rad/s), c (N s/m), T1 T2 Tmax h (s),
and damping (the factor's text, as vibcompare's files show it).)");

  // rule and pulse are C++ strings in run(), so pybind11 refuses another type with a TypeError
  // before the function is entered. The other arguments arrive as plain objects and are judged by
  // the suite's converters.
  m.def("run", &run, py::arg("dan"), py::arg("rule") = "heun", py::arg("damping") = 2,
        py::arg("n") = py::none(), py::arg("pulse") = "programs",
        R"(run(dan, rule="heun", damping=2, n=None, pulse="programs") -> Table

The table of a run, rows 1 to n+1 (row 1 alone for n < 1), by the simulations' own step
code: rule "heun" with damping 2 is vibheun2's table, "heun" 0.5 vibheun05's, "euler" 1
vibeuler1's, to the bit (each value is the 6-byte real's, exactly, as a float).

dan: as for model(). rule: "euler" or "heun". damping: the damping factor, a positive
number. n: a step count 1 to 32767 in place of dan's n. pulse: "programs" (the force
m1 g sin(omega t) on while t < Tmax / 2, as the programs step it).

Returns Table(t, y1, y2, V1, V2): numpy arrays of t (s), y1, y2 (m), V1, V2 (m/s).
Raises vibsuite.Fault where the program stops (a missing file: code 2; a bad number: 106;
d1 = 0: 200; ...).)");

  m.def("exact", &exact, py::arg("dan"), py::arg("damping") = 2, py::arg("t") = py::none(),
        py::arg("n") = py::none(),
        R"(exact(dan, damping=2, t=None, n=None) -> Table

The exact motion of the linear model that the runs step (the same constants, taken
exactly from the 6-byte reals), as vibcompare computes it: by the matrix exponential on a
grid of the run's step h = Tmax / n.

dan, damping, n: as for run(). t: the times (s), finite and in increasing order; None
takes the run's own table times (those of run(dan, n=n)).

Returns Table(t, y1, y2, V1, V2) of numpy arrays.)");

  // as_frame is the asFrame of compare(). It changes only the container of the two tables, not
  // their columns or order.
  m.def("compare", &compare, py::arg("dan"), py::arg("runs") = py::none(),
        py::arg("steps") = py::none(), py::arg("pulse") = "programs", py::arg("as_frame") = false,
        R"(compare(dan, runs=None, steps=None, pulse="programs", as_frame=False) -> Comparison

What vibcompare computes, without writing any file or reading any but dan: each run's
table at dan's n and at every step count of steps, the exact motion of each damping
factor at those tables' times, and each run's errors, cost and state.

dan: as for model(). runs: vibcompare's --run values, "RULE:FACTOR" (a rule of the table:
euler, heun, rk4, symplectic, newmark, newmark-linear; a positive damping factor); None:
heun:2, heun:0.5, euler:1. steps: a step count or a sequence of them, 1 to 32767
(vibcompare's --steps). pulse: "programs" (the force switched at each evaluation's time,
as the programs do) or "steps" (once per step). as_frame: pandas DataFrames in place of
the dicts of arrays.

Returns Comparison(rows, errors): rows holds the columns of vibcompare's --csv file (run,
rule, damping, n, row, t, y1, y2, V1, V2 in s, m and m/s; the exact motion as run
"exact:F"), errors those of its --errors file (run, rule, damping, n, err_*, peak_*,
rms_*, final_* of y1 y2 V1 V2, evaluations, seconds, state "stable" or "unstable",
unstable_step and unstable_t, NaN for a stable run), line for line as vibcompare writes
them (seconds is the time the steps took). The options are taken and refused as
vibcompare takes them (ValueError in its words).)");

  m.def("modes", &modes, py::arg("dan"), py::arg("damping") = 2,
        R"(modes(dan, damping=2) -> dict

vibmodes' modes of the model (the constants as the runs hold them, each taken exactly):

undamped: the two solutions of K v = w^2 M v, each a dict of omega (rad/s), hertz,
  period (s) and shape (y2 / y1), by increasing omega.
eigenvalues: the four eigenvalues lambda (1/s) of the damped first-order system, a numpy
  complex array, by increasing |lambda|.
damped: the two damped modes, each a dict of underdamped (bool), eigenvalues (the pair,
  Im > 0 first, or the two real ones), natural_omega, damped_omega (rad/s) and zeta.
rules: for each step rule of vibmodes at dan's n, a dict of h_lambda (h |lambda| of the
  fastest mode), spectral_radius (stable when at most 1) and stable_from_n (the smallest
  n from which the rule is stable, None when none up to 32767).
Also damping (the factor's text), n and h (s).

dan: as for model(). damping: the damping factor, a positive number.)");

  // The damping argument may be a sequence here, unlike in modes(), because the result has a
  // damping column that tells the factors apart.
  m.def("frequency_response", &frequencyResponse, py::arg("dan"), py::arg("damping") = 2,
        py::arg("omega") = py::none(), py::arg("as_frame") = false,
        R"(frequency_response(dan, damping=2, omega=None, as_frame=False) -> dict

vibmodes' frequency response, the columns of its --frf file: the steady motion per unit
force e^(i omega t) on mass 1: damping (the factor's text), omega (rad/s), amp_y1, amp_y2
(m/N) and phase_y1, phase_y2 (rad, -pi to pi, against the force), for each damping
factor at each frequency.

dan: as for model(). damping: a damping factor or a sequence of them (vibmodes'
--damping). omega: the circular frequencies (rad/s, 0 or above); None takes vibmodes'
own: 2000 from 0 to 3 times the larger natural frequency, with the natural frequencies
and the force's omega among them. as_frame: a pandas DataFrame in place of the dict.)");

  m.def("fit", &fitOf, py::arg("t"), py::arg("values"), py::arg("degree") = 3,
        R"(fit(t, values, degree=3) -> dict

Both fits of fitview: the suite's least-squares polynomial (the fit programs' normal
equations, elimination and back substitution in 6-byte reals) and the reference fit in
double (column-pivoting QR on t mapped to [-1, 1]), their residuals and quality.

t, values: sequences of the same length (1 to 32767 points), taken as the fits read their
data files. degree: 0 to 15, less than the number of points.

Returns a dict: degree; suite, reference (coefficients of t^0..t^degree), std_error,
ci_low, ci_high (the reference's, 95%; NaN where fitview writes "undefined"), as fitview's
--coefficients file; t, value (the points as read); suite_fit, reference_fit,
suite_residual, reference_residual (at the points, as fitview's --csv file);
suite_quality, reference_quality (dicts of rms, largest, r_squared); condition (of the
normal matrix); rank (found by the QR); polynomial (the fit programs' line " V=...");
summary (fitview's --summary file: for "suite" and "reference" a dict of its columns rms,
max_abs, r2, adj_r2, sd, aic, bic, durbin_watson, cond_x, cond_normal, digits_kept).
Raises vibsuite.Fault where the fit programs stop (200: a zero pivot; 205: beyond 1.7e38).
R^2 is None where the values are all alike.)");

  m.def("real6", &real6, py::arg("x"),
        R"(real6(x) -> float

The 6-byte real the programs make of x, as a float (exactly): x read as a number token
(a float by its shortest decimal text, unless it is a 6-byte real's value already; a str
as it stands). ValueError for a number the suite does not read (beyond 1.7e38, nan).)");

  // x is taken as an object so that realOf sees the float, int or str itself; a C++ double in the
  // signature would lose an int's digits and refuse a str. The width and the decimals have no
  // defaults.
  m.def("text", &text, py::arg("x"), py::arg("width"), py::arg("decimals"),
        R"(text(x, width, decimals) -> str

The fixed-point field the programs write for x (taken as real6 takes it): rounded half up
on its 12 significant digits, `decimals` decimals (above 11 count as 11), spaces in front
to `width` characters; text(0.5, 8, 3) == "   0.500".)");
}
