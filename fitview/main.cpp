// fitview [--count N] [--degree D] [--csv FILE] [--coefficients FILE] [--png FILE]
//         [--svg FILE] [--pdf FILE] DATA_FILE
//
// How good a fit is: the suite's least-squares polynomial of the fit programs (the same
// normal equations and elimination in 6-byte reals) beside a reference fit in double, with
// the residuals, R^2 and the condition number of the normal matrix on standard output, and
// on request the coefficients and the points as CSV and a figure of both fits over the
// data with the residuals below.
//
// DATA_FILE has the fits' layout (N times, then N values, one a line) and is read by the
// fits' own reader. Every refusal comes before anything is written.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/normalequations.h"
#include "fitview/fitquality.h"
#include "numtext/decimal.h"
#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "platform/console.h"
#include "study/csvfile.h"
#include "study/figure.h"
#include "study/numbertext.h"

namespace {

using fit::FitTables;
using fit::kMaxDegree;
using fit::kMaxPoints;
using fitview::polynomialAt;
using fitview::Quality;
using fitview::ReferenceFit;
using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::CommandLine;
using numtext::convertIntegerToken;
using numtext::convertRealToken;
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
using study::Curve;
using study::curveColour;
using study::Figure;
using study::FigureFormat;
using study::LineStyle;
using study::numberText;
using study::Panel;

constexpr std::string_view kProgram = VIB_PROGRAM_NAME;

// Options that the run cannot take, and a data file it cannot fit, end as a bad number
// does.
constexpr Fault kBadArgument = Fault::badNumber;

constexpr int kDefaultDegree = 3;
constexpr std::size_t kRealTokenLimit = 64;  // the reader's longest real token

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
    "one a line, as in danV1.txt), beside a reference fit in double. Writes both\n"
    "polynomials' coefficients, their rms and largest residual and R^2, the condition\n"
    "number of the normal matrix, and the fit programs' polynomial line.\n"
    "Options also take the form --count=N; -- ends the options.\n"
    "Exit code 0; 2 for a missing file; 106 for an option or a data file it cannot take;\n"
    "a fault code after a \"Runtime error\" line, with the cause on standard error.\n";
constexpr numtext::OptionSpec kOptions[] = {
    {"--count", ValueKind::text, "N", false,
     "the number of points (default: half the numbers in the file)"},
    {"--degree", ValueKind::text, "D", false, "the degree, 0 to 15 and less than N (default 3)"},
    {"--csv", ValueKind::outputFile, "FILE", false,
     "CSV: t,value,suite_fit,reference_fit,suite_residual,\nreference_residual (one line per "
     "point)"},
    {"--coefficients", ValueKind::outputFile, "FILE", false, "CSV: power,suite,reference"},
    {"--png", ValueKind::outputFile, "FILE", false,
     "a figure: the points, both fits, the residuals below"},
    {"--svg", ValueKind::outputFile, "FILE", false, "the same figure as SVG"},
    {"--pdf", ValueKind::outputFile, "FILE", false, "the same figure as PDF"},
};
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
  std::string png;
  std::string svg;
  std::string pdf;
};

// A whole number for an option, by the suite's integer token rule, within [low, high].
int optionNumber(std::string_view option, std::string_view text, int low, int high,
                 std::string_view range) {
  const std::optional<std::int32_t> value = convertIntegerToken(text);
  if (!value)
    refuse(kBadArgument, std::string(option) + " " + quotedText(text) + " is not a whole number");
  if (*value < low || *value > high) {
    refuse(kBadArgument,
           std::string(option) + " " + std::to_string(*value) + ": " + std::string(range));
  }
  return *value;
}

// Every option before anything runs, by the table: the same mistakes refused as in every
// program, no output over the data or another output, every output one that can be made.
Settings readSettings(int argc, char** argv) {
  Settings settings;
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
                                   {"--png", &settings.png},
                                   {"--svg", &settings.svg},
                                   {"--pdf", &settings.pdf}}) {
    *file = optionValue(line, name).value_or("");
  }
  if (!study::figuresBuilt()) {
    for (const std::string* figure : {&settings.png, &settings.svg, &settings.pdf}) {
      if (!figure->empty())
        refuse(kBadArgument, "this build draws no figures (--png, --svg, --pdf)");
    }
  }
  return settings;
}

