// fitview [--count N] [--degree D] [--csv FILE] [--coefficients FILE] [--summary FILE]
//         [--png FILE] [--svg FILE] [--pdf FILE] [--x-label TEXT] [--y-label TEXT] DATA_FILE
//
// How good a fit is: the suite's least-squares polynomial of the fit programs (the same
// normal equations and elimination in 6-byte reals) beside a reference fit of certified
// accuracy (the file's numbers as written, solved in quadruple precision), with the
// residuals, the statistics of a fitting lab, the condition numbers and words that grade
// the trouble on standard output, and on request the coefficients, the points and the
// summary as CSV and a figure of both fits over the data with the residuals below.
//
// DATA_FILE has the fits' layout (N times, then N values, one a line); the suite's fit
// reads it by the fits' own reader. Every refusal comes before anything is written. When
// the 6-byte fit stops, the reference's files and report are still written, and the run
// ends with the fit programs' stop.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fit/normalequations.h"
#include "fitview/fitquality.h"
#include "fitview/referencefit.h"
#include "fitview/statistics.h"
#include "numtext/decimal.h"
#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "numtext/widetoken.h"
#include "platform/console.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/figureoptions.h"
#include "study/numbertext.h"

namespace {

using fit::FitTables;
using fit::kMaxDegree;
using fit::kMaxPoints;
using fitview::CoefficientStatistics;
using fitview::FitStatistics;
using fitview::polynomialAt;
using fitview::ReferenceFit;
using fitview::Wide;
using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::CommandLine;
using numtext::convertIntegerToken;
using numtext::convertWideRealToken;
using numtext::Explaining;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::formatReal;
using numtext::ioCheck;
using numtext::openRead;
using numtext::optionValue;
using numtext::pendingIoFault;
using numtext::quotedText;
using numtext::readCommandLine;
using numtext::readLine;
using numtext::readReal;
using numtext::Real6;
using numtext::refuseRun;
using numtext::screen;
using numtext::skipLine;
using numtext::SourcePlace;
using numtext::startRun;
using numtext::TextFile;
using numtext::ValueKind;
using numtext::writeLineEnd;
using numtext::writeText;
using study::CsvFile;
using study::curveColour;
using study::Figure;
using study::LineStyle;
using study::numberText;
using study::padded;
using study::Panel;

constexpr std::string_view kProgram = VIB_PROGRAM_NAME;

// Options that the run cannot take, and a data file it cannot fit, end as a bad number
// does.
constexpr Fault kBadArgument = Fault::badNumber;

constexpr int kDefaultDegree = 3;
constexpr std::size_t kRealTokenLimit = 64;  // the reader's longest real token

// The text of a figure that the data leave open, on standard output and in the files.
constexpr std::string_view kUndefined = "undefined";

// --- Messages -------------------------------------------------------------------------

// The one line on standard error that says why, then the stop line and the exit code.
[[noreturn]] void refuse(Fault code, const std::string& why,
                         SourcePlace where = SourcePlace::current()) {
  refuseRun(kProgram, why, code, where);
}

// After a statement on the data file: a pending fault stops the run, named.
void checkInput(const std::string& file, SourcePlace where = SourcePlace::current()) {
  if (pendingIoFault == Fault::none) return;
  const Fault code = pendingIoFault;
  refuse(code, file + ": " + faultCauseText(code), where);
}

// --- Options --------------------------------------------------------------------------

constexpr char kHelp[] =
    "Fits the least-squares polynomial of lsqfitv1 and lsqfitv2 (the same normal equations\n"
    "and elimination in 6-byte reals) to the points of DATA_FILE (N times, then N values,\n"
    "one a line, as in danV1.txt), beside a reference fit of the numbers as written, solved\n"
    "in quadruple precision. Writes both polynomials' coefficients, the reference's standard\n"
    "errors and 95% intervals, for both fits the residuals, R^2, adjusted R^2, residual sd,\n"
    "F, AIC, BIC and Durbin-Watson, the condition numbers with the digits they leave, the\n"
    "warnings they call for, and the fit programs' polynomial line.\n"
    "Options also take the form --count=N; -- ends the options.\n"
    "Exit code 0; 2 for a missing file; 106 for an option or a data file it cannot take;\n"
    "a fault code after a \"Runtime error\" line, with the cause on standard error (when\n"
    "the 6-byte fit stops, after the reference's report and files).\n";
constexpr auto kFitOptions = std::to_array<numtext::OptionSpec>({
    {"--count", ValueKind::text, "N", false,
     "the number of points (default: half the numbers in the file)"},
    {"--degree", ValueKind::text, "D", false, "the degree, 0 to 15 and less than N (default 3)"},
    {"--csv", ValueKind::outputFile, "FILE", false,
     "CSV: t,value,suite_fit,reference_fit,suite_residual,\nreference_residual (one line per "
     "point)"},
    {"--coefficients", ValueKind::outputFile, "FILE", false,
     "CSV: power,suite,reference,std_error,ci_low,ci_high"},
    {"--summary", ValueKind::outputFile, "FILE", false,
     "CSV: fit,rms,max_abs,r2,adj_r2,sd,aic,bic,durbin_watson,\ncond_x,cond_normal,digits_kept "
     "(one line per fit)"},
});
constexpr auto kLabelOptions = std::to_array<numtext::OptionSpec>({
    {"--x-label", ValueKind::text, "TEXT", false, "the figure's time axis (default \"t (s)\")"},
    {"--y-label", ValueKind::text, "TEXT", false,
     "the figure's value axis (default \"value\"; V1 (m/s),\nV2 (m/s) for danV1.txt, "
     "danV2.txt)"},
});
constexpr auto kOptions = numtext::joinedOptions(
    kFitOptions, study::figureOptions("a figure: the points, both fits, the residuals below"),
    kLabelOptions);
constexpr numtext::OperandSpec kOperands[] = {{"DATA_FILE", ValueKind::inputFile, "data file"}};
constexpr numtext::OptionTable kTable{kOptions, kOperands};
constexpr numtext::ProgramIdentity kIdentity{
    kProgram, VIB_VERSION, {}, [] { return std::string(kHelp); }, &kTable};

struct Settings {
  std::string dataFile;
  std::optional<int> count;
  int degree = kDefaultDegree;
  std::string csv;
  std::string coefficients;
  std::string summary;
  std::vector<study::FigureRequest> figures;  // PNG, SVG, PDF: in that order
  std::optional<std::string> xLabel, yLabel;
};

// A whole number for an option, by the suite's integer token rule, within [low, high].
int optionNumber(std::string_view option, std::string_view text, int low, int high,
                 std::string_view range) {
  const std::optional<std::int32_t> value = convertIntegerToken(text);
  if (!value)
    // @stop fitview.optionNotWhole
    refuse(kBadArgument, std::string(option) + " " + quotedText(text) + " is not a whole number");
  if (*value < low || *value > high) {
    // @stop fitview.optionOutOfRange
    refuse(kBadArgument,
           std::string(option) + " " + std::to_string(*value) + ": " + std::string(range));
  }
  return *value;
}

// Every option before anything runs, by the table: the same mistakes refused as in every
// program, no output over the data or another output, every output one that can be made.
Settings readSettings(int argc, char** argv) {
  Settings settings;
  // @stop fitview.options
  const CommandLine line = readCommandLine(argc, argv, kIdentity);
  settings.dataFile = line.operands.front();
  for (const auto& [name, value] : line.options) {
    if (name == "--count") {
      settings.count =
          optionNumber(name, *value, 1, kMaxPoints, "the count of points is 1 to 32767");
    } else if (name == "--degree") {
      settings.degree = optionNumber(name, *value, 0, kMaxDegree, "the degree is 0 to 15");
    }
  }
  for (const auto& [name, file] : {std::pair{"--csv", &settings.csv},
                                   {"--coefficients", &settings.coefficients},
                                   {"--summary", &settings.summary}}) {
    *file = optionValue(line, name).value_or("");
  }
  settings.figures = study::figureRequests(line);
  std::sort(settings.figures.begin(), settings.figures.end(),
            [](const auto& a, const auto& b) { return a.format < b.format; });
  settings.xLabel = optionValue(line, "--x-label");
  settings.yLabel = optionValue(line, "--y-label");
  if (!settings.figures.empty() && !study::figuresBuilt()) {
    // @stop fitview.figuresUnbuilt
    refuse(kBadArgument, "this build draws no figures (--png, --svg, --pdf)");
  }
  return settings;
}

// --- The data -------------------------------------------------------------------------

// The numbers of the data file as the fits read them: the first token of each line that
// holds one (blank lines are passed over), up to a Ctrl-Z or the end. Each is checked, so
// that a bad one is named by its line before anything is read for the fit; the values of
// the first `kept` are kept as written, at full precision.
struct Numbers {
  std::int32_t count = 0;
  std::vector<Wide> values;
};

Numbers readNumbers(const std::string& file, std::size_t kept) {
  TextFile data;
  openRead(data, file);
  // @stop fitview.dataOpen
  checkInput(file);
  Numbers numbers;
  numbers.values.reserve(std::min<std::size_t>(kept, 2 * kMaxPoints));
  std::string line;
  for (std::int32_t lineNumber = 1;; ++lineNumber) {
    const bool gotLine = readLine(data, line);
    // @stop fitview.dataLineRead
    checkInput(file);
    if (!gotLine) break;
    const auto start = std::find_if(line.begin(), line.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) > 32; });
    if (start == line.end()) continue;
    const auto end = std::find_if(start, line.end(),
                                  [](char ch) { return static_cast<unsigned char>(ch) <= 32; });
    const std::string_view token(&*start, std::min<std::size_t>(end - start, kRealTokenLimit));
    const std::optional<Wide> value = convertWideRealToken(token);
    if (!value) {
      // @stop fitview.badNumber
      refuse(Fault::badNumber, file + ", line " + std::to_string(lineNumber) + ": " +
                                   quotedText(token) + " is not a number or out of range");
    }
    if (numbers.values.size() < kept) numbers.values.push_back(*value);
    ++numbers.count;
  }
  closeFile(data);
  // @stop fitview.dataClose
  checkInput(file);
  return numbers;
}

