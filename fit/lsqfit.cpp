// lsqfitv1 and lsqfitv2: the least-squares polynomial of a degree the user chooses, fitted to
// the points of the data file; the report holds the normal equations before and after the
// elimination and the polynomial. One source; the build names the files (fit/CMakeLists.txt).
#include <cstdint>
#include <string_view>

#include "fit/normalequations.h"
#include "fit/stopwords.h"
#include "numtext/options.h"
#include "numtext/runstop.h"
#include "numtext/textfile.h"

namespace {
// The fit's numerical core (normalequations.h) and the suite's runtime.
using fit::assembleNormalEquations;
using fit::backSubstitute;
using fit::eliminate;
using fit::FitTables;
using fit::kMaxDegree;
using numtext::answerStandardOptions;
using numtext::clearScreen;
using numtext::closeFile;
using numtext::Explain;
using numtext::Explaining;
using numtext::finishRun;
using numtext::ioCheck;
using numtext::keyboard;
using numtext::openRead;
using numtext::openWrite;
using numtext::ProgramIdentity;
using numtext::readInteger;
using numtext::readReal;
using numtext::Real6;
using numtext::screen;
using numtext::skipLine;
using numtext::SourcePlace;
using numtext::startRun;
using numtext::TextFile;
using numtext::tokenLineCount;
using numtext::TokenTrail;
using numtext::writeInteger;
using numtext::writeLineEnd;
using numtext::writeReal;
using numtext::writeText;

std::string helpText();  // below
constexpr ProgramIdentity kProgram{VIB_PROGRAM_NAME, VIB_VERSION, {}, helpText};
constexpr std::string_view dataFileName = VIB_DATA_FILE;
constexpr std::string_view reportFileName = VIB_REPORT_FILE;

TextFile dataFile, reportFile;
TokenTrail dataTrail;  // what the reading of the data file saw, for its words

// --- Report ----------------------------------------------------------------------

void writeReportLine(std::string_view text, SourcePlace where = SourcePlace::current()) {
  writeText(reportFile, text);
  writeLineEnd(reportFile);
  ioCheck(reportWriteWords, where);
}

// The row layout: each element " ", 9 wide with 5 decimals, " "; then the row end "  ",
// the right-hand side 10 wide with 5 decimals, and the line end.
void writeElement(Real6 x) {
  writeText(reportFile, " ");
  writeReal(reportFile, x, 9, 5);
  writeText(reportFile, " ");
  ioCheck(reportWriteWords);  // @stop fit.elementWrite
}

void writeRowEnd(Real6 x) {
  writeText(reportFile, "  ");
  writeReal(reportFile, x, 10, 5);
  writeLineEnd(reportFile);
  ioCheck(reportWriteWords);  // @stop fit.rowEndWrite
}

void writeSystemRow(const FitTables& t, int row) {
  const int N = t.size();
  for (int col = 1; col <= N; ++col) writeElement(t.normalMatrix[row][col]);
  writeRowEnd(t.rhs[row]);
}

// " V=c1+(c2)t^1+(c3)t^2...", each coefficient with 4 decimals; no line end follows.
void writePolynomial(const FitTables& t) {
  const int N = t.size();
  writeText(reportFile, " V=");
  writeReal(reportFile, t.coef[1], 4, 4);
  ioCheck(reportWriteWords);  // @stop fit.polynomialWrite
  for (int k = 2; k <= N; ++k) {
    writeText(reportFile, "+(");
    writeReal(reportFile, t.coef[k], 4, 4);
    writeText(reportFile, ")t^");
    writeInteger(reportFile, k - 1);
    ioCheck(reportWriteWords);  // @stop fit.polynomialTermWrite
  }
}

// --- Dialogue --------------------------------------------------------------------

void writeConsoleLine(std::string_view text, SourcePlace where = SourcePlace::current()) {
  writeText(screen(), text);
  writeLineEnd(screen());
  ioCheck(screenWords, where);
}

// The first integer token of the next keyboard line (the rest is ignored), in 16 bits.
std::int16_t readAnswer(const Explain& question, SourcePlace where = SourcePlace::current()) {
  const Explaining asking(question);  // for the end of the input while it waits
  const auto answer = static_cast<std::int16_t>(readInteger(keyboard()));
  skipLine(keyboard());
  ioCheck(question, where);
  return answer;
}

// The first number on the next line of the data file; the rest of that line is skipped.
Real6 readDataValue(const char* name, int point) {
  const Real6 value = readReal(dataFile);
  skipLine(dataFile);
  // @stop fit.dataValueRead
  ioCheck([&](Fault code) { return dataValueWords(code, name, point, dataTrail.lastLine); });
  return value;
}

// A degree is possible when the system of degree + 1 equations fits the tables and
// there are at least as many points as coefficients.
bool degreePossible(const FitTables& t) {
  return t.degree >= 0 && t.degree <= kMaxDegree && t.size() <= t.pointCount;
}

void runFit() {
  static FitTables& t = *new FitTables;  // on use: the start needs no 6 MB

  // 1. The title, before anything is asked.
  writeReportLine("Metod naimen`hih kvadratov");  // @stop fit.titleWrite

  // 2. The number of points; a count below 1 is refused and asked again.
  writeConsoleLine("Vvedite kolichestvo tochek");  // @stop fit.countPrompt
  t.pointCount = readAnswer(countWords);           // @stop fit.countRead
  while (t.pointCount < 1) {
    writeConsoleLine("Nevernoe kolichestvo tochek");  // @stop fit.countRefused
    writeConsoleLine("Vvedite kolichestvo tochek");   // @stop fit.countPromptAgain
    t.pointCount = readAnswer(countWords);            // @stop fit.countReadAgain
  }

  // 3. The abscissae, then the ordinates, one value a line.
  for (int i = 1; i <= t.pointCount; ++i) t.abscissa[i] = readDataValue("the time t", i);
  for (int i = 1; i <= t.pointCount; ++i) t.ordinate[i] = readDataValue("the value V", i);
  // The values the file holds: those read, then the rest of it read on to its end.
  noticeDataCount(t.pointCount, tokenLineCount(dataFile));
  // 4, 5. The degree, asked until it is possible.
  writeConsoleLine("Vvedite stepen` polinoma");  // @stop fit.degreePrompt
  t.degree = readAnswer(degreeWords);            // @stop fit.degreeRead
  while (!degreePossible(t)) {
    writeConsoleLine("Takoi polinom nevozmozhen");  // @stop fit.degreeRefused
    writeConsoleLine("Vvedite stepen` polinoma");   // @stop fit.degreePromptAgain
    t.degree = readAnswer(degreeWords);             // @stop fit.degreeReadAgain
  }
  const int N = t.size();

  // 6, 7. The normal equations, each entry written at once; a row's right-hand side last.
  const Explaining assembling([&](Fault code) { return assemblyWords(code, t); });
  writeReportLine("Ishodnaya matrica (D/F)");  // @stop fit.systemTitleWrite
  // Each entry reaches the report right after it is formed, row by row; the right-hand
  // side of a row is formed after all its entries and ends the row, in the layout that
  // the reduced system is written in below.
  assembleNormalEquations(
      t,  // the entries of a row, each as an element
      [](Real6 entry) { writeElement(entry); },
      // then the row's right-hand side
      [](Real6 rowEnd) { writeRowEnd(rowEnd); });
  // 8, 9. The reduced system.
  const Explaining eliminating([&](Fault code) { return eliminationWords(code, t); });
  eliminate(t);
  writeReportLine("   Poluchenaya matrica (D/F)");  // @stop fit.reducedTitleWrite
  for (int row = 1; row <= N; ++row) writeSystemRow(t, row);
  // 10, 11. The polynomial.
  const Explaining substituting([&](Fault code) { return substitutionWords(code, t); });
  backSubstitute(t);
  writeReportLine("Poluchenyi polinom");  // @stop fit.polynomialTitleWrite
  writePolynomial(t);
}

// What --help tells of this build.
std::string helpText() {
  return "Fits a least-squares polynomial to points read from " + std::string(dataFileName) +
         " in the current folder.\n"
         "Asks on the console for the number of points and the degree (0 to 15, less than\n"
         "the number of points). The file holds the times t, one a line, then the values V,\n"
         "one a line. Writes the normal equations before and after the elimination and the\n"
         "polynomial to " +
         std::string(reportFileName) +
         " in the current folder.\n"
         "Exit code 0 after a complete run; a run-time error ends with its code, Ctrl-C\n"
         "with 255.\n";
}

}  // namespace

int main(int argc, char** argv) {
  startRun();
  answerStandardOptions(argc, argv, kProgram);

  // 1. Clear the screen, cursor at the top left.
  clearScreen();
  // 2, 3. Open the data file, create the report.
  openRead(dataFile, dataFileName);
  ioCheck(dataOpenWords);  // @stop fit.dataOpen
  dataFile.trail = &dataTrail;
  openWrite(reportFile, reportFileName);
  ioCheck(reportCreateWords);  // @stop fit.reportCreate
  // 4. The fit.
  runFit();
  // 5. Close the data file, then the report.
  closeFile(dataFile);
  ioCheck(dataOpenWords);  // @stop fit.dataClose
  closeFile(reportFile);
  ioCheck(reportWriteWords);  // @stop fit.reportClose
  // 6. Exit code 0, nothing more on the console.
  finishRun();
}