// --- The data -------------------------------------------------------------------------

// The numbers of the data file as the fits read them: the first token of each line that
// holds one (blank lines are passed over), up to a Ctrl-Z or the end. Each is checked, so
// that a bad one is named by its line before anything is read for the fit.
std::int32_t countNumbers(const std::string& file) {
  TextFile data;
  openRead(data, file);
  checkInput(file);
  std::int32_t numbers = 0;
  std::string line;
  for (std::int32_t lineNumber = 1;; ++lineNumber) {
    const bool gotLine = readLine(data, line);
    checkInput(file);
    if (!gotLine) break;
    const auto start = std::find_if(line.begin(), line.end(),
                                    [](char ch) { return static_cast<unsigned char>(ch) > 32; });
    if (start == line.end()) continue;
    const auto end = std::find_if(start, line.end(),
                                  [](char ch) { return static_cast<unsigned char>(ch) <= 32; });
    const std::string_view token(&*start, std::min<std::size_t>(end - start, kRealTokenLimit));
    if (!convertRealToken(token)) {
      refuse(Fault::badNumber, file + ", line " + std::to_string(lineNumber) + ": " +
                                   quotedText(token) + " is not a number or out of range");
    }
    ++numbers;
  }
  closeFile(data);
  checkInput(file);
  return numbers;
}

// The points, read as the fit programs read them: count times, then count values, each
// the first number on its line; values beyond the end of the file read as 0.
void readPoints(const std::string& file, FitTables& t) {
  TextFile data;
  openRead(data, file);
  checkInput(file);
  auto readValue = [&]() {
    const Real6 value = readReal(data);
    skipLine(data);
    checkInput(file);
    return value;
  };
  for (int i = 1; i <= t.pointCount; ++i) t.abscissa[i] = readValue();
  for (int i = 1; i <= t.pointCount; ++i) t.ordinate[i] = readValue();
  closeFile(data);
  checkInput(file);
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

// --- The suite's fit and its stop -----------------------------------------------------

// --- Number text on standard output ---------------------------------------------------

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

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

void writeLine(const std::string& text, SourcePlace where = SourcePlace::current()) {
  writeText(screen(), text);
  writeLineEnd(screen());
  ioCheck("writes the report on standard output", where);
}

// The polynomial line of the fit programs' report: " V=c1+(c2)t^1...", 4 decimals.
std::string polynomialLine(const std::vector<Real6>& coef) {
  std::string line = " V=" + formatReal(coef[0], 4, 4);
  for (std::size_t k = 1; k < coef.size(); ++k) {
    line += "+(" + formatReal(coef[k], 4, 4) + ")t^" + std::to_string(k);
  }
  return line;
}

// --- The whole run --------------------------------------------------------------------

struct Results {
  std::vector<double> t, v;               // the points, exactly as read
  std::vector<Real6> suite;               // the suite's coefficients
  std::vector<double> suiteCoefficients;  // the same, exactly, as doubles
  ReferenceFit reference;
  std::vector<double> suiteFitted, referenceFitted;  // at the points
  Quality suiteQuality, referenceQuality;
  double condition = 0;
};

void writeCoefficientsFile(const std::string& name, const Results& r) {
  CsvFile csv(kProgram, name);
  csv.line("power,suite,reference");
  for (std::size_t k = 0; k < r.suite.size(); ++k) {
    csv.line({std::to_string(k), numberText(r.suiteCoefficients[k]),
              numberText(r.reference.coefficients[k])});
  }
  csv.finish();
}

void writePointsFile(const std::string& name, const Results& r) {
  CsvFile csv(kProgram, name);
  csv.line("t,value,suite_fit,reference_fit,suite_residual,reference_residual");
  for (std::size_t i = 0; i < r.t.size(); ++i) {
    csv.line({numberText(r.t[i]), numberText(r.v[i]), numberText(r.suiteFitted[i]),
              numberText(r.referenceFitted[i]), numberText(r.v[i] - r.suiteFitted[i]),
              numberText(r.v[i] - r.referenceFitted[i])});
  }
  csv.finish();
}

// The figure: the points with both polynomials over a fine grid of times, and below them
// the residuals of both fits at the points.
void writeFigureFile(const std::string& name, FigureFormat format, const std::string& file,
                     const Results& r) {
  constexpr int kGridPoints = 801;
  const auto [low, high] = std::minmax_element(r.t.begin(), r.t.end());
  const double from = *low < *high ? *low : *low - 1;
  const double to = *low < *high ? *high : *high + 1;
  std::vector<double> grid, suiteCurve, referenceCurve;
  for (int k = 0; k < kGridPoints; ++k) {
    const double t = k == kGridPoints - 1 ? to : from + (to - from) * k / (kGridPoints - 1);
    grid.push_back(t);
    suiteCurve.push_back(polynomialAt(r.suiteCoefficients, t));
    referenceCurve.push_back(r.reference.at(t));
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
                     [&](std::size_t a, std::size_t b) { return r.t[a] < r.t[b]; });
  }
  std::vector<double> ts, vs, suiteResiduals, referenceResiduals;
  for (const std::size_t i : order) {
    ts.push_back(r.t[i]);
    vs.push_back(r.v[i]);
    suiteResiduals.push_back(r.v[i] - r.suiteFitted[i]);
    referenceResiduals.push_back(r.v[i] - r.referenceFitted[i]);
  }
  const std::string degree = std::to_string(r.suite.size() - 1);
  const study::Colour grey{127, 127, 127};

  Figure figure;
  Panel& fits = figure.panels.emplace_back();
  fits.title =
      file + ": " + std::to_string(r.t.size()) + " points and the fits of degree " + degree;
  fits.x = {"t (s)", study::AxisScale::linear};
  fits.y = {"V (m/s)", study::AxisScale::linear};
  fits.curves.push_back({marked ? "points" : "points, joined", ts, vs, curveColour(7), pointStyle});
  fits.curves.push_back(
      {"suite's fit (6-byte reals)", grid, suiteCurve, curveColour(1), LineStyle::solid});
  fits.curves.push_back(
      {"reference fit (double)", grid, referenceCurve, curveColour(0), LineStyle::dashed});
  Panel& residuals = figure.panels.emplace_back();
  residuals.title = "residuals: value - fit, at the points";
  residuals.x = {"t (s)", study::AxisScale::linear};
  residuals.y = {"residual (m/s)", study::AxisScale::linear};
  residuals.curves.push_back({"", {from, to}, {0, 0}, grey, LineStyle::dotted});
  residuals.curves.push_back({"suite's fit", ts, suiteResiduals, curveColour(1), pointStyle});
  residuals.curves.push_back({"reference fit", ts, referenceResiduals, curveColour(0), pointStyle});
  study::writeFigure(kProgram, figure, format, name);
}