// "numbers 1 to 50", "number 7".
std::string numbersText(std::int64_t first, std::int64_t last) {
  if (last == first) return "number " + std::to_string(first);
  return "numbers " + std::to_string(first) + " to " + std::to_string(last);
}

// How a count other than half the numbers pairs them: the times, the values, and what is
// left over or read as 0.
std::string pairingText(const std::string& file, std::int32_t numbers, std::int32_t count) {
  std::string text = "--count " + std::to_string(count) + " pairs the " + std::to_string(numbers) +
                     " numbers of " + file + " thus: times ";
  text += numbers == 0 ? "none of them" : numbersText(1, std::min(count, numbers));
  text += ", values ";
  text += numbers <= count ? "none of them" : numbersText(count + 1, std::min(2 * count, numbers));
  const std::int64_t missing = 2 * std::int64_t{count} - numbers;
  if (missing > 0) {
    text += "; the " + std::to_string(missing) + " missing at the end read as 0";
  } else if (missing < 0) {
    text += "; " + numbersText(2 * count + 1, numbers) + " not read";
  }
  return text;
}

// The count of points: --count, else half the numbers, which must then pair up; at least
// the coefficients of the degree.
std::int32_t pointCount(const Settings& settings, std::int32_t numbers) {
  const std::string& file = settings.dataFile;
  std::int32_t count = 0;
  if (settings.count) {
    count = *settings.count;
  } else {
    // @stop fitview.noNumbers
    if (numbers == 0) refuse(kBadArgument, file + ": holds no numbers");
    if (numbers % 2 != 0) {
      // @stop fitview.oddCount
      refuse(kBadArgument, file + ": holds " + std::to_string(numbers) +
                               " numbers, an odd number, so not N times and N values; give "
                               "--count to say how many points");
    }
    if (numbers / 2 > kMaxPoints) {
      // @stop fitview.tooManyPoints
      refuse(kBadArgument, file + ": holds " + std::to_string(numbers) +
                               " numbers, more than the 32767 points a fit takes; give --count");
    }
    count = numbers / 2;
  }
  if (settings.degree + 1 > count) {
    // @stop fitview.degreeTooHigh
    refuse(kBadArgument, "--degree " + std::to_string(settings.degree) + " needs at least " +
                             std::to_string(settings.degree + 1) + " points, there " +
                             (count == 1 ? std::string("is 1") : "are " + std::to_string(count)));
  }
  return count;
}

