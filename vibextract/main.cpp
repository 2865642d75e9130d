// vibextract [--scale S] [--vscale S] RESULT_FILE: makes curveplot's plot files and the
// fits' data files from the result file of a simulation run, in the current folder.
//
//   D.txt, D2.txt    y1, y2 of 100 rows taken evenly: the row's t and value x scale
//   V1.txt, V2.txt   V1, V2 of the same rows, the same way
//   danV1.txt        every row's t, one a line, then every row's V1 (at most 32767 rows)
//   danV2.txt        the same with V2
//
// One scale serves both displacements and one both velocities; by default each puts the
// largest magnitude among the plotted rows at 180 pixels. The whole table is read and
// checked before any file is written; a stop while writing names the file left incomplete.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "numtext/decimal.h"
#include "numtext/options.h"
#include "numtext/plainwords.h"
#include "numtext/real6.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"
#include "numtext/tokens.h"
#include "vibextract/extract.h"

namespace {

using numtext::answerStandardOptions;
using numtext::closeFile;
using numtext::CommandLine;
using numtext::decimalDigits;
using numtext::Fault;
using numtext::faultCauseText;
using numtext::finishRun;
using numtext::formatReal;
using numtext::ioCheck;
using numtext::openRead;
using numtext::openWrite;
using numtext::pendingIoFault;
using numtext::powerOfTen;
using numtext::ProgramIdentity;
using numtext::quotedText;
using numtext::readCommandLine;
using numtext::readLine;
using numtext::Real6;
using numtext::refuse;
using numtext::screen;
using numtext::SourcePlace;
using numtext::startRun;
using numtext::TextFile;
using numtext::usageLine;
using numtext::warnIgnored;
using numtext::writeInteger;
using numtext::writeLineEnd;
using numtext::writeText;
using numtext::operator""_r;
using vibextract::ExactDecimal;
using vibextract::kColumnNames;
using vibextract::kColumns;
using vibextract::kFieldCapacity;
using vibextract::kOutputNames;
using vibextract::Output;

constexpr std::int32_t kMaxRows = 32768;    // rows 1 to n+1 of a run with n = 32767
constexpr std::int32_t kPlotPoints = 100;   // lines that curveplot reads from each file
constexpr std::int32_t kFitPoints = 32767;  // the most points a fit takes
constexpr std::string_view kLargestPixels = "180";

constexpr Fault kNoResultTable = Fault::badNumber;
constexpr Fault kNoFileNamed = Fault::fileNotFound;

// Column numbers in a table row.
enum Column { tColumn, y1Column, y2Column, V1Column, V2Column };

// A field of the table as it stands there.
struct Field {
  std::array<char, kFieldCapacity> text{};
  std::uint8_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};

struct TableRow {
  std::array<Field, kColumns> fields;
};

// The table, rows 1..rowCount (entry 0 is not used).
std::vector<TableRow> table(1);  // grown as the rows are read
std::int32_t rowCount = 0;

// A scale as the exact ratio numerator / denominator, and as a real to show.
struct Scale {
  ExactDecimal numerator;
  ExactDecimal denominator{false, 1, 0};
  Real6 shown;
  bool given = false;
  std::string_view largest;  // the default: the largest magnitude, as the table shows it
};

struct Settings {
  std::string resultFile;
  std::optional<Scale> scale;   // --scale: pixels per metre
  std::optional<Scale> vscale;  // --vscale: pixels per metre per second
};

using enum vibextract::Output;

// The values of the plot files, points 1..plotCount.
std::int32_t plotCount = 0;
std::array<std::int32_t, kPlotPoints + 1> plotRows{};
std::array<std::array<std::int32_t, kPlotPoints + 1>, kColumns> plotValues{};

// The rows of the fit files, points 1..fitCount.
std::int32_t fitCount = 0;

// --- Messages -------------------------------------------------------------------------

// Every stop says why in one line on standard error, through numtext's refuse, before the
// stop line and the exit code.

// A bad table line: the file and the line number, then why.
[[noreturn]] void refuseLine(std::string_view file, std::int32_t line, const std::string& why,
                             SourcePlace where = SourcePlace::current()) {
  refuse(kNoResultTable, std::string(file) + ", line " + std::to_string(line) + ": " + why, where);
}

// After a statement on the result file: a pending fault stops the run, named.
void checkInput(std::string_view file, SourcePlace where = SourcePlace::current()) {
  if (pendingIoFault == Fault::none) return;
  const Fault code = pendingIoFault;
  refuse(code, std::string(file) + ": " + faultCauseText(code), where);
}

// "D.txt, D2.txt are" for the outputs first..last - 1, with the verb for one or more.
std::string outputsAre(int first, int last) {
  std::string list;
  for (int i = first; i < last; ++i) {
    list += (i > first ? ", " : "") + std::string(kOutputNames[i]);
  }
  return list + (last - first > 1 ? " are" : " is");
}

// After a statement on an output: a pending fault stops the run, with what each of the
// six files holds. `created`: the file was created, so the fault left it incomplete.
void checkOutput(Output index, bool created, SourcePlace where = SourcePlace::current()) {
  if (pendingIoFault == Fault::none) return;
  const Fault code = pendingIoFault;
  const std::string name(kOutputNames[index]);
  std::string why = (created ? "writing " : "cannot create ") + name + ": " + faultCauseText(code);
  if (index > 0) why += "; " + outputsAre(0, index) + " complete";
  if (created) why += "; " + name + " is incomplete";
  const int firstUnwritten = created ? index + 1 : index;
  if (firstUnwritten < outputCount)
    why += "; " + outputsAre(firstUnwritten, outputCount) + " not written";
  refuse(code, why, where);
}

// --- Numbers --------------------------------------------------------------------------

// A number of the table or of an option: the real that numtext reads, and its exact
// decimal; empty when numtext refuses the token.
struct Number {
  Real6 real;
  ExactDecimal exact;
};

std::optional<Number> readNumber(std::string_view token, std::string& whyNot) {
  const std::optional<Real6> real = vibextract::realOfToken(token);
  if (!real) {
    whyNot = "is not a number or out of range";
    return std::nullopt;
  }
  const std::optional<ExactDecimal> exact = vibextract::exactDecimal(token);
  if (!exact) {
    whyNot = "has more than 19 significant digits";
    return std::nullopt;
  }
  return Number{*real, *exact};
}

Number fieldNumber(const Field& field) {
  std::string unused;
  return *readNumber(field.view(), unused);  // every stored field has been read once
}

// --- Options --------------------------------------------------------------------------

constexpr std::string_view kUsages[] = {"[--scale S] [--vscale S] RESULT_FILE"};
constexpr char kHelp[] =
    "Reads the result file of a simulation (rez22.txt, rez205.txt, rez1.txt) and writes\n"
    "in the current folder curveplot's D.txt, D2.txt (y1, y2), V1.txt, V2.txt (V1, V2):\n"
    "100 rows taken evenly, each line the row's t and value x scale as an integer;\n"
    "and the fits' danV1.txt, danV2.txt: every row's t, then every row's V1 (V2), at\n"
    "most 32767 rows. By default each scale puts the largest value at 180 pixels;\n"
    "--scale sets pixels per metre, --vscale pixels per metre per second.\n"
    "Exit code 0; 2 for a missing file, 106 for a file that holds no result table;\n"
    "a fault code after a \"Runtime error\" line, with the cause on standard error.\n";
constexpr ProgramIdentity kProgram{VIB_PROGRAM_NAME, VIB_VERSION, kUsages,
                                   [] { return std::string(kHelp); }};

Scale givenScale(std::string_view option, std::string_view token) {
  std::string whyNot;
  const std::optional<Number> number = readNumber(token, whyNot);
  // @stop extract.scaleRefused
  if (!number) refuse(kNoResultTable, std::string(option) + " " + quotedText(token) + " " + whyNot);
  return Scale{number->exact, ExactDecimal{false, 1, 0}, number->real, true, {}};
}

// --scale S, --vscale S (also --scale=S, --vscale=S) and the result file; "--" ends the
// options, so that a file whose name begins with "-" can follow it. Other arguments are
// ignored, with a warning.
Settings readSettings(int argc, char** argv) {
  constexpr std::string_view kOptions[] = {"--scale", "--vscale"};
  const CommandLine line = readCommandLine(argc, argv, kOptions, 1);
  warnIgnored(line, usageLine(kProgram, 1) + " reads one result file");
  Settings settings{line.operands.empty() ? "" : line.operands.front(), {}, {}};
  for (const auto& [option, value] : line.options) {
    // @stop extract.scaleWithoutNumber
    if (!value) refuse(kNoResultTable, option + " needs a number");
    (option == "--scale" ? settings.scale : settings.vscale) = givenScale(option, *value);
  }
  if (line.operands.empty()) {
    // @stop extract.noFileNamed
    refuse(kNoFileNamed, "no result file named (" + usageLine(kProgram, 1) + ")");
  }
  return settings;
}

// One line of the table into row `row`: five fields by the 3-decimals rule, each a number.
void storeRow(std::string_view file, std::int32_t lineNumber, std::string_view line,
              TableRow& row) {
  if (line.size() > vibextract::kLongestTableLine)
    refuseLine(file, lineNumber, vibextract::tooLongALine());  // @stop extract.lineTooLong
  const vibextract::SplitRow split = vibextract::splitRow(line);
  if (split.count < kColumns && split.rest.empty()) {
    refuseLine(file, lineNumber,  // @stop extract.tooFewFields
               "only " + std::to_string(split.count) + " of the 5 fields t y1 y2 V1 V2");
  }
  if (split.count < kColumns) {
    const std::string_view token = split.rest.substr(0, split.rest.find_first_of(" \t"));
    refuseLine(file, lineNumber,  // @stop extract.fieldNotANumber
               std::string(kColumnNames[split.count]) + " " + quotedText(token) +
                   " is not a number with 3 decimals");
  }
  if (!split.rest.empty())
    // @stop extract.tooManyFields
    refuseLine(file, lineNumber, "more than 5 fields: " + quotedText(split.rest));
  for (int c = 0; c < kColumns; ++c) {
    const std::string_view text = split.fields[c];
    const std::string name(kColumnNames[c]);
    if (text.size() > kFieldCapacity) {
      // @stop extract.fieldTooWide
      refuseLine(file, lineNumber, name + " is wider than any field of a result table");
    }
    std::string whyNot;
    if (!readNumber(text, whyNot))
      // @stop extract.fieldUnreadable
      refuseLine(file, lineNumber, name + " " + quotedText(text) + " " + whyNot);
    Field& field = row.fields[c];
    text.copy(field.text.data(), text.size());
    field.length = static_cast<std::uint8_t>(text.size());
  }
}

// The header, then the rows up to the empty line; what follows is not read.
void readTable(std::string_view file) {
  rowCount = 0;
  TextFile result;
  openRead(result, file);
  checkInput(file);  // @stop extract.resultOpen
  std::string line;
  const bool gotHeader = readLine(result, line, vibextract::kLongestTableLine);
  checkInput(file);  // @stop extract.headerRead
  if (!gotHeader || !vibextract::isTableHeader(line)) {
    refuse(kNoResultTable,  // @stop extract.notAResultTable
           std::string(file) + ": no result table (line 1 is not the header t y1 y2 V1 V2)");
  }
  for (std::int32_t lineNumber = 2;; ++lineNumber) {
    const bool gotLine = readLine(result, line, vibextract::kLongestTableLine);
    checkInput(file);  // @stop extract.lineRead
    if (!gotLine) {
      // @stop extract.tableUnended
      refuseLine(file, lineNumber, "the file ends before the empty line that ends the table");
    }
    if (line.find_first_not_of(" \t") == std::string::npos) break;
    if (rowCount == kMaxRows) {
      // @stop extract.tooManyRows
      refuseLine(file, lineNumber, "more than 32768 rows, more than any run writes");
    }
    ++rowCount;
    storeRow(file, lineNumber, line, table.emplace_back());
  }
  // @stop extract.noRows
  if (rowCount == 0) refuse(kNoResultTable, std::string(file) + ": the table has no rows");
  closeFile(result);
  checkInput(file);  // @stop extract.resultClose
}

// --- Points and scales ----------------------------------------------------------------

// The largest magnitude of two columns over the plotted rows, as its field.
const Field& largestOf(Column a, Column b) {
  const Field* largest = &table[plotRows[1]].fields[a];
  Real6 held = abs(fieldNumber(*largest).real);
  for (std::int32_t k = 1; k <= plotCount; ++k) {
    for (Column c : {a, b}) {
      const Field& field = table[plotRows[k]].fields[c];
      const Real6 magnitude = abs(fieldNumber(field).real);
      if (magnitude > held) {
        held = magnitude;
        largest = &field;
      }
    }
  }
  return *largest;
}

// The given scale, or the one that puts the largest magnitude at 180 pixels (0 when all
// values are 0).
Scale scaleFor(const std::optional<Scale>& given, Column a, Column b) {
  if (given) return *given;
  const Number largest = fieldNumber(largestOf(a, b));
  Scale scale;
  if (largest.real.isZero()) return scale;  // all zero: every value gives 0
  std::string unused;
  scale.numerator = readNumber(kLargestPixels, unused)->exact;
  scale.denominator = largest.exact;
  scale.denominator.negative = false;
  scale.shown = 180_r / abs(largest.real);
  scale.largest = largestOf(a, b).view();
  if (scale.largest.front() == '-') scale.largest.remove_prefix(1);
  return scale;
}

// The integers of one column for the plotted rows; a value that no plot file can hold
// stops the run before anything is written.
void scaleColumn(std::string_view file, Column column, const Scale& scale) {
  for (std::int32_t k = 1; k <= plotCount; ++k) {
    const std::int32_t row = plotRows[k];
    const Field& field = table[row].fields[column];
    const std::optional<std::int32_t> value =
        vibextract::scaledInteger(fieldNumber(field).exact, scale.numerator, scale.denominator);
    if (!value) {
      refuseLine(file, row + 1,
                 std::string(kColumnNames[column]) + " " + quotedText(field.view()) +
                     " times the scale is beyond the integers of the plot files");
    }
    plotValues[column][k] = *value;
  }
}

// --- Writing --------------------------------------------------------------------------

// A plot file: point k is the line "t value" of the k-th plotted row.
void writePlotFile(Output output, Column column) {
  TextFile file;
  openWrite(file, kOutputNames[output]);
  checkOutput(output, false);
  for (std::int32_t k = 1; k <= plotCount; ++k) {
    writeText(file, table[plotRows[k]].fields[tColumn].view());
    writeText(file, " ");
    writeInteger(file, plotValues[column][k]);
    writeLineEnd(file);
    checkOutput(output, true);
  }
  closeFile(file);
  checkOutput(output, true);
}

// A fit data file: the times of the fit rows, one a line, then their values.
void writeFitFile(Output output, Column column) {
  TextFile file;
  openWrite(file, kOutputNames[output]);
  checkOutput(output, false);
  for (Column c : {tColumn, column}) {
    for (std::int32_t k = 1; k <= fitCount; ++k) {
      writeText(file, table[vibextract::pickedRow(k, rowCount, fitCount)].fields[c].view());
      writeLineEnd(file);
      checkOutput(output, true);
    }
  }
  closeFile(file);
  checkOutput(output, true);
}

// A real with `decimals` decimals, without the zeros at the end.
std::string shortFixed(Real6 x, int decimals) {
  std::string text = formatReal(x, 0, decimals);
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

// A scale as text: its 11 significant digits, without the zeros at the end; below 1e-4,
// where the fixed form would show fewer than 8 of them, as digits and a power of ten
// (1.8e-33).
std::string scaleText(const Scale& scale) {
  constexpr int kSmallestFixedExponent = -4;
  const int exponent = scale.shown.isZero() ? 0 : decimalDigits(scale.shown).exponent;
  if (exponent < kSmallestFixedExponent) {
    return shortFixed(scale.shown * powerOfTen(-exponent), 10) + "e" + std::to_string(exponent);
  }
  return shortFixed(scale.shown, exponent < 10 ? 10 - exponent : 0);
}

void writeScaleLine(TextFile& screen, std::string_view columns, const Scale& scale,
                    std::string_view unit, std::string_view files) {
  writeText(screen, columns);
  writeText(screen, " x ");
  writeText(screen, scaleText(scale));
  writeText(screen, unit);
  if (scale.given) {
    writeText(screen, " (given)");
  } else if (scale.shown.isZero()) {
    writeText(screen, " (all zero)");
  } else {
    writeText(screen, " (the largest, ");
    writeText(screen, scale.largest);
    writeText(screen, ", at 180)");
  }
  writeText(screen, " -> ");
  writeText(screen, files);
  writeLineEnd(screen);
}

// What was read and written, and the count to answer in the fits' dialogue.
void writeSummary(std::string_view file, const Scale& scale, const Scale& vscale) {
  TextFile& console = screen();
  writeText(console, file);
  writeText(console, ": ");
  writeInteger(console, rowCount);
  writeText(console, rowCount == 1 ? " row read, t " : " rows read, t ");
  writeText(console, table[1].fields[tColumn].view());
  writeText(console, " to ");
  writeText(console, table[rowCount].fields[tColumn].view());
  writeLineEnd(console);
  writeScaleLine(console, "y1, y2", scale, " pixels per m", "D.txt, D2.txt");
  writeScaleLine(console, "V1, V2", vscale, " pixels per m/s", "V1.txt, V2.txt");
  writeText(console, "plot files: ");
  writeInteger(console, plotCount);
  writeText(console, " points each; danV1.txt, danV2.txt: ");
  writeInteger(console, fitCount);
  writeText(console, " points");
  writeLineEnd(console);
  writeText(console, "count to answer in the fits' dialogue: ");
  writeInteger(console, fitCount);
  writeLineEnd(console);
  ioCheck("cannot write the summary on standard output");
}

// No output over the result file, by whatever name it was given (a link, ./D.txt).
void refuseOutputsOverTheInput() {
  for (const std::string_view output : kOutputNames) numtext::refuseOverInput(output);
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kProgram);
  const Settings settings = readSettings(argc, argv);
  const std::string_view file = settings.resultFile;

  // 1. The whole table, checked; no output over it.
  readTable(file);
  refuseOutputsOverTheInput();

  // 2. The rows: 100 taken evenly for the plot (every row when fewer), at most 32767 for
  //    the fits.
  plotCount = rowCount < kPlotPoints ? rowCount : kPlotPoints;
  for (std::int32_t k = 1; k <= plotCount; ++k) {
    plotRows[k] = vibextract::pickedRow(k, rowCount, plotCount);
  }
  fitCount = rowCount < kFitPoints ? rowCount : kFitPoints;

  // 3. The scales and the integers of the plot files.
  const Scale scale = scaleFor(settings.scale, y1Column, y2Column);
  const Scale vscale = scaleFor(settings.vscale, V1Column, V2Column);
  for (Column c : {y1Column, y2Column}) scaleColumn(file, c, scale);
  for (Column c : {V1Column, V2Column}) scaleColumn(file, c, vscale);

  // 4. The six files, one after another.
  writePlotFile(dOutput, y1Column);
  writePlotFile(d2Output, y2Column);
  writePlotFile(v1Output, V1Column);
  writePlotFile(v2Output, V2Column);
  writeFitFile(danV1Output, V1Column);
  writeFitFile(danV2Output, V2Column);

  // 5. The summary.
  writeSummary(file, scale, vscale);
  finishRun();
}