void writeReport(const std::string& file, const std::string& pairing, const Results& r) {
  const auto [low, high] = std::minmax_element(r.t.begin(), r.t.end());
  const std::size_t N = r.suite.size();
  writeLine(file + ": " + std::to_string(r.t.size()) + (r.t.size() == 1 ? " point" : " points") +
            ", t " + shortDigits(*low, 12) + " to " + shortDigits(*high, 12) + ", degree " +
            std::to_string(N - 1));
  if (!pairing.empty()) writeLine(pairing);
  writeLine("");
  writeLine("power   suite (6-byte reals)   reference (double)   suite - reference");
  for (std::size_t k = 0; k < N; ++k) {
    const double suite = r.suiteCoefficients[k];
    const double reference = r.reference.coefficients[k];
    char difference[24];
    std::snprintf(difference, sizeof difference, "% .2e", suite - reference);
    writeLine(padded("", 5 - std::to_string(k).size()) + std::to_string(k) + "  " +
              padded(digits12(suite), 21) + "  " + padded(digits12(reference), 19) + "  " +
              difference);
  }
  writeLine("");
  writeLine("                     suite                  reference");
  auto qualityLine = [&](std::string_view label, double suite, double reference) {
    writeLine(padded(std::string(label), 20) + " " + padded(shortDigits(suite, 12), 22) + " " +
              shortDigits(reference, 12));
  };
  qualityLine("rms residual", r.suiteQuality.rms, r.referenceQuality.rms);
  qualityLine("largest |residual|", r.suiteQuality.largest, r.referenceQuality.largest);
  qualityLine("R^2", r.suiteQuality.rSquared, r.referenceQuality.rSquared);
  if (r.reference.rank < static_cast<int>(N)) {
    writeLine("the times determine only " + std::to_string(r.reference.rank) + " of the " +
              std::to_string(N) +
              " coefficients (fewer distinct times than coefficients, or nearly so); the "
              "reference fit sets the others to 0");
  }
  writeLine("");
  // Beyond what long double tells apart: infinite where the times leave coefficients open.
  std::string condition = shortDigits(r.condition, 3);
  if (std::isinf(r.condition)) {
    condition = r.reference.rank < static_cast<int>(N) ? "infinite" : "above 1e35";
  }
  writeLine("condition number of the normal matrix: " + condition +
            " (6-byte reals keep about 12 significant digits)");
  writeLine("the suite's polynomial, as the fit programs write it:");
  writeLine(polynomialLine(r.suite));
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kIdentity);
  const Settings settings = readSettings(argc, argv);
  const std::string& file = settings.dataFile;

  // 1. The numbers in the file, and how many points they make.
  const std::int32_t numbers = countNumbers(file);
  std::int32_t count = 0;
  std::string pairing;
  if (settings.count) {
    count = *settings.count;
    if (2 * std::int64_t{count} != numbers) pairing = pairingText(file, numbers, count);
  } else {
    if (numbers == 0) refuse(kBadArgument, file + ": holds no numbers");
    if (numbers % 2 != 0) {
      refuse(kBadArgument, file + ": holds " + std::to_string(numbers) +
                               " numbers, an odd number, so not N times and N values; give "
                               "--count to say how many points");
    }
    if (numbers / 2 > kMaxPoints) {
      refuse(kBadArgument, file + ": holds " + std::to_string(numbers) +
                               " numbers, more than the 32767 points a fit takes; give --count");
    }
    count = numbers / 2;
  }
  if (settings.degree + 1 > count) {
    refuse(kBadArgument, "--degree " + std::to_string(settings.degree) + " needs at least " +
                             std::to_string(settings.degree + 1) + " points, there " +
                             (count == 1 ? std::string("is 1") : "are " + std::to_string(count)));
  }

  // 2. The points, by the fits' reader.
  static FitTables& tables = *new FitTables;  // on use, held to the end of the run
  tables.pointCount = static_cast<std::int16_t>(count);
  tables.degree = static_cast<std::int16_t>(settings.degree);
  readPoints(file, tables);

  Results r;
  for (int i = 1; i <= count; ++i) {
    r.t.push_back(tables.abscissa[i].toDouble());
    r.v.push_back(tables.ordinate[i].toDouble());
  }

  // 3. The suite's fit; a fault of its arithmetic stops the run as in the fit programs.
  {
    const Explaining fitting(
        [&](Fault) { return file + ": " + fitview::suiteFitStopWords(settings.degree); });
    r.suite = fitview::suiteFit(tables);
  }
  for (const Real6 c : r.suite) r.suiteCoefficients.push_back(c.toDouble());

  // 4. The reference fit, the residuals and the condition number.
  r.reference = fitview::referenceFit(r.t, r.v, settings.degree);
  for (const double t : r.t) {
    r.suiteFitted.push_back(polynomialAt(r.suiteCoefficients, t));
    r.referenceFitted.push_back(r.reference.at(t));
  }
  r.suiteQuality = fitview::quality(r.v, r.suiteFitted);
  r.referenceQuality = fitview::quality(r.v, r.referenceFitted);
  r.condition = fitview::normalMatrixCondition(r.t, settings.degree);

  // 5. The files asked for, each whole under its name or not at all.
  if (!settings.coefficients.empty()) writeCoefficientsFile(settings.coefficients, r);
  if (!settings.csv.empty()) writePointsFile(settings.csv, r);
  if (!settings.png.empty()) writeFigureFile(settings.png, FigureFormat::png, file, r);
  if (!settings.svg.empty()) writeFigureFile(settings.svg, FigureFormat::svg, file, r);
  if (!settings.pdf.empty()) writeFigureFile(settings.pdf, FigureFormat::pdf, file, r);

  // 6. The report on standard output.
  writeReport(file, pairing, r);
  finishRun();
}