// The points, read as the fit programs read them: count times, then count values, each
// the first number on its line; values beyond the end of the file read as 0.
void readPoints(const std::string& file, FitTables& t) {
  TextFile data;
  openRead(data, file);
  // @stop fitview.pointsOpen
  checkInput(file);
  auto readValue = [&]() {
    const Real6 value = readReal(data);
    skipLine(data);
    // @stop fitview.pointsRead
    checkInput(file);
    return value;
  };
  for (int i = 1; i <= t.pointCount; ++i) t.abscissa[i] = readValue();
  for (int i = 1; i <= t.pointCount; ++i) t.ordinate[i] = readValue();
  closeFile(data);
  // @stop fitview.pointsClose
  checkInput(file);
}

// --- The two fits ---------------------------------------------------------------------

struct Results {
  // The points as the file writes them, paired as the fits pair them (0 for a number
  // missing at the end), and the same to the nearest double.
  std::vector<Wide> t, v;
  std::vector<double> tDouble, vDouble;
  // The suite's fit, unless its arithmetic stopped (then the fault).
  Fault suiteStop = Fault::none;
  std::vector<Real6> suite;               // the suite's coefficients
  std::vector<double> suiteCoefficients;  // the same, exactly, as doubles
  std::vector<Wide> suiteFitted;
  FitStatistics suiteStatistics;
  ReferenceFit reference;
  std::vector<Wide> referenceFitted;
  FitStatistics referenceStatistics;
  std::vector<CoefficientStatistics> coefficientStatistics;

  bool suiteDone() const { return suiteStop == Fault::none && !suite.empty(); }
};

// The numbers paired into points; they are not kept beyond.
void pairPoints(Numbers numbers, std::int32_t count, Results& r) {
  for (auto* column : {&r.t, &r.v}) column->reserve(count);
  for (auto* column : {&r.tDouble, &r.vDouble}) column->reserve(count);
  const auto number = [&](std::size_t k) {
    return k < numbers.values.size() ? numbers.values[k] : Wide(0);
  };
  for (std::int32_t i = 0; i < count; ++i) {
    r.t.push_back(number(i));
    r.v.push_back(number(static_cast<std::size_t>(count) + i));
    r.tDouble.push_back(static_cast<double>(r.t.back()));
    r.vDouble.push_back(static_cast<double>(r.v.back()));
  }
}

void fitReference(int degree, Results& r) {
  r.reference = fitview::referenceFit(r.t, r.v, degree);
  r.referenceFitted.reserve(r.t.size());
  for (const Wide& t : r.t) r.referenceFitted.push_back(r.reference.at(t));
  r.referenceStatistics = fitview::statisticsOf(r.v, r.referenceFitted, degree + 1);
  r.coefficientStatistics = fitview::coefficientStatistics(r.reference, r.referenceStatistics);
}

// The suite's polynomial at the points, from its exact coefficients in quadruple precision.
void judgeSuite(Results& r) {
  for (const Real6 c : r.suite) r.suiteCoefficients.push_back(c.toDouble());
  r.suiteFitted.reserve(r.t.size());
  for (const Wide& t : r.t) {
    Wide value = 0;
    for (auto c = r.suiteCoefficients.rbegin(); c != r.suiteCoefficients.rend(); ++c) {
      value = value * t + Wide(*c);
    }
    r.suiteFitted.push_back(value);
  }
  r.suiteStatistics =
      fitview::statisticsOf(r.v, r.suiteFitted, static_cast<int>(r.suiteCoefficients.size()));
}

// --- What the condition says ----------------------------------------------------------

// The digits that the 6-byte normal equations keep at a condition number of the normal
// matrix: about 12 (a 40-bit significand, 2^-40 = 9.1e-13), less log10 of the condition.
int digitsTheNormalEquationsKeep(double conditionNormal) {
  if (!std::isfinite(conditionNormal)) return 0;
  const double digits = -std::log10(std::ldexp(1.0, -40) * conditionNormal);
  return static_cast<int>(std::clamp(std::floor(digits), 0.0, 12.0));
}

// The significant digits that every suite coefficient shares with the reference's.
int digitsShared(const Results& r) {
  return fitview::digitsShared(r.suiteCoefficients, r.reference.wideCoefficients);
}

double conditionNormal(const Results& r) { return r.reference.conditionX * r.reference.conditionX; }

// Residuals that are all within the rounding of the data's largest value: the polynomial
// passes through the points, and the residuals' pattern means nothing.
bool throughThePoints(const FitStatistics& s, const Results& r) {
  double largest = 0;
  for (const double v : r.vDouble) largest = std::max(largest, std::fabs(v));
  return s.largest <= 1e-15 * largest;
}

// --- Number text ----------------------------------------------------------------------

// 12 significant digits, as 1.23456789012e-03.
std::string digits12(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "% .11e", x);
  return text;
}

std::string shortDigits(double x, int digits) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*g", digits, x);
  return text;
}

std::string shortDigits(const std::optional<double>& x, int digits) {
  return x ? shortDigits(*x, digits) : std::string(kUndefined);
}

// A figure in the CSV files: the shortest text that reads back as the double.
std::string csvNumber(const std::optional<double>& x) {
  return x ? numberText(*x) : std::string(kUndefined);
}

std::string conditionText(double x) { return std::isfinite(x) ? shortDigits(x, 3) : "infinite"; }

// The polynomial line of the fit programs' report: " V=c1+(c2)t^1...", 4 decimals.
std::string polynomialLine(const std::vector<Real6>& coef) {
  std::string line = " V=" + formatReal(coef[0], 4, 4);
  for (std::size_t k = 1; k < coef.size(); ++k) {
    line += "+(" + formatReal(coef[k], 4, 4) + ")t^" + std::to_string(k);
  }
  return line;
}

// --- The files ------------------------------------------------------------------------

void writeCoefficientsFile(const std::string& name, const Results& r) {
  CsvFile csv(kProgram, name);
  csv.line("power,suite,reference,std_error,ci_low,ci_high");
  for (std::size_t k = 0; k < r.reference.coefficients.size(); ++k) {
    const std::string suite =
        r.suiteDone() ? numberText(r.suiteCoefficients[k]) : std::string(kUndefined);
    std::string error(kUndefined), low(kUndefined), high(kUndefined);
    if (k < r.coefficientStatistics.size()) {
      const CoefficientStatistics& c = r.coefficientStatistics[k];
      error = numberText(c.standardError);
      low = numberText(c.low);
      high = numberText(c.high);
    }
    csv.line({std::to_string(k), suite, numberText(r.reference.coefficients[k]), error, low, high});
  }
  csv.finish();
}

void writePointsFile(const std::string& name, const Results& r) {
  CsvFile csv(kProgram, name);
  csv.line("t,value,suite_fit,reference_fit,suite_residual,reference_residual");
  for (std::size_t i = 0; i < r.t.size(); ++i) {
    std::string suiteFit(kUndefined), suiteResidual(kUndefined);
    if (r.suiteDone()) {
      suiteFit = numberText(static_cast<double>(r.suiteFitted[i]));
      suiteResidual = numberText(static_cast<double>(r.v[i] - r.suiteFitted[i]));
    }
    csv.line({numberText(r.tDouble[i]), numberText(r.vDouble[i]), suiteFit,
              numberText(static_cast<double>(r.referenceFitted[i])), suiteResidual,
              numberText(static_cast<double>(r.v[i] - r.referenceFitted[i]))});
  }
  csv.finish();
}

void writeSummaryLine(CsvFile& csv, std::string_view fit, const FitStatistics& s, const Results& r,
                      int digitsKept) {
  csv.line({fit, numberText(s.rms), numberText(s.largest), csvNumber(s.rSquared),
            csvNumber(s.adjustedRSquared), csvNumber(s.sd), csvNumber(s.aic), csvNumber(s.bic),
            csvNumber(s.durbinWatson), numberText(fitview::threeDigits(r.reference.conditionX)),
            numberText(fitview::threeDigits(conditionNormal(r))), std::to_string(digitsKept)});
}

void writeSummaryFile(const std::string& name, const Results& r) {
  CsvFile csv(kProgram, name);
  csv.line("fit,rms,max_abs,r2,adj_r2,sd,aic,bic,durbin_watson,cond_x,cond_normal,digits_kept");
  if (r.suiteDone()) writeSummaryLine(csv, "suite", r.suiteStatistics, r, digitsShared(r));
  writeSummaryLine(csv, "reference", r.referenceStatistics, r,
                   fitview::digitsTheReferenceKeeps(r.reference.conditionX));
  csv.finish();
}

fitview::FigureLabels labelsOf(const Settings& settings) {
  return fitview::figureLabels(settings.dataFile, settings.xLabel, settings.yLabel);
}

// The figure: the points with both polynomials over a fine grid of times, and below them
// the residuals of both fits at the points.
Figure figureOf(const Settings& settings, const Results& r) {
  constexpr int kGridPoints = 801;
  const auto [low, high] = std::minmax_element(r.tDouble.begin(), r.tDouble.end());
  const double from = *low < *high ? *low : *low - 1;
  const double to = *low < *high ? *high : *high + 1;
  std::vector<double> grid, suiteCurve, referenceCurve;
  for (int k = 0; k < kGridPoints; ++k) {
    const double t = k == kGridPoints - 1 ? to : from + (to - from) * k / (kGridPoints - 1);
    grid.push_back(t);
    if (r.suiteDone()) suiteCurve.push_back(polynomialAt(r.suiteCoefficients, t));
    referenceCurve.push_back(static_cast<double>(r.reference.at(Wide(t))));
  }
  // Up to 2000 points each get a mark; more are joined by a line in the order of t, which
  // shows every one of them (a mark apiece would be a blot, and slow to draw).
  constexpr std::size_t kMarkedPoints = 2000;
  const bool marked = r.t.size() <= kMarkedPoints;
  const LineStyle pointStyle = marked ? LineStyle::points : LineStyle::solid;
  std::vector<std::size_t> order(r.t.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  if (!marked) {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return r.tDouble[a] < r.tDouble[b]; });
  }
  std::vector<double> ts, vs, suiteResiduals, referenceResiduals;
  for (const std::size_t i : order) {
    ts.push_back(r.tDouble[i]);
    vs.push_back(r.vDouble[i]);
    if (r.suiteDone()) suiteResiduals.push_back(static_cast<double>(r.v[i] - r.suiteFitted[i]));
    referenceResiduals.push_back(static_cast<double>(r.v[i] - r.referenceFitted[i]));
  }
  const std::string degree = std::to_string(r.reference.coefficients.size() - 1);
  const study::Colour grey{127, 127, 127};
  const fitview::FigureLabels labels = labelsOf(settings);

  Figure figure;
  figure.panels.resize(2);  // all panels first: a reference dies when the vector grows
  Panel& fits = figure.panels[0];
  fits.title = settings.dataFile + ": " + std::to_string(r.t.size()) +
               " points and the fits of degree " + degree;
  fits.x = {labels.x, study::AxisScale::linear};
  fits.y = {labels.y, study::AxisScale::linear};
  fits.curves.push_back({marked ? "points" : "points, joined", ts, vs, curveColour(7), pointStyle});
  if (r.suiteDone()) {
    fits.curves.push_back(
        {"suite's fit (6-byte reals)", grid, suiteCurve, curveColour(1), LineStyle::solid});
  }
  fits.curves.push_back({"reference fit", grid, referenceCurve, curveColour(0), LineStyle::dashed});
  Panel& residuals = figure.panels[1];
  residuals.title = "residuals: value - fit, at the points";
  residuals.x = {labels.x, study::AxisScale::linear};
  residuals.y = {labels.residual, study::AxisScale::linear};
  residuals.curves.push_back({"", {from, to}, {0, 0}, grey, LineStyle::dotted});
  if (r.suiteDone()) {
    residuals.curves.push_back({"suite's fit", ts, suiteResiduals, curveColour(1), pointStyle});
  }
  residuals.curves.push_back({"reference fit", ts, referenceResiduals, curveColour(0), pointStyle});
  return figure;
}

// The files asked for, each whole under its name or not at all.
void writeFiles(const Settings& settings, const Results& r) {
  if (!settings.coefficients.empty()) writeCoefficientsFile(settings.coefficients, r);
  if (!settings.csv.empty()) writePointsFile(settings.csv, r);
  if (!settings.summary.empty()) writeSummaryFile(settings.summary, r);
  if (!settings.figures.empty())
    study::writeFigures(kProgram, figureOf(settings, r), settings.figures);
}

// --- The report on standard output ----------------------------------------------------

void writeLine(const std::string& text) {
  writeText(screen(), text);
  writeLineEnd(screen());
  ioCheck("writes the report on standard output");  // @stop fitview.reportWrite
}

void writeCoefficientLines(const Results& r) {
  writeLine("power   suite (6-byte reals)   reference            suite - reference");
  for (std::size_t k = 0; k < r.reference.coefficients.size(); ++k) {
    const double reference = r.reference.coefficients[k];
    std::string suite = "(stopped)", difference;
    if (r.suiteDone()) {
      suite = digits12(r.suiteCoefficients[k]);
      char text[24];
      std::snprintf(
          text, sizeof text, "% .2e",
          static_cast<double>(Wide(r.suiteCoefficients[k]) - r.reference.wideCoefficients[k]));
      difference = text;
    }
    writeLine(padded("", 5 - std::to_string(k).size()) + std::to_string(k) + "  " +
              padded(suite, 21) + "  " + padded(digits12(reference), 19) + "  " + difference);
  }
}

void writeCoefficientStatistics(const Results& r) {
  if (r.coefficientStatistics.empty()) {
    writeLine("no standard errors: " +
              std::string(r.reference.rank < static_cast<int>(r.reference.coefficients.size())
                              ? "the times do not determine every coefficient"
                              : "as many coefficients as points leave nothing to estimate "
                                "them by"));
    return;
  }
  writeLine("power   reference            std. error   t value      95% confidence interval");
  for (std::size_t k = 0; k < r.coefficientStatistics.size(); ++k) {
    const CoefficientStatistics& c = r.coefficientStatistics[k];
    writeLine(padded("", 5 - std::to_string(k).size()) + std::to_string(k) + "  " +
              padded(digits12(r.reference.coefficients[k]), 19) + "  " +
              padded(shortDigits(c.standardError, 4), 11) + "  " +
              padded(shortDigits(c.tValue, 4), 11) + "  " + shortDigits(c.low, 6) + " to " +
              shortDigits(c.high, 6));
  }
}

void writeStatisticsLines(const Results& r) {
  const bool suite = r.suiteDone();
  writeLine("                     suite                  reference");
  auto line = [&](std::string_view label, const std::optional<double>& s,
                  const std::optional<double>& reference, int digits) {
    const std::string suiteText = suite ? shortDigits(s, digits) : "(stopped)";
    writeLine(padded(std::string(label), 20) + " " + padded(suiteText, 22) + " " +
              shortDigits(reference, digits));
  };
  const FitStatistics& s = r.suiteStatistics;
  const FitStatistics& f = r.referenceStatistics;
  line("rms residual", s.rms, f.rms, 12);
  line("largest |residual|", s.largest, f.largest, 12);
  line("R^2", s.rSquared, f.rSquared, 15);
  line("adjusted R^2", s.adjustedRSquared, f.adjustedRSquared, 15);
  line("residual sd", s.sd, f.sd, 12);
  line("F", s.F, f.F, 6);
  line("p-value of F", s.pValueF, f.pValueF, 3);
  line("AIC", s.aic, f.aic, 10);
  line("BIC", s.bic, f.bic, 10);
  line("Durbin-Watson", s.durbinWatson, f.durbinWatson, 6);
  if (r.reference.rank < static_cast<int>(r.reference.coefficients.size())) {
    writeLine("the times determine only " + std::to_string(r.reference.rank) + " of the " +
              std::to_string(r.reference.coefficients.size()) +
              " coefficients (fewer distinct times than coefficients, or nearly so); the "
              "reference fit sets the others to 0");
  }
}

// The condition numbers and the words they call for, by level: no warning for a fit that
// keeps most digits, a warning as the 6-byte normal equations lose them.
void writeConditionLines(const Results& r) {
  const double normal = conditionNormal(r);
  writeLine("condition number of the matrix of powers: " + conditionText(r.reference.conditionX));
  writeLine("condition number of the normal matrix: " + conditionText(normal) +
            " (6-byte reals keep about 12 significant digits)");
  const int kept = digitsTheNormalEquationsKeep(normal);
  std::string shared;
  if (r.suiteDone()) {
    shared = "; the suite's coefficients share " + std::to_string(digitsShared(r)) +
             (digitsShared(r) == 1 ? " significant digit" : " significant digits") +
             std::string(" with the reference's");
  }
  const std::string keeps = "the 6-byte normal equations keep about " + std::to_string(kept) +
                            " of their 12 digits at this condition" + shared;
  if (kept >= 6) {
    writeLine(keeps);
  } else if (kept >= 3) {
    writeLine("warning: " + keeps +
              ": read the suite's coefficients to those digits only, and the reference's for "
              "more (a lower degree, or times nearer 0, keep more)");
  } else {
    writeLine("warning: " + keeps +
              ": the suite's coefficients are not to be trusted; use the reference's, or a "
              "lower degree");
  }
}

// The warnings of the reference's statistics: a degree too high for the points, and
// residuals that follow a pattern.
void writeFitWarnings(const Results& r) {
  const FitStatistics& f = r.referenceStatistics;
  const int points = f.points;
  const int coefficients = f.parameters;
  if (points == coefficients) {
    writeLine(
        "warning: as many coefficients as points: the polynomial passes through every "
        "point and nothing is left to judge the fit by; fewer coefficients or more "
        "points");
  } else if (points < 2 * coefficients) {
    writeLine("warning: " + std::to_string(points) + " points for " + std::to_string(coefficients) +
              " coefficients leave " + std::to_string(points - coefficients) +
              " degrees of freedom: the degree is too high for the points, and the "
              "intervals are wide");
  }
  if (f.durbinWatson && !throughThePoints(f, r) && (*f.durbinWatson < 1 || *f.durbinWatson > 3)) {
    writeLine("warning: the residuals are systematic (Durbin-Watson " +
              shortDigits(*f.durbinWatson, 3) +
              ", about 2 for independent residuals): the polynomial does not follow the "
              "data's shape; look at the residuals' figure, try another degree or model");
  }
}

void writeReport(const Settings& settings, const std::string& pairing, const Results& r) {
  const auto [low, high] = std::minmax_element(r.tDouble.begin(), r.tDouble.end());
  const std::size_t N = r.reference.coefficients.size();
  writeLine(settings.dataFile + ": " + std::to_string(r.t.size()) +
            (r.t.size() == 1 ? " point" : " points") + ", t " + shortDigits(*low, 12) + " to " +
            shortDigits(*high, 12) + ", degree " + std::to_string(N - 1));
  if (!pairing.empty()) writeLine(pairing);
  writeLine("");
  writeCoefficientLines(r);
  writeLine("");
  writeCoefficientStatistics(r);
  writeLine("");
  writeStatisticsLines(r);
  writeLine("");
  writeConditionLines(r);
  writeFitWarnings(r);
  if (!r.suiteDone()) {
    writeLine(fitview::suiteFitStopWords(settings.degree, r.suiteStop));
    return;
  }
  writeLine("the suite's polynomial, as the fit programs write it:");
  writeLine(polynomialLine(r.suite));
}

// A stop of the 6-byte fit: the reference's files and report, then the words of the stop,
// which ends the run with the fit programs' message line and code.
std::string finishWithoutSuite(Fault code, const Settings& settings, const std::string& pairing,
                               Results& r) {
  r.suiteStop = code;
  writeFiles(settings, r);
  writeReport(settings, pairing, r);
  return settings.dataFile + ": " + fitview::suiteFitStopWords(settings.degree, code);
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kIdentity);
  const Settings settings = readSettings(argc, argv);
  const std::string& file = settings.dataFile;

  // 1. The numbers in the file, at full precision, and how many points they make.
  Numbers numbers =
      readNumbers(file, 2 * static_cast<std::size_t>(settings.count.value_or(kMaxPoints)));
  const std::int32_t count = pointCount(settings, numbers.count);
  std::string pairing;
  if (settings.count && 2 * std::int64_t{count} != numbers.count) {
    pairing = pairingText(file, numbers.count, count);
  }

  // 2. The points: by the fits' reader for the suite's fit, as written for the reference.
  static FitTables& tables = *new FitTables;  // on use, held to the end of the run
  tables.pointCount = static_cast<std::int16_t>(count);
  tables.degree = static_cast<std::int16_t>(settings.degree);
  readPoints(file, tables);
  Results r;
  pairPoints(std::move(numbers), count, r);

  // 3. The reference fit and its statistics.
  fitReference(settings.degree, r);

  // 4. The suite's fit; a fault of its arithmetic stops the run as in the fit programs,
  //    after the reference's files and report.
  {
    const Explaining fitting(
        [&](Fault code) { return finishWithoutSuite(code, settings, pairing, r); });
    r.suite = fitview::suiteFit(tables);
  }
  judgeSuite(r);

  // 5. The files asked for, then the report on standard output.
  writeFiles(settings, r);
  writeReport(settings, pairing, r);
  finishRun();
}
